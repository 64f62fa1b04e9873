#pragma once
// The scene's hand-out point for scene references that code elsewhere cannot find: the
// joystick, the tutorial hint, the touch image and the loading screen. One per scene.

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class UIHelper : public platform::scene::Component {
public:
    // The scene's UIHelper while its object lives; nullptr before and after.
    static UIHelper* _instance;

    // The on-screen joystick's object (readers take their joystick component from it).
    platform::scene::Ref<platform::scene::GameObject> _JsLink;
    platform::scene::Ref<platform::scene::GameObject> _tutorial;
    // Takes the player's touches; its hit test goes off at the finish and on again when a
    // level is unloaded.
    platform::scene::Ref<platform::ui::Image> _tImage;
    platform::scene::Ref<platform::scene::GameObject> _ScreenLoading;

    void Awake() override;
    void OnDestroy() override;

    // Safe accessors for the systems: the reference or nullptr, with an error line naming
    // what is missing (no UIHelper in the scene, or the field left empty).
    static platform::scene::GameObject* ScreenLoadingOrLog(const char* user);
    static platform::ui::Image* TouchImageOrLog(const char* user);
};

namespace Core::Common {
// Registers UIHelper with the component registry.
void RegisterUiHelper();
}  // namespace Core::Common
