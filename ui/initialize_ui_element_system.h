#pragma once
// Screen binding at start-up: records the scene's UiRootSchema in the Ui context (while
// the system tree is built) and binds every listed screen to a new Ui entity (initialize
// pass).

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::Ui {
class UiRootSchema;
}

namespace Core::ApplicationStart {

class InitializeUiElementSystem : public platform::ecs::IInitializeSystem {
public:
    explicit InitializeUiElementSystem(Contexts* contexts);
    void Initialize() override;

private:
    void InitScreens(Core::Ui::UiRootSchema& schema);

    UiContext* _uiContext;
};

}  // namespace Core::ApplicationStart
