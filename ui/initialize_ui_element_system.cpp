/*
 * Binds the screens of the active scene in two steps: the constructor stores the schema it finds,
 * or null, in the Ui context, and Initialize reads it back and gives each listed screen an entity.
 * The scene must be active and hold its schema before the system is built.
 */
#include "ui/initialize_ui_element_system.h"

#include <string>

#include "core/debug/dbg.h"
#include "platform/scene/scene.h"
#include "ui/ui_root_schema.h"
#include "ui/ui_screens.h"

namespace Core::ApplicationStart {

InitializeUiElementSystem::InitializeUiElementSystem(Contexts* contexts) : _uiContext(contexts->ui()) {
    platform::scene::Scene* scene = platform::scene::Scene::active();
    Core::Ui::UiRootSchema* schema = scene != nullptr ? scene->FindObjectOfType<Core::Ui::UiRootSchema>() : nullptr;
    _uiContext->SetUiRootSchema(schema);
}

void InitializeUiElementSystem::Initialize() {
    Core::Ui::UiRootSchema* schema = _uiContext->hasUiRootSchema() ? _uiContext->uiRootSchema()->value : nullptr;
    if (schema == nullptr) {
        Dbg::LogError("UiRootSchema not found on scene");
        return;
    }
    InitScreens(*schema);
}

void InitializeUiElementSystem::InitScreens(Core::Ui::UiRootSchema& schema) {
    for (std::size_t i = 0; i < schema.uIScreens.size(); ++i) {
        Core::Ui::UIScreen* screen = schema.uIScreens[i].get();
        if (screen == nullptr) {
            Dbg::LogError("UiRootSchema: screen " + std::to_string(i) + " is not set, skipped");
            // One empty entry doesn't stop the rest: with {menu, null, defeat}, defeat is still
            // bound.
            continue;
        }
        screen->Init(_uiContext->CreateEntity());
    }
}

}  // namespace Core::ApplicationStart
