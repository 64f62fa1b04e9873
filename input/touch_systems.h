#pragma once
// The single touch mirrored on the Input context's touch entity, swipe recognition at the
// touch's release, and the joystick direction kept at zero.

#include <glm/vec2.hpp>

#include "entity/contexts.h"
#include "entity/input/input_matcher.h"
#include "platform/ecs/ecs.h"

namespace Core::Input {

class TouchDetectSystem : public platform::ecs::IExecuteSystem {
public:
    // Creates the touch entity with zero down, move and up positions.
    explicit TouchDetectSystem(Contexts* contexts);
    void Execute() override;

private:
    void Began(glm::vec2 position);
    void Moved(glm::vec2 position);
    void Ended(glm::vec2 position);

    InputEntity* _inputDataEntity = nullptr;
};

class InputSwipeSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    static constexpr float MinSwipeDist = 100.0f;

    explicit InputSwipeSystem(Contexts* contexts);

    bool SwipeDistanceCheckMet() const;
    bool IsVerticalSwipe() const;
    float VerticalMovementDistance() const;
    float HorizontalMovementDistance() const;

protected:
    bool Filter(InputEntity* entity) override;
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _context;
    InputEntity* _inputDataEntity = nullptr;
};

class JoystickListenerSystem : public platform::ecs::IExecuteSystem {
public:
    // Holds the touch entity, so it must be built after TouchDetectSystem.
    explicit JoystickListenerSystem(Contexts* contexts);
    void Execute() override;

private:
    InputEntity* _inputEntity;
};

}  // namespace Core::Input
