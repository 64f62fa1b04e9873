#pragma once
// The on-screen joystick: follows touch 0 while it is down and reports the handle's offset.
//
// Direction() is the handle's offset from where the finger went down, normalised when it
// leaves the handle range; inputVector is that offset in handle ranges, at most 1 long.
// handleRange is the handle's travel in pixels. A press that starts on a UI button is not a
// joystick press.

#include <glm/vec2.hpp>

#include "platform/scene/scene.h"

namespace platform::ui {

class Joystick : public scene::Component {
public:
    float handleRange = 1.0f;  // fraction of half the joystick's size the handle may travel
    float deadZone = 0.0f;

    glm::vec2 Direction() const { return direction_; }
    glm::vec2 inputVector() const { return input_; }
    float HandleRange() const { return handleRange; }
    // Where the finger went down and where it is, screen pixels; valid while pressed().
    bool pressed() const { return pressed_; }
    glm::vec2 origin() const { return origin_; }
    glm::vec2 handle() const { return handle_; }

    void Update() override;

private:
    friend void RegisterJoystick();
    glm::vec2 direction_{0.0f};
    glm::vec2 input_{0.0f};
    glm::vec2 origin_{0.0f};
    glm::vec2 handle_{0.0f};
    bool pressed_ = false;
};

// Registers Joystick ("handleRange", "deadZone") with the component registry.
void RegisterJoystick();

}  // namespace platform::ui
