/*
 * Flattens the active UI objects of a scene into a list of rectangles, texts and circles in
 * painting order. CollectUiDrawList walks each root depth first, and AddObject appends the items
 * of one object before its children are visited, so children come out on top. Items point at the
 * Image and Text components they came from, so the list must not outlive them.
 */
#include "platform/ui/ui_draw.h"

#include <algorithm>

#include "platform/scene/component_scan.h"
#include "platform/ui/joystick.h"

namespace platform::ui {

namespace {

math::Rect Square(glm::vec2 centre, float radius) {
    return {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius};
}

using Scan = scene::ComponentScan<RectTransform, Image, Slider, Text, Joystick>;

void AddObject(Scan& scan, const scene::GameObject& object, std::vector<UiDrawItem>& out) {
    const auto [rectTransform, image, slider, text, joystick] = scan.Scan(object);
    if (!rectTransform) return;
    const math::Rect rect = rectTransform->screenRect();
    const bool drawImage = image && image->enabled() && image->color.a > 0.0f;
    if (drawImage) out.push_back({UiDrawItem::Kind::Rect, rect, image->color, image, nullptr, 0.0f});
    if (slider && slider->enabled()) {
        // A visible image on the same object serves as the track; the plain colour stands in only
        // without one.
        if (!drawImage) out.push_back({UiDrawItem::Kind::Rect, rect, kSliderTrackColor, nullptr, nullptr, 0.0f});
        math::Rect fill = rect;
        // Grows from the left edge: a 200-pixel slider at 0.25 gets a 50-pixel fill, and at 0
        // none.
        fill.width = rect.width * slider->normalizedValue();
        if (fill.width > 0.0f) out.push_back({UiDrawItem::Kind::Rect, fill, kSliderFillColor, nullptr, nullptr, 0.0f});
    }
    if (text && text->enabled() && !text->text.empty())
        out.push_back({UiDrawItem::Kind::Text, rect, text->color, nullptr, text, 0.0f});
    if (joystick && joystick->enabled() && joystick->pressed()) {
        // The base ignores handleRange, unlike Joystick::Radius(). A 300x200 joystick has radius
        // 100 and a ring of 4 pixels; from radius 50 down the ring stays at 2.
        const float radius = 0.5f * std::min(rect.width, rect.height);
        const float ringWidth = std::max(2.0f, radius * 0.04f);
        out.push_back(
            {UiDrawItem::Kind::Circle, Square(joystick->origin(), radius), kJoystickBaseColor, nullptr, nullptr, 0.0f});
        out.push_back({UiDrawItem::Kind::Circle, Square(joystick->origin(), radius), kJoystickRingColor, nullptr,
                       nullptr, ringWidth});
        out.push_back({UiDrawItem::Kind::Circle, Square(joystick->handle(), radius * kJoystickHandleScale),
                       kJoystickHandleColor, nullptr, nullptr, 0.0f});
    }
}

void Walk(Scan& scan, const scene::GameObject& object, std::vector<UiDrawItem>& out) {
    // Drops the whole subtree, which is why AddObject needs to test only enabled() on the
    // components.
    if (!object.activeSelf()) return;
    AddObject(scan, object, out);
    for (const scene::Transform* child : object.transform()->children()) Walk(scan, *child->gameObject(), out);
}

}  // namespace

void CollectUiDrawList(const scene::Scene& scene, std::vector<UiDrawItem>& out) {
    static Scan scan;  // the renderer's walks run on the main thread only
    out.clear();
    for (const scene::GameObject* root : scene.rootObjects()) Walk(scan, *root, out);
}

}  // namespace platform::ui
