#pragma once
// Pointer events on UI elements.
//
// Integration (host): call EventSystem::Process() once per frame after Input::Poll() and
// before the scene's Update; headless scripts click through EventSystem::ClickObject.
//
// Each frame Process() looks at the primary pointer button (Input::GetMouseButtonDown(0) /
// GetMouseButtonUp(0), which touch 0 drives too) and Input::mousePosition():
//   down  the element under the pointer is found by a hit test; OnPointerDown goes to the
//         nearest object, from it up through its parents, that has a component
//         implementing IPointerDownHandler (or, without one, IPointerClickHandler): the
//         pressed object;
//   up    OnPointerUp goes to the pressed object, wherever the pointer is now; then, when
//         the element under the pointer leads to the same click handler object as at the
//         down, OnPointerClick goes to it.
// Hit test: among the active, enabled Image components with raycastTarget set whose
// object's RectTransform contains the point, the topmost one: the last in the scene's
// depth-first order (later siblings and children are drawn over earlier ones). Images with
// raycastTarget off are passed through as if absent.

#include <string>

#include <glm/vec2.hpp>

#include "platform/scene/scene.h"

namespace platform::ui {

class Image;

struct PointerEventData {
    glm::vec2 position{0.0f, 0.0f};  // screen pixels, bottom-left origin
    int button = 0;
    scene::GameObject* pointerPress = nullptr;  // the pressed object (down, up, click)
    scene::GameObject* hit = nullptr;           // the object the hit test found (none for ClickObject)
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class EventSystem {
public:
    // Once per frame (see above); acts on Scene::active().
    static void Process();
    // Same on a given scene.
    static void Process(scene::Scene& scene);

    // The topmost hit-testable image at a screen point, or nullptr.
    static Image* Raycast(scene::Scene& scene, glm::vec2 screenPoint);

    // Pointer down, up and click on the named object (Scene::Find: a name or a path of an
    // active object), delivered at once and without a hit test: elements over it and its
    // own raycastTarget do not matter. The handlers are looked up from the object through
    // its parents, as for a real press. Returns false (and sends nothing) when no active
    // object has that name or neither it nor a parent handles any pointer event.
    static bool ClickObject(std::string_view name);
    static bool ClickObject(scene::Scene& scene, std::string_view name);
    static bool Click(scene::GameObject& object);

    // The object pressed and not yet released (nullptr when none or gone).
    static scene::GameObject* pressedObject();
    // Forgets a press in progress (tests; a scene change).
    static void Reset();
};

}  // namespace platform::ui
