#pragma once
// What the screen UI shows this frame, gathered from the scene without drawing, in the order
// it is drawn: the scene's depth-first order (roots in creation order, then children in
// order), so later siblings and children cover earlier ones, the same order the pointer hit
// test uses (platform/ui/event_system.h). On one object: its Image, then a Slider's fill,
// then its Text, then a pressed Joystick.
//
// Only active objects with a RectTransform and enabled components take part. Fully
// transparent images are left out (the full-screen touch catcher is such an image).
// A Slider fills its rectangle from the left up to its normalised value, over its object's
// Image when there is one (the track) or over a dim track of its own. A Joystick shows
// while the finger is down: a ring the size of its rectangle around the point where the
// finger went down, and the handle where it is now.

#include <vector>

#include "platform/math/rect.h"
#include "platform/ui/ui.h"

namespace platform::ui {

class Joystick;

struct UiDrawItem {
    enum class Kind { Rect, Circle, Text };
    Kind kind = Kind::Rect;
    math::Rect rect;  // screen pixels, origin bottom-left
    Color color{1.0f};
    const Image* image = nullptr;  // Rect: the image whose sprite is drawn (nullptr: plain)
    const Text* text = nullptr;    // Text
    float ring = 0.0f;             // Circle: 0 for a disc, else the ring's width in pixels
};

inline constexpr Color kSliderTrackColor{0.0f, 0.0f, 0.0f, 0.35f};
inline constexpr Color kSliderFillColor{1.0f, 1.0f, 1.0f, 0.9f};
inline constexpr Color kJoystickBaseColor{1.0f, 1.0f, 1.0f, 0.18f};
inline constexpr Color kJoystickRingColor{1.0f, 1.0f, 1.0f, 0.55f};
inline constexpr Color kJoystickHandleColor{1.0f, 1.0f, 1.0f, 0.85f};
inline constexpr float kJoystickHandleScale = 0.42f;  // handle radius over the ring's

// Fills `out` (cleared first) for the scene.
void CollectUiDrawList(const scene::Scene& scene, std::vector<UiDrawItem>& out);

}  // namespace platform::ui
