#pragma once
// The Input context's group: touch, swipe and joystick, the button listeners, then the
// button cleanup and the swipe event.

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::Input {

class InputGroupSystems : public platform::ecs::Systems {
public:
    explicit InputGroupSystems(Contexts* contexts);
};

}  // namespace Core::Input
