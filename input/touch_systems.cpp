/*
 * Mirrors a single finger onto one shared touch entity and turns its release into a swipe
 * direction. TouchDetectSystem writes the phase and positions; a phase of Ended lets
 * InputSwipeSystem compare the stored down and up positions and write the direction back to the
 * same entity. JoystickListenerSystem resets the joystick direction there on each Execute.
 * TouchDetectSystem must be built first, because its constructor creates the entity.
 */
#include "input/touch_systems.h"

#include <cmath>

#include "input/swipe_direction.h"
#include "platform/input/input.h"

namespace Core::Input {

using platform::input::TouchPhase;

TouchDetectSystem::TouchDetectSystem(Contexts* contexts) {
    InputContext* input = contexts->input();
    input->isTouchData(true);
    _inputDataEntity = input->touchDataEntity();
    // The positions are filled at once because the swipe code reads them without checking that
    // they exist.
    _inputDataEntity->ReplaceTouchDownPosition(glm::vec2(0.0f, 0.0f));
    _inputDataEntity->ReplaceTouchMovePosition(glm::vec2(0.0f, 0.0f));
    _inputDataEntity->ReplaceTouchUpPosition(glm::vec2(0.0f, 0.0f));
}

void TouchDetectSystem::Execute() {
    using platform::input::Input;
    // Only a single finger is tracked; two or more leave everything as it was.
    if (Input::touchCount() != 1) return;
    const auto touch = Input::GetTouch(0);
    // The touch supplies only the phase; the coordinates come from the mouse position, with z
    // dropped.
    const glm::vec3 pointer = Input::mousePosition();
    const glm::vec2 position(pointer.x, pointer.y);
    switch (touch.phase) {
        case TouchPhase::Began: Began(position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: Moved(position); break;
        case TouchPhase::Ended: Ended(position); break;
        // Nothing is written, so the phase does not become Ended and no swipe follows.
        case TouchPhase::Canceled: break;
    }
}

void TouchDetectSystem::Began(glm::vec2 position) {
    _inputDataEntity->ReplaceTouchPhase(TouchPhase::Began);
    _inputDataEntity->ReplaceTouchDownPosition(position);
}

void TouchDetectSystem::Moved(glm::vec2 position) {
    _inputDataEntity->ReplaceTouchPhase(TouchPhase::Moved);
    _inputDataEntity->ReplaceTouchMovePosition(position);
}

void TouchDetectSystem::Ended(glm::vec2 position) {
    _inputDataEntity->ReplaceTouchPhase(TouchPhase::Ended);
    _inputDataEntity->ReplaceTouchUpPosition(position);
}

InputSwipeSystem::InputSwipeSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::TouchPhase()), _context(contexts) {}

bool InputSwipeSystem::Filter(InputEntity* entity) {
    return entity->hasTouchPhase() && entity->touchPhase()->value == TouchPhase::Ended;
}

// Reads the entity that Execute stores, so it is valid only once Execute has found one.
float InputSwipeSystem::VerticalMovementDistance() const {
    return std::fabs(_inputDataEntity->touchDownPosition()->value.y - _inputDataEntity->touchUpPosition()->value.y);
}

float InputSwipeSystem::HorizontalMovementDistance() const {
    return std::fabs(_inputDataEntity->touchDownPosition()->value.x - _inputDataEntity->touchUpPosition()->value.x);
}

// One axis alone must exceed 100. A diagonal of 90 by 90 fails, although the finger travelled
// about 127.
bool InputSwipeSystem::SwipeDistanceCheckMet() const {
    return VerticalMovementDistance() > MinSwipeDist || HorizontalMovementDistance() > MinSwipeDist;
}

bool InputSwipeSystem::IsVerticalSwipe() const { return VerticalMovementDistance() > HorizontalMovementDistance(); }

void InputSwipeSystem::Execute(std::vector<InputEntity*>&) {
    // Only the touch entity carries a phase, so the batch is judged once.
    _inputDataEntity = _context->input()->touchDataEntity();
    if (_inputDataEntity == nullptr || !SwipeDistanceCheckMet()) return;

    const glm::vec2 down = _inputDataEntity->touchDownPosition()->value;
    const glm::vec2 up = _inputDataEntity->touchUpPosition()->value;
    SwipeDirection direction;
    // Down at (300, 800) and up at (320, 650) gives 150 vertical against 20 horizontal; 800 - 650
    // is positive, so the result is Up.
    if (IsVerticalSwipe()) {
        direction = down.y - up.y > 0 ? SwipeDirection::Up : SwipeDirection::Down;
    } else {
        // A tie counts as horizontal.
        direction = down.x - up.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    }
    _inputDataEntity->ReplaceTouchSwipeDirection(direction);
}

JoystickListenerSystem::JoystickListenerSystem(Contexts* contexts)
    : _inputEntity(contexts->input()->touchDataEntity()) {}

void JoystickListenerSystem::Execute() {
    if (_inputEntity != nullptr) _inputEntity->ReplaceTouchJoystickDirection(glm::vec2(0.0f, 0.0f));
}

}  // namespace Core::Input
