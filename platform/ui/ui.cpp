/*
 * Computes where UI elements lie on the screen, keeps slider values in range and registers the UI
 * components for scene files. Layout is worked out on demand: screenRect asks parentScreenRect,
 * which asks the nearest ancestor's screenRect, until ScreenSize ends the chain. No rectangle is
 * cached, so a changed anchor, parent or screen size shows in the next query. Showing a screen
 * also passes through here, so that the trace line goes with the activation.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/app/application.h"
#include "platform/scene/registry.h"
#include "platform/trace/trace.h"

namespace platform::ui {
namespace {

std::optional<glm::vec2> g_screenOverride;

// The size the desktop host opens its window at, for a host that never set one.
constexpr glm::vec2 kDefaultScreen{720.0f, 1280.0f};

}  // namespace

void SetScreenSizeOverride(int width, int height) {
    g_screenOverride = glm::vec2(static_cast<float>(width), static_cast<float>(height));
}
void ClearScreenSizeOverride() { g_screenOverride.reset(); }

// The override wins even over a valid application size. Without it, one non-positive side is
// enough to drop both for the default.
glm::vec2 ScreenSize() {
    if (g_screenOverride) return *g_screenOverride;
    const int w = app::Application::screenWidth();
    const int h = app::Application::screenHeight();
    if (w <= 0 || h <= 0) return kDefaultScreen;
    return {static_cast<float>(w), static_cast<float>(h)};
}

glm::vec3 RectTransform::localPosition() const {
    const float z = transform() ? transform()->localPosition().z : 0.0f;
    return {anchoredPosition, z};
}

// Writes x and y to both places because the getter takes them from anchoredPosition, while z lives
// only in the Transform.
void RectTransform::localPosition(const glm::vec3& value) {
    anchoredPosition = {value.x, value.y};
    if (transform()) transform()->localPosition(value);
}

math::Rect RectTransform::parentScreenRect() const {
    const scene::Transform* self = transform();
    // Ancestors without a RectTransform are skipped, so a plain grouping object does not affect
    // the layout. Each call climbs to the top again, so the cost grows with nesting depth.
    for (const scene::Transform* t = self ? self->parent() : nullptr; t; t = t->parent())
        if (const auto* parent = t->gameObject()->GetComponent<RectTransform>()) return parent->screenRect();
    const glm::vec2 screen = ScreenSize();
    return {0.0f, 0.0f, screen.x, screen.y};
}

// Only the parent's size matters here, not its position. A 200x80 element with pivot (0.5, 0.5)
// gives (-100, -40, 200, 80).
math::Rect RectTransform::rect() const {
    const math::Rect p = parentScreenRect();
    const glm::vec2 anchorSize{(anchorMax.x - anchorMin.x) * p.width, (anchorMax.y - anchorMin.y) * p.height};
    const glm::vec2 size = anchorSize + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// On a 720x1280 screen, anchors (0, 1), pivot (0, 1), anchoredPosition (10, -10) and sizeDelta
// (200, 80) put the pivot point at (10, 1270) and the lower-left corner at (10, 1190). With
// anchors (0, 0) to (1, 1), a centred pivot and sizeDelta (-40, -40), the element is 680x1240 with
// its corner at (20, 20).
math::Rect RectTransform::screenRect() const {
    const math::Rect p = parentScreenRect();
    const glm::vec2 aMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    const glm::vec2 aMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    const glm::vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition;
    const glm::vec2 lowerLeft = pivotPoint - size * pivot;
    return {lowerLeft.x, lowerLeft.y, size.x, size.y};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 point) const { return screenRect().Contains(point.x, point.y); }

void Slider::SetRange(float minValue, float maxValue) {
    if (std::isnan(minValue) || std::isnan(maxValue)) return;
    min_ = std::min(minValue, maxValue);
    max_ = std::max(minValue, maxValue);
    // Needs the bounds already in order. SetRange(10, 2) stores 2..10, and a value of 0 becomes 2.
    value_ = std::clamp(value_, min_, max_);
}

void Slider::value(float v) {
    // NaN compares false with both bounds, so std::clamp would let it through. Infinities need no
    // check, as they clamp to a bound.
    if (std::isnan(v)) return;
    value_ = std::clamp(v, min_, max_);
}

// Bounds read from a scene file are stored as written and may be reversed, and std::clamp requires
// low <= high. Bounds of 10 and 2 still read a stored 5 as 5.
float Slider::value() const { return std::clamp(value_, std::min(min_, max_), std::max(min_, max_)); }

float Slider::normalizedValue() const {
    // Avoids dividing by zero for equal bounds, and gives 0 for reversed ones too. In 2..10 a
    // value of 4 gives 0.25.
    if (max_ <= min_) return 0.0f;
    return (value() - min_) / (max_ - min_);
}

void TraceScreen(std::string_view screenName, bool shown) {
    using trace::Category;
    using trace::Trace;
    // Checked first so that no strings are built while the trace is off.
    if (Trace::IsActive(Category::Ui))
        Trace::Write(Category::Ui, Trace::Join({std::string(screenName), shown ? "shown" : "hidden"}));
}

void ShowScreen(scene::GameObject& screen, bool shown) {
    screen.SetActive(shown);
    TraceScreen(screen.name(), shown);
}

void RegisterUiComponents() {
    using assets::FieldTraits;
    using assets::Json;
    using assets::ReadContext;
    using assets::WriteContext;
    using scene::ComponentRegistry;

    ComponentRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    ComponentRegistry::Register<Image>("Image")
        .Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget);
    // Bounds and value may come in any order, so they are taken as written; value() reads
    // clamped to the range.
    auto finite = [](float Slider::*member) {
        return [member](Slider& s, const Json& v, ReadContext& c) {
            // Starts from the current value, and the member is written only after the check, so a
            // non-finite number leaves the slider unchanged.
            float x = s.*member;
            FieldTraits<float>::Read(v, x, c);
            if (std::isfinite(x)) s.*member = x;
            else c.Error("expected a finite number");
        };
    };
    // The writers save the stored members, not the clamped value(), so an out-of-range value from
    // a file is written back as it was.
    ComponentRegistry::Register<Slider>("Slider")
        .Field("minValue", finite(&Slider::min_), [](const Slider& s, WriteContext&) { return Json(s.min_); })
        .Field("maxValue", finite(&Slider::max_), [](const Slider& s, WriteContext&) { return Json(s.max_); })
        .Field("value", finite(&Slider::value_), [](const Slider& s, WriteContext&) { return Json(s.value_); });
    ComponentRegistry::Register<Text>("Text")
        .Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize);
    ComponentRegistry::Register<WorldText>("WorldText")
        .Field("text", &WorldText::text)
        .Field("color", &WorldText::color)
        .Field("fontSize", &WorldText::fontSize)
        .Field("characterSize", &WorldText::characterSize);
}

}  // namespace platform::ui
