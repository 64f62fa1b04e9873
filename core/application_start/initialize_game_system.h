#pragma once
// The first child of the start-up group.

#include "platform/ecs/ecs.h"

class Contexts;

namespace Core::ApplicationStart {

// A group without children: its constructor creates the AppState and CurrentGame entities.
class InitializeGameSystem final : public platform::ecs::Systems {
public:
    explicit InitializeGameSystem(Contexts* contexts);
};

}  // namespace Core::ApplicationStart
