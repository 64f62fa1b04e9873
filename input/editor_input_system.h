#pragma once
// Debug keys on every platform: 1 starts the game, 2 wins, 3 loses the level.

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::DeveloperMode {

class EditorInputSystem : public platform::ecs::IExecuteSystem {
public:
    explicit EditorInputSystem(Contexts* contexts) : _contexts(contexts) {}
    void Execute() override;

private:
    Contexts* _contexts;
};

}  // namespace Core::DeveloperMode
