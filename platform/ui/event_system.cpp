/*
 * Turns the down and up edges of the primary button into pointer calls on scene components.
 * Raycast finds the front image under the pointer, handlerObject climbs from it to an object with
 * an active handler, and send calls the handlers there. What was pressed is kept between frames in
 * one shared State, so an up is matched to the down of an earlier Process call. Click makes the
 * same three deliveries at once on a given object and leaves that State alone.
 */
#include "platform/ui/event_system.h"

#include <vector>

#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace platform::ui {
namespace {

using scene::GameObject;

struct State {
    // Refs, not raw pointers: the object may be destroyed in the frames between down and up, and
    // then reads as null.
    scene::Ref<GameObject> pressed;
    scene::Ref<GameObject> clickTarget;  // the click handler object found at the down
};

State& state() {
    static State s;
    return s;
}

// The handler interfaces do not derive from Component, hence the dynamic_cast across. The list is
// complete before a handler runs, so a handler that adds a component does not disturb this loop.
template <class H>
std::vector<H*> handlersOn(const GameObject& object) {
    std::vector<H*> out;
    for (const auto& c : object.components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

// The object itself or its nearest ancestor with an active handler of that kind.
template <class H>
GameObject* handlerObject(GameObject* from) {
    for (scene::Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
        if (!handlersOn<H>(*t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

// A down handler anywhere up the chain wins over a nearer click handler. With a click-only button
// inside a panel that handles downs, the panel becomes the pressed object while the button is
// still the click target.
GameObject* pressTarget(GameObject* hit) {
    GameObject* o = handlerObject<IPointerDownHandler>(hit);
    return o ? o : handlerObject<IPointerClickHandler>(hit);
}

// Handlers run inside the scene's guard: one that throws is logged like any callback.
template <class H, class F>
void send(GameObject* object, F call) {
    if (!object) return;
    for (H* h : handlersOn<H>(*object)) scene::Scene::Guard([&] { call(*h); });
}

}  // namespace

Image* EventSystem::Raycast(scene::Scene& scene, glm::vec2 point) {
    Image* top = nullptr;
    for (GameObject* root : scene.rootObjects()) {
        root->VisitSubtree(false, [&](const GameObject& o) {
            auto* image = o.GetComponent<Image>();
            if (!image || !image->enabled() || !image->raycastTarget) return true;
            auto* rect = o.GetComponent<RectTransform>();
            // A later hit replaces an earlier one, so the walk cannot stop at the first match.
            if (rect && rect->ContainsScreenPoint(point)) top = image;
            return true;
        });
    }
    return top;
}

void EventSystem::Process() {
    if (scene::Scene* s = scene::Scene::active()) Process(*s);
}

void EventSystem::Process(scene::Scene& scene) {
    using input::Input;
    const glm::vec2 pos(Input::mousePosition().x, Input::mousePosition().y);
    State& st = state();

    // Down is handled before up, so a tap that begins and ends within one frame still gets its
    // click.
    if (Input::GetMouseButtonDown(0)) {
        Image* image = Raycast(scene, pos);
        GameObject* hit = image ? image->gameObject() : nullptr;
        st.pressed = pressTarget(hit);
        st.clickTarget = handlerObject<IPointerClickHandler>(hit);
        PointerEventData data{pos, 0, st.pressed.get(), hit};
        send<IPointerDownHandler>(st.pressed.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    }
    if (Input::GetMouseButtonUp(0)) {
        GameObject* pressed = st.pressed.get();
        Image* image = Raycast(scene, pos);
        GameObject* hit = image ? image->gameObject() : nullptr;
        PointerEventData data{pos, 0, pressed, hit};
        send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        GameObject* click = handlerObject<IPointerClickHandler>(hit);
        // Handler objects are compared, not the images hit: pressing a button's icon and releasing
        // on its label still clicks the button.
        if (click && click == st.clickTarget.get())
            send<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        // Cleared after the calls, so pressedObject() still names the object inside the up and
        // click handlers.
        st.pressed = nullptr;
        st.clickTarget = nullptr;
    }
}

bool EventSystem::Click(GameObject& object) {
    GameObject* pressed = pressTarget(&object);
    GameObject* click = handlerObject<IPointerClickHandler>(&object);
    if (!pressed && !click) return false;
    glm::vec2 centre{0.0f, 0.0f};
    if (auto* rect = object.GetComponent<RectTransform>()) {
        const math::Rect r = rect->screenRect();
        centre = {r.x + r.width / 2, r.y + r.height / 2};
    }
    PointerEventData data{centre, 0, pressed, nullptr};
    // A handler may destroy or deactivate objects: look the targets up again through refs.
    scene::Ref<GameObject> pressedRef(pressed), clickRef(click);
    send<IPointerDownHandler>(pressedRef.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    send<IPointerUpHandler>(pressedRef.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    send<IPointerClickHandler>(clickRef.get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    return true;
}

bool EventSystem::ClickObject(std::string_view name) {
    scene::Scene* s = scene::Scene::active();
    return s && ClickObject(*s, name);
}

bool EventSystem::ClickObject(scene::Scene& scene, std::string_view name) {
    GameObject* object = scene.Find(name);
    return object && Click(*object);
}

GameObject* EventSystem::pressedObject() { return state().pressed.get(); }

// Both refs go together, so a later up without a new down sends nothing.
void EventSystem::Reset() {
    state().pressed = nullptr;
    state().clickTarget = nullptr;
}

}  // namespace platform::ui
