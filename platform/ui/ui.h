#pragma once
// Screen UI elements: scene components that the game sets and tests read. Headless they are
// only a model; the desktop host draws them.
//
// Layout. An element's rectangle is given by its RectTransform relative to the rectangle of
// the nearest ancestor that has one, or to the screen (0, 0, width, height in pixels,
// origin bottom-left, y up) for a top-level element:
//   anchorMin / anchorMax   corners of the anchor box, as fractions of the parent rectangle
//   pivot                   the element's own reference point, as fractions of its size
//   anchoredPosition        the pivot's offset from the anchor box's pivot point, pixels
//   sizeDelta               the size minus the anchor box's size, pixels
// so a fixed 200x80 button centred on its parent has anchors (0.5, 0.5), pivot (0.5, 0.5),
// anchoredPosition (0, 0) and sizeDelta (200, 80); a full-screen panel has anchorMin (0, 0),
// anchorMax (1, 1) and sizeDelta (0, 0). Rotation and scale of UI objects are not applied.
// The element's localPosition is its anchoredPosition (x, y) with the Transform's z; move UI
// elements through their RectTransform.
//
// Scene files name the components "RectTransform", "Image", "Slider", "Text" and
// "WorldText"; fields as the members below (colours as [r, g, b, a] or "#RRGGBB(AA)").

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/math/rect.h"
#include "platform/scene/scene.h"

namespace platform::ui {

using Color = glm::vec4;  // r, g, b, a in 0..1

class RectTransform : public scene::Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // (anchoredPosition, the Transform's z). Setting it moves both.
    glm::vec3 localPosition() const;
    void localPosition(const glm::vec3& value);

    // The rectangle in the element's own space: its lower-left corner relative to the pivot.
    math::Rect rect() const;
    // The rectangle on the screen, in pixels.
    math::Rect screenRect() const;
    bool ContainsScreenPoint(glm::vec2 point) const;

    // The rectangle of the parent element, or the screen for a top-level one.
    math::Rect parentScreenRect() const;
};

// The screen size used for top-level elements; the host's Application screen size unless
// set here (tests, or a host that lays out at a reference resolution).
void SetScreenSizeOverride(int width, int height);
void ClearScreenSizeOverride();
glm::vec2 ScreenSize();

class Image : public scene::Component {
public:
    std::string sprite;  // sprite asset name; empty for a plain colour box
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Pointer hit tests stop at this image only when set (see EventSystem).
    bool raycastTarget = true;
};

class Slider : public scene::Component {
public:
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Sets both bounds (swapped when given the wrong way round) and clamps the value.
    void SetRange(float minValue, float maxValue);
    // Always within minValue..maxValue (a scene file's value outside them reads clamped).
    float value() const;
    // Clamped to minValue..maxValue; NaN is ignored.
    void value(float v);
    // The value as a fraction 0..1 of the range (0 for an empty range).
    float normalizedValue() const;

private:
    friend void RegisterUiComponents();
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
};

class Text : public scene::Component {
public:
    std::string text;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    int fontSize = 14;
};

// A label in the world, placed by its object's Transform (like a sign above a character).
class WorldText : public scene::Component {
public:
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    int fontSize = 14;
    float characterSize = 1.0f;  // world units per font-size unit / 10
};

// A screen (a top-level UI object that the game shows and hides). With `--trace ui` each
// call writes "name<TAB>shown" or "name<TAB>hidden" (type "Trace.ui"). Screen code calls it
// where it activates or deactivates a screen's object.
void TraceScreen(std::string_view screenName, bool shown);
// SetActive on the screen's object and the trace line together.
void ShowScreen(scene::GameObject& screen, bool shown);

// Registers the UI components with the component registry (once, before files load).
void RegisterUiComponents();

}  // namespace platform::ui
