#pragma once
// The on-screen joystick: follows touch 0 (the primary pointer) while it is down and reports
// the handle's offset.
//
// A press starts steering only when the UI hit test at the press point (EventSystem::Raycast)
// finds `touchArea` as the top-most hit-testable image, or finds no element at all when
// `touchArea` is empty: a press that starts on a UI button is not a joystick press. Turning
// the touch area's raycastTarget off (or hiding it) ends a press in progress.
//
// inputVector() is the handle's offset from where the finger went down, in handle ranges,
// at most 1 long (0 inside the dead zone); Direction() is the same vector (normalised once
// the finger leaves the handle range). HandleRange() is the fraction of half the
// joystick's size the handle may travel; Radius() that travel in pixels. While pressed(),
// origin() and handle() are where a renderer draws the base and the knob.

#include <glm/vec2.hpp>

#include "platform/scene/scene.h"

namespace platform::ui {

class Image;

class Joystick : public scene::Component {
public:
    float handleRange = 1.0f;  // fraction of half the joystick's size the handle may travel
    float deadZone = 0.0f;     // in handle ranges
    scene::Ref<Image> touchArea;

    glm::vec2 Direction() const { return direction_; }
    glm::vec2 inputVector() const { return input_; }
    float HandleRange() const { return handleRange; }
    // The handle's travel in pixels: handleRange x half the smaller side of the joystick's
    // RectTransform (100 pixels without one).
    float Radius() const;
    bool pressed() const { return pressed_; }
    glm::vec2 origin() const { return origin_; }
    glm::vec2 handle() const { return handle_; }

    void Update() override;
    void OnDisable() override { Release(); }

private:
    friend void RegisterJoystick();
    bool AcceptsPress(glm::vec2 point) const;
    bool TouchAreaOpen() const;
    void Release();
    glm::vec2 direction_{0.0f};
    glm::vec2 input_{0.0f};
    glm::vec2 origin_{0.0f};
    glm::vec2 handle_{0.0f};
    bool pressed_ = false;
};

// Registers Joystick ("handleRange", "deadZone", "touchArea") with the component registry.
void RegisterJoystick();

}  // namespace platform::ui
