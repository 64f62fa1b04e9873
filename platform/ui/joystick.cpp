/*
 * Steers by measuring how far the primary pointer has moved from where it went down. Update drives
 * it: a down edge fixes the origin and asks AcceptsPress whether the press counts, each held frame
 * recomputes the vector, and Release zeroes it when the press ends.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"

namespace platform::ui {

namespace {
constexpr float kDefaultHalfSize = 100.0f;

glm::vec2 PointerPosition() {
    using input::Input;
    if (Input::touchCount() > 0) return Input::GetTouch(0).position;
    const glm::vec3 p = Input::mousePosition();
    return {p.x, p.y};
}
}  // namespace

// A 300x200 rectangle with handleRange 0.5 gives 100 * 0.5 = 50 pixels.
float Joystick::Radius() const {
    float half = kDefaultHalfSize;
    if (const auto* rect = GetComponent<RectTransform>()) {
        const math::Rect r = rect->rect();
        half = std::min(r.width, r.height) * 0.5f;
    }
    return half * handleRange;
}

bool Joystick::TouchAreaOpen() const {
    const Image* area = touchArea.get();
    return area && area->raycastTarget && area->isActiveAndEnabled();
}

bool Joystick::AcceptsPress(glm::vec2 point) const {
    Image* top = EventSystem::Raycast(*scene(), point);
    // An assigned area that is gone or closed refuses the press; it does not fall back to the
    // empty-screen rule.
    if (touchArea.wasAssigned()) return TouchAreaOpen() && top == touchArea.get();
    return top == nullptr;
}

void Joystick::Release() {
    pressed_ = false;
    direction_ = glm::vec2(0.0f);
    input_ = glm::vec2(0.0f);
}

void Joystick::Update() {
    using input::Input;
    const bool down = Input::GetMouseButtonDown(0);
    const glm::vec2 point = PointerPosition();
    if (down) {
        Release();
        pressed_ = AcceptsPress(point);
        origin_ = point;
        handle_ = point;
    }
    if (pressed_ && touchArea.wasAssigned() && !TouchAreaOpen()) Release();
    if (pressed_ && (down || Input::GetMouseButton(0))) {
        handle_ = point;
        const float radius = Radius();
        // With radius 50, an offset of (60, 80) becomes (1.2, 1.6), length 2, and is cut to (0.6,
        // 0.8). handle_ itself stays at the pointer, beyond the radius.
        glm::vec2 v = radius > 0.0f ? (handle_ - origin_) / radius : glm::vec2(0.0f);
        const float length = glm::length(v);
        if (length < deadZone) v = glm::vec2(0.0f);
        else if (length > 1.0f) v /= length;
        input_ = v;
        direction_ = v;
    }
    // Runs last, so a press released within the same frame leaves no input behind. The second test
    // ends a press whose up edge was not seen here.
    if (Input::GetMouseButtonUp(0) || (!down && !Input::GetMouseButton(0))) Release();
}

void RegisterJoystick() {
    static bool done = false;
    if (done) return;
    done = true;
    scene::ComponentRegistry::Register<Joystick>("Joystick")
        .Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("touchArea", &Joystick::touchArea);
}

}  // namespace platform::ui
