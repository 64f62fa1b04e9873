/*
 * Runs the life of game objects: creation, waking, frame callbacks, routines, transforms and
 * destruction. The scene owns its objects and an object owns its components, while roots,
 * children, passes and queues hold raw pointers to them. Callbacks may create, re-parent or
 * destroy things, so destroy requests are queued, loops walk by index or over a snapshot, and dead
 * pointers leave the lists before their memory is freed. RunFrame fixes the order of a frame. In a
 * Transform the local pose is the stored truth and the world matrix a cache rebuilt on demand.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/assets/detail.h"
#include "platform/ecs/ecs.h"
#include "platform/log/engine_log.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"

namespace platform::scene {

using log::EngineLog;
using time::Routine;
using time::RoutineHandle;
using time::detail::WaitKind;

// ---------------------------------------------------------------------------------------
// Object

namespace {
// Counts up from 1 and is not reset when a scene goes, so a later object does not take the id of
// an earlier one.
int nextObjectId = 1;
Scene* activeScene = nullptr;

// Wraps the calls into component and listener code. An exception is logged and ends that one
// callback, so the loop around it goes on with the next component.
template <class F>
bool GuardCall(F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        EngineLog::Exception(e);
    } catch (...) {
        EngineLog::Exception("unknown exception", "");
    }
    return false;
}

// Transforms are the exception in many places below: they join no per-frame pass, get no Start,
// cannot be disabled and cannot be destroyed apart from their object.
bool IsTransform(const Component* c) { return dynamic_cast<const Transform*>(c) != nullptr; }
}  // namespace

// The life block is allocated separately and shared, so whoever holds it can still ask whether the
// object is alive after its memory is gone.
Object::Object() : id_(nextObjectId++), life_(std::make_shared<detail::Life>()) {}
Object::~Object() { markDead(); }
// May run twice for one object: once when it is destroyed, and again from the destructor when it
// is freed.
void Object::markDead() { const_cast<detail::Life&>(*life_).alive = false; }

namespace detail {
void ThrowMissingReference(bool wasAssigned, const char* typeName) {
    const std::string name = assets::detail::Demangle(typeName);  // typeid(T).name()
    if (wasAssigned) throw MissingReferenceError("The " + name + " this reference points to has been destroyed");
    throw MissingReferenceError("A reference to a " + name + " was used without being assigned");
}

void LogEmptyPrefab(const char* typeName) {
    EngineLog::Error("Instantiate: the template reference to a " + assets::detail::Demangle(typeName) +
                     " is empty or its root has none");
}
}  // namespace detail

void Scene::ReportException(const std::exception& e) { EngineLog::Exception(e); }
void Scene::ReportUnknownException() { EngineLog::Exception("unknown exception", ""); }

// ---------------------------------------------------------------------------------------
// Scene internals

struct RoutineEntry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    // The outermost coroutine, owned by this entry. Routines it waits for hang below it through
    // their promises' child links.
    Routine::Handle top;
    bool running = false;
    // Set when a routine is stopped while it is executing; Advance carries the stop out once the
    // coroutine has returned control.
    bool stopRequested = false;
    // The coroutine frame is gone, but the entry stays in the list until CompactRoutines can take
    // it out.
    bool dead = false;
};

struct Scene::Impl {
    Scene& scene;
    std::vector<Component*> woken;  // every component woken (not Transforms), in wake order
    // The woken components of each per-frame pass, in wake order, without those whose type
    // has no such callback: the frame visits only the few that do something.
    struct Pass {
        // The bit in a component's noPasses_ that says its type has nothing for this pass.
        std::uint8_t skip;
        std::vector<Component*> list;
        bool learnt = false;  // some component turned out to have no callback
    };
    Pass updates{Component::kNoUpdate, {}}, fixedUpdates{Component::kNoFixedUpdate, {}},
        lateUpdates{Component::kNoLateUpdate, {}}, guis{Component::kNoGUI, {}};
    std::vector<Transform*> childStack;  // children of the objects being woken or put to sleep
    // Components waiting for Start. One may be disabled or destroyed while it waits, so RunStarts
    // checks it again.
    std::vector<Component*> startQueue;
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    std::vector<std::unique_ptr<Component>> removedComponents;  // freed with the frame's objects
    std::vector<IFrameListener*> listeners;
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines;
    std::uint64_t nextRoutineId = 1;
    // How many Advance calls are on the stack. A routine may start another, so this can exceed 1,
    // and the routine list is not compacted until it is back to 0.
    int advancing = 0;
    std::vector<Component*> buffer;
    std::vector<IFrameListener*> listenerBuffer;
    // Set when something died that FreeDead has to sweep; with nothing dead a frame skips the
    // sweep.
    bool needsCompaction = false;

    explicit Impl(Scene& s) : scene(s) {
        // Routines come and go in play; their lists keep room for a good many at once.
        routines.reserve(128);
        spareRoutines.reserve(128);
    }

    // ---- waking and sleeping ----

    void WakeComponent(Component& c) {
        // Awake runs once, even for a disabled component; OnEnable needs the component enabled and
        // its object active. For a component that is already awake this is just the enabling half,
        // which is how enabled(true) and SetActive(true) use it.
        GameObject& o = *c.gameObject_;
        if (!c.awake_) {
            // Set before the callback, so that Awake switching its own object off and on does not
            // run Awake again.
            c.awake_ = true;
            if (!IsTransform(&c)) {
                woken.push_back(&c);
                for (Pass* pass : {&updates, &fixedUpdates, &lateUpdates, &guis}) pass->list.push_back(&c);
            }
            GuardCall([&] { c.Awake(); });
        }
        // Checked after Awake, which may have disabled the component, asked for its destruction or
        // switched the object off. If Awake toggled it and OnEnable already ran, enabledCalled_
        // keeps it from running twice.
        if (c.enabled_ && !c.enabledCalled_ && !c.destroyPending_ && o.activeInHierarchy()) {
            c.enabledCalled_ = true;
            GuardCall([&] { c.OnEnable(); });
            QueueStart(c);
        }
    }

    void QueueStart(Component& c) {
        // The queued flag keeps a component that is disabled and enabled again before its Start
        // from standing in the queue twice.
        if (c.started_ || c.queuedForStart_ || IsTransform(&c)) return;
        c.queuedForStart_ = true;
        startQueue.push_back(&c);
    }

    void WakeSubtree(GameObject& o) {
        // Expects the parents to be active, which the callers check. An object switched off itself
        // shuts off everything below it.
        if (!o.activeSelf_ || o.destroyed_) return;
        // Index loops: callbacks may add components or children.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            if (!o.activeInHierarchy()) return;  // a callback turned it off
            WakeComponent(*o.components_[i]);
        }
        // The children as they were (callbacks may re-parent), on a stack shared by the
        // nested calls so that switching objects on and off allocates nothing once warm.
        const std::size_t base = PushChildren(o);
        // The nested call pushes its own children above ours and cuts the stack back before
        // returning, so size() is our end again at each test. An index is needed because those
        // pushes may move the storage.
        for (std::size_t i = base; i < childStack.size(); ++i) {
            Transform* child = childStack[i];
            // A callback of an earlier sibling may have moved this child elsewhere; then it is no
            // longer this object's to wake.
            if (child->gameObject_->transform_->parent_ == o.transform_) WakeSubtree(*child->gameObject_);
        }
        childStack.resize(base);
    }
    // Returns where the pushed children begin. The caller must resize the stack back to that mark
    // when it is done, or the calls around it would walk these children too.
    std::size_t PushChildren(const GameObject& o) {
        const std::size_t base = childStack.size();
        childStack.insert(childStack.end(), o.transform_->children_.begin(), o.transform_->children_.end());
        return base;
    }

    // Pairs each OnDisable with an earlier OnEnable: a component that was not enabled gets no
    // call. The flag is cleared first, so a nested disable does not repeat it.
    void DisableComponent(Component& c) {
        if (!c.enabledCalled_) return;
        c.enabledCalled_ = false;
        GuardCall([&] { c.OnDisable(); });
    }

    // The subtree stopped being active: OnDisable and the end of its routines.
    void SleepSubtree(GameObject& o) {
        // The root of the subtree must still have activeSelf_ set here, or nothing happens.
        // SetActive(false) therefore calls this before it clears the flag.
        if (!o.activeSelf_) return;  // was not active below here
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            DisableComponent(c);
            // Ending routines belongs to the object going inactive. Disabling a single component
            // calls DisableComponent alone and leaves its routines running.
            StopRoutinesOf(c);
        }
        const std::size_t base = PushChildren(o);
        for (std::size_t i = base; i < childStack.size(); ++i) SleepSubtree(*childStack[i]->gameObject_);
        childStack.resize(base);
    }

    // ---- destruction ----

    // The subtree in pre-order, without recursion (hierarchies built in code may be deep).
    static void Collect(GameObject& root, std::vector<GameObject*>& out) {
        std::vector<GameObject*> pending{&root};
        while (!pending.empty()) {
            GameObject* o = pending.back();
            pending.pop_back();
            out.push_back(o);
            const auto& children = o->transform_->children_;
            // Pushed in reverse so that the first child is popped first. A root with children A
            // and B, where A has a child A1, comes out as root, A, A1, B.
            for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back((*it)->gameObject_);
        }
    }

    // Works in rounds over the whole subtree, so that each callback still finds its relatives in
    // place: mark, disable, OnDestroy, unlink, and last mark dead. The memory stays until
    // FreeDead, so pointers held further up the call stack remain usable.
    void DestroyObjectNow(GameObject& root) {
        if (root.destroyed_) return;
        std::vector<GameObject*> subtree;
        Collect(root, subtree);
        // From here on StartRoutine refuses these objects, and components added to them are not
        // woken.
        for (GameObject* o : subtree) o->destroyPending_ = true;
        // All OnDisable calls of the subtree come before the first OnDestroy.
        for (GameObject* o : subtree)
            for (std::size_t i = 0; i < o->components_.size(); ++i) DisableComponent(*o->components_[i]);
        for (GameObject* o : subtree) {
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                c.destroyPending_ = true;
                StopRoutinesOf(c);
                // A component that was never woken, such as one on an object that was inactive all
                // along, gets no OnDestroy.
                if (c.awake_) GuardCall([&] { c.OnDestroy(); });
                StopRoutinesOf(c);  // OnDestroy may have started one
            }
        }
        for (GameObject* o : subtree) o->destroyed_ = true;
        for (GameObject* o : subtree) {
            // Children added by the callbacks go too, so nothing points at freed parents.
            const auto children = o->transform_->children_;
            for (Transform* child : children)
                if (!child->gameObject_->destroyed_) DestroyObjectNow(*child->gameObject_);
            Transform* parent = o->transform_->parent_;
            // The destroyed flag is already set on the whole subtree, so this cuts just the link
            // from a surviving parent to the top object. Links inside the subtree are left, as
            // both ends go together.
            if (parent && !parent->gameObject_->destroyed_) {
                std::erase(parent->children_, o->transform_);
                parent->markChanged();
            } else if (!parent) {
                scene.RemoveRoot(o);
            }
        }
        // Marked dead after the callbacks and the unlinking, so references between objects of the
        // subtree still hold while OnDestroy runs.
        for (GameObject* o : subtree) {
            for (auto& c : o->components_) c->markDead();
            o->markDead();
        }
        needsCompaction = true;
    }

    void DestroyComponentNow(Component& c) {
        GameObject& o = *c.gameObject_;
        // The object may have been destroyed earlier in the same round, taking this component with
        // it.
        if (o.destroyed_ || !c.life()->alive) return;
        DisableComponent(c);
        StopRoutinesOf(c);
        if (c.awake_) GuardCall([&] { c.OnDestroy(); });
        StopRoutinesOf(c);
        c.markDead();
        auto it = std::find_if(o.components_.begin(), o.components_.end(),
                               [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
        if (it != o.components_.end()) {
            // Moved aside instead of freed, because the pass lists and the start queue still hold
            // its address until FreeDead cleans them.
            removedComponents.push_back(std::move(*it));
            o.components_.erase(it);
        }
        needsCompaction = true;
    }

    void ProcessDestroys() {
        // OnDestroy and OnDisable may request more destroys, so rounds repeat until both queues
        // stay empty. Each queue is emptied into a local list first, which lets new requests be
        // appended while the old ones are carried out.
        while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
            auto comps = std::move(componentDestroyQueue);
            componentDestroyQueue.clear();
            for (Component* c : comps) DestroyComponentNow(*c);
            auto objs = std::move(destroyQueue);
            destroyQueue.clear();
            for (GameObject* o : objs) DestroyObjectNow(*o);
        }
        // Comes after the last round, since a component or object in a queue may have been
        // destroyed by an earlier entry and is still looked at.
        FreeDead();
    }

    void FreeDead() {
        if (!needsCompaction) return;
        needsCompaction = false;
        ++scene.frees_;
        auto dead = [](Component* c) { return !c->life()->alive; };
        // The tests read each component's life block through its pointer, so the lists must be
        // swept before the objects are erased below. The components set aside by
        // DestroyComponentNow are freed last for the same reason.
        std::erase_if(woken, dead);
        for (Pass* pass : {&updates, &fixedUpdates, &lateUpdates, &guis}) std::erase_if(pass->list, dead);
        std::erase_if(startQueue, dead);
        CompactRoutines();
        std::erase_if(scene.objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
        removedComponents.clear();
    }

    // ---- routines ----

    static Routine::Handle Leaf(Routine::Handle h) {
        while (h.promise().child) h = h.promise().child;
        // No child is left below h: this is the innermost routine, the one that can be resumed and
        // whose wait counts for the whole chain.
        return h;
    }

    // Resumes the routine until it really has to wait, finishes, fails or is stopped. Entering a
    // child and returning from one cost no frame, so a chain of nested routines that do not wait
    // runs through in one call.
    void Advance(RoutineEntry& e) {
        e.running = true;
        ++advancing;
        for (;;) {
            Routine::Handle leaf = Leaf(e.top);
            // Cleared before resuming, so the kind found afterwards was set by this run and not by
            // the previous wait.
            leaf.promise().wait = WaitKind::None;
            leaf.resume();
            // The routine, or something it called, stopped it while it was running; the frame is
            // destroyed at the bottom.
            if (e.stopRequested) break;
            auto& p = leaf.promise();
            if (p.error) {
                std::exception_ptr error = p.error;
                p.error = nullptr;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& ex) {
                    EngineLog::Exception(ex);
                } catch (...) {
                    EngineLog::Exception("unknown exception", "");
                }
                // An exception in a nested routine ends the whole chain; it is logged and not
                // passed on to the waiting parent.
                e.stopRequested = true;
                break;
            }
            if (leaf.done()) {
                if (leaf == e.top) {
                    e.stopRequested = true;
                    break;
                }
                Routine::Handle parent = p.parent;
                // The link is cut before the child is destroyed, because the parent's frame
                // destroys whatever child it still has and would do so a second time.
                parent.promise().child = {};
                leaf.destroy();
                continue;  // the parent goes on at once
            }
            if (p.wait == WaitKind::Child) continue;  // start the child at once
            break;
        }
        // The count and the running flag are dropped before Kill, so the entry is no longer
        // protected when its frame is destroyed.
        --advancing;
        e.running = false;
        if (e.stopRequested) Kill(e);
    }

    void Kill(RoutineEntry& e) {
        if (e.dead) return;
        // Set before the frame is destroyed: destructors of the routine's locals may stop
        // routines, and a second Kill must find nothing to do.
        e.dead = true;
        if (e.top) e.top.destroy();  // destroys waiting children too
        e.top = {};
        needsCompaction = true;
    }

    void Stop(RoutineEntry& e) {
        if (e.dead) return;
        // A coroutine cannot be destroyed from inside its own resume. The request is noted, and
        // Advance kills the entry when control comes back.
        if (e.running) e.stopRequested = true;
        else Kill(e);
    }

    void StopRoutinesOf(const Component& c) {
        for (auto& e : routines)
            if (e->owner == &c) Stop(*e);
    }

    static bool Due(const Routine::promise_type& p) {
        // A wait cannot end in the frame it began in, even a wait of zero seconds.
        if (time::Time::frameCount() <= p.waitFrame) return false;
        switch (p.wait) {
            // Waits are given in float seconds: a small tolerance keeps 3 x 0.1 s from
            // missing a 0.3 s wait by a rounding error.
            case WaitKind::GameTime: return time::Time::timeAsDouble() >= p.waitUntil - 1e-5;
            case WaitKind::RealTime: return time::Time::realtimeSinceStartupAsDouble() >= p.waitUntil - 1e-5;
            // Waits without a time end at the first pass after the frame they began in.
            default: return true;
        }
    }

    void RunRoutines() {
        // Routines started during the pass lie beyond n. StartRoutine has already run them up to
        // their first wait, so they are next looked at in the following frame.
        const std::size_t n = routines.size();
        for (std::size_t i = 0; i < n && i < routines.size(); ++i) {
            RoutineEntry& e = *routines[i];
            if (e.dead || e.running) continue;
            // A routine whose owner is about to be destroyed is held, and the destruction ends it.
            // Whether the owner is enabled is not asked: a disabled component's routines go on.
            if (e.owner->gameObject_->isDestroyPending() || e.owner->destroyPending_) continue;
            if (Due(Leaf(e.top).promise())) Advance(e);
        }
        CompactRoutines();
    }

    void CompactRoutines() {
        // Further up the stack, loops over this list and references to entries may be in use, so
        // dead entries wait for a later call.
        if (advancing > 0) return;
        // Finished entries are kept for the next routines started (one every few frames).
        std::erase_if(routines, [this](std::unique_ptr<RoutineEntry>& e) {
            if (!e->dead) return false;
            *e = RoutineEntry{};
            spareRoutines.push_back(std::move(e));
            return true;
        });
    }
    std::unique_ptr<RoutineEntry> NewRoutineEntry() {
        if (spareRoutines.empty()) return std::make_unique<RoutineEntry>();
        auto e = std::move(spareRoutines.back());
        spareRoutines.pop_back();
        return e;
    }

    // ---- per-frame passes ----

    bool Runnable(Component* c) const {
        // started_ keeps Update, FixedUpdate, LateUpdate and OnGUI from coming before Start. The
        // last test also covers ancestors, so everything below an object marked for destruction
        // falls silent at once.
        return c->started_ && c->life()->alive && c->isActiveAndEnabled() && !c->destroyPending_ &&
               !c->gameObject_->isDestroyPending();
    }

    // Components woken during the pass are appended and wait for the next one (they have
    // not started yet); nothing is removed from the list before the pass ends.
    template <class F>
    void ForEachRunnable(Pass& pass, F&& call) {
        const std::size_t n = pass.list.size();
        for (std::size_t i = 0; i < n && i < pass.list.size(); ++i) {  // a callback may clear the scene
            Component* c = pass.list[i];
            if (!Runnable(c)) continue;
            GuardCall([&] { call(*c); });
            // The bit is looked at after the call, so a component is called at least once before
            // it can be dropped from the pass.
            if (c->noPasses_ & pass.skip) pass.learnt = true;
        }
        if (pass.learnt) {
            pass.learnt = false;
            // Done after the loop, because erasing inside it would shift the entries still to be
            // visited.
            std::erase_if(pass.list, [&](const Component* c) { return (c->noPasses_ & pass.skip) != 0; });
        }
    }

    // A snapshot in a kept buffer: a listener may add or remove listeners, and the frame
    // allocates nothing once the buffer has grown.
    template <class F>
    void ForEachListener(F&& call) {
        // A listener removed during the pass is still called from this snapshot, so it must stay
        // valid until the pass ends.
        listenerBuffer = listeners;
        for (IFrameListener* l : listenerBuffer) GuardCall([&] { call(*l); });
    }

    void RunStarts() {
        // The size is read again each turn: components created by a Start are queued at the end
        // and get theirs in the same call.
        for (std::size_t i = 0; i < startQueue.size(); ++i) {
            Component* c = startQueue[i];
            // Cleared before the checks. A component skipped here for being disabled leaves the
            // queue without a Start, and can be queued again when it is next enabled.
            c->queuedForStart_ = false;
            if (c->started_ || !c->life()->alive || !c->isActiveAndEnabled() || c->destroyPending_ ||
                c->gameObject_->isDestroyPending())
                continue;
            // Set before the call, so a Start that throws is logged once and not tried again, and
            // the component takes part in the passes.
            c->started_ = true;
            GuardCall([&] { c->Start(); });
        }
        startQueue.clear();
    }
};

// ---------------------------------------------------------------------------------------
// Scene

Scene::Scene(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>(*this)) {
    // The first scene becomes the active one by itself; a later scene needs MakeActive while
    // another is active.
    if (!activeScene) activeScene = this;
    InstallTemplateLoader();
}

Scene::~Scene() {
    // Runs the destroy callbacks while the scene is still complete and, if it was active, still
    // returned by active().
    Clear();
    // No other scene moves up: active() returns nullptr until MakeActive is called or a new scene
    // is made.
    if (activeScene == this) activeScene = nullptr;
}

Scene* Scene::active() { return activeScene; }
void Scene::MakeActive() { activeScene = this; }

// Takes ownership in objects_ and nothing more. The caller still has to link the object to a
// parent or the root list, and then wake it.
GameObject* Scene::NewObject(std::string name) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    return raw;
}

void Scene::AddRoot(GameObject* object) { roots_.push_back(object); }
void Scene::RemoveRoot(GameObject* object) {
    // From the back: the objects that go soonest are mostly the ones made last.
    auto it = std::find(roots_.rbegin(), roots_.rend(), object);
    // A reverse iterator's base() is one past its element, hence the step forward first. For roots
    // A, B, C and object C, it.base() is the end and next(it).base() points at C.
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}
void Scene::Wake(GameObject& object) {
    if (object.activeInHierarchy()) impl_->WakeSubtree(object);
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject* o = NewObject(std::move(name));
    // Linked by hand and not through SetParent: a new object has no world pose to keep, so its
    // local pose simply counts from the parent.
    if (parent && parent->gameObject()->scene() == this && !parent->gameObject()->destroyed_) {
        o->transform_->parent_ = parent;
        ++GameObject::activityChanges_;
        parent->children_.push_back(o->transform_);
        // Drops the world matrix without raising hasChanged, since being created under a parent is
        // not a move.
        o->transform_->invalidateWorld();
    } else {
        if (parent) EngineLog::Error("CreateGameObject: the parent belongs to another scene; created as a root");
        AddRoot(o);
    }
    // Woken after linking, because whether it is active depends on the parent. Under an inactive
    // parent no callback runs yet.
    Wake(*o);
    return o;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->scene_ != this || object->destroyPending_ || object->destroyed_) return;
    // The flag takes effect at once (no more updates, no new routines); the OnDisable and
    // OnDestroy calls come when the queue is processed. It also keeps a second request from
    // queueing the object again.
    object->destroyPending_ = true;
    impl_->destroyQueue.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->scene() != this || component->destroyPending_) return;
    // The remaining code reaches the hierarchy through the Transform without checking for null, so
    // it has to live as long as its object.
    if (IsTransform(component)) {
        EngineLog::Error("The Transform of '" + component->name() +
                         "' cannot be destroyed alone; destroy its game object instead");
        return;
    }
    component->destroyPending_ = true;
    impl_->componentDestroyQueue.push_back(component);
}

namespace {
// The part up to the first slash names a root, and Transform::Find resolves the rest.
// "Shop/Door/Handle" looks for a root "Shop" and then for "Door/Handle" below it. Several roots
// may share a name, so a failed one does not end the search.
GameObject* FindPath(const std::vector<GameObject*>& roots, std::string_view path) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (!r->activeInHierarchy() || r->name() != head) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform()->Find(path.substr(slash + 1)))
            if (t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}
}  // namespace

// With a slash the name is a path from a root. Otherwise the active objects are searched in
// depth-first order, root by root, and the first match wins.
GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) return FindPath(roots_, nameOrPath);
    GameObject* found = nullptr;
    for (GameObject* r : roots_) {
        r->VisitSubtree(false, [&](const GameObject& o) {
            if (o.name() == nameOrPath) found = const_cast<GameObject*>(&o);
            // Returning false stops the whole walk, so this goes on for as long as nothing was
            // found.
            return found == nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    for (GameObject* r : roots_) {
        r->VisitSubtree(false, [&](const GameObject& o) {
            if (o.tag() == tag) found = const_cast<GameObject*>(&o);
            return found == nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* r : roots_)
        r->VisitSubtree(false, [&](const GameObject& o) {
            if (o.tag() == tag) out.push_back(const_cast<GameObject*>(&o));
            return true;
        });
    return out;
}

// One frame, in an order that components depend on: Start before any update, routines between
// Update and LateUpdate, and destruction last, so that pointers obtained during the frame outlive
// its callbacks.
void Scene::RunFrame() {
    Impl& im = *impl_;
    im.RunStarts();
    // Runs no, one or several fixed steps, as the clock asks. Starts are run again in each step,
    // so objects made in one step get their FixedUpdate in the next.
    while (time::Time::BeginFixedStep()) {
        im.RunStarts();
        im.ForEachRunnable(im.fixedUpdates, [](Component& c) { c.FixedUpdate(); });
        const float step = time::Time::fixedDeltaTime();
        // Listeners step after all FixedUpdate calls, so they see what the components set for this
        // step.
        im.ForEachListener([&](IFrameListener& l) { l.OnPhysicsStep(*this, step); });
        time::Time::EndFixedStep();
    }
    im.RunStarts();
    im.ForEachRunnable(im.updates, [](Component& c) { c.Update(); });
    im.RunRoutines();
    im.ForEachRunnable(im.lateUpdates, [](Component& c) { c.LateUpdate(); });
    im.ForEachListener([&](IFrameListener& l) { l.OnEndOfFrame(*this); });
    im.ProcessDestroys();
}

void Scene::RunGUI() {
    // Separate from RunFrame and without its destroy step: an object destroyed in OnGUI is removed
    // at the end of the next frame, or by Clear.
    impl_->ForEachRunnable(impl_->guis, [](Component& c) { c.OnGUI(); });
}

namespace {
template <class F>
void ForEachActiveEnabled(std::vector<Component*>& woken, std::vector<Component*>& buffer, F&& call) {
    // Copied because the callbacks may wake further components, which would grow the woken list
    // during the loop. Unlike the per-frame passes, this does not ask for started_, so a component
    // may hear of focus or pause before its Start.
    buffer = woken;
    for (Component* c : buffer)
        if (c->life()->alive && c->isActiveAndEnabled()) GuardCall([&] { call(*c); });
}
}  // namespace

void Scene::SendApplicationFocus(bool hasFocus) {
    ForEachActiveEnabled(impl_->woken, impl_->buffer, [&](Component& c) { c.OnApplicationFocus(hasFocus); });
}
void Scene::SendApplicationPause(bool pauseStatus) {
    ForEachActiveEnabled(impl_->woken, impl_->buffer, [&](Component& c) { c.OnApplicationPause(pauseStatus); });
}
void Scene::SendApplicationQuit() {
    ForEachActiveEnabled(impl_->woken, impl_->buffer, [&](Component& c) { c.OnApplicationQuit(); });
}

void Scene::Clear() {
    Impl& im = *impl_;
    // The roots are taken off the list in one go and destroyed in order, so that quitting
    // with many roots stays linear; roots that the callbacks create land on the emptied
    // list and go in the next round. Destroys requested by the callbacks are carried out in
    // the same call.
    std::vector<GameObject*> batch;
    while (!roots_.empty()) {
        // The batch is empty at this point, so the swap leaves roots_ empty and RemoveRoot has
        // little to search while the batch is destroyed.
        batch.swap(roots_);
        for (GameObject* root : batch) im.DestroyObjectNow(*root);
        batch.clear();
    }
    im.ProcessDestroys();
    for (auto& e : im.routines) im.Kill(*e);
    im.CompactRoutines();
    im.FreeDead();
    if (!objects_.empty()) ++frees_;
    objects_.clear();
    // These lists do not own what they point to, so nothing may remain in them once the objects
    // are gone. Frame listeners are not part of the content and stay registered.
    im.woken.clear();
    for (Impl::Pass* pass : {&im.updates, &im.fixedUpdates, &im.lateUpdates, &im.guis}) pass->list.clear();
    im.startQueue.clear();
}

void Scene::AddFrameListener(IFrameListener* listener) {
    // Null and repeated listeners are ignored, so each one is called once per event.
    if (listener && std::find(impl_->listeners.begin(), impl_->listeners.end(), listener) == impl_->listeners.end())
        impl_->listeners.push_back(listener);
}
void Scene::RemoveFrameListener(IFrameListener* listener) { std::erase(impl_->listeners, listener); }

// Takes the coroutine over and runs it at once up to its first real wait, before returning. A
// routine that does not wait has already ended when the caller gets the handle, and
// IsRoutineRunning then says false.
RoutineHandle Scene::StartRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    GameObject* o = owner.gameObject_;
    if (owner.scene() != this || !o->activeInHierarchy() || owner.destroyPending_ || o->isDestroyPending() ||
        !owner.life()->alive) {
        EngineLog::Error("A routine cannot be started on '" + o->name() +
                         "': the object is inactive, being destroyed or not in this scene");
        return {};
    }
    auto entry = impl_->NewRoutineEntry();
    // Entries are recycled but ids are not, so an old handle cannot match the routine that now
    // uses the same entry.
    entry->id = impl_->nextRoutineId++;
    entry->owner = &owner;
    entry->top = routine.release();
    // The reference stays valid while the routine runs, even if it starts others and the list
    // grows: the list moves pointers, not entries.
    RoutineEntry& e = *entry;
    impl_->routines.push_back(std::move(entry));
    const RoutineHandle handle{e.id};
    impl_->Advance(e);
    return handle;
}

void Scene::StopRoutine(RoutineHandle handle) {
    for (auto& e : impl_->routines)
        if (e->id == handle.id) impl_->Stop(*e);
    impl_->CompactRoutines();
}

void Scene::StopRoutines(const Component& owner) {
    impl_->StopRoutinesOf(owner);
    impl_->CompactRoutines();
}

bool Scene::IsRoutineRunning(RoutineHandle handle) const {
    for (const auto& e : impl_->routines)
        if (e->id == handle.id) return !e->dead && !e->stopRequested;
    return false;
}

int Scene::runningRoutineCount() const {
    int n = 0;
    for (const auto& e : impl_->routines)
        if (!e->dead && !e->stopRequested) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform_; }
// Null for a component that belongs to no object or to a template's prototype. The other accessors
// here go through gameObject_ unchecked and need the component attached.
Scene* Component::scene() const { return gameObject_ ? gameObject_->scene_ : nullptr; }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

// Setting the value it already has does nothing, so no callback is repeated.
void Component::enabled(bool value) {
    if (IsTransform(this) || enabled_ == value) return;
    enabled_ = value;
    ++GameObject::activityChanges_;
    Scene* s = scene();
    // Before Awake just the flag is stored, and WakeComponent reads it when the object is first
    // woken.
    if (!s || !awake_ || destroyPending_) return;
    if (value) {
        // On an inactive object the flag waits in the same way: OnEnable runs when the object
        // becomes active.
        if (gameObject_->activeInHierarchy()) s->impl_->WakeComponent(*this);
    } else {
        s->impl_->DisableComponent(*this);
    }
}


RoutineHandle Component::StartCoroutine(Routine routine) {
    Scene* s = scene();
    if (!s) {
        EngineLog::Error("A routine cannot be started on '" + name() + "': it is a template's prototype");
        return {};
    }
    return s->StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (Scene* s = scene()) {
        // The owner has to match as well, so a component cannot stop another's routine through its
        // handle; Scene::StopRoutine has no such test.
        for (auto& e : s->impl_->routines)
            if (e->id == handle.id && e->owner == this) s->impl_->Stop(*e);
        s->impl_->CompactRoutines();
    }
}

void Component::StopAllCoroutines() {
    if (Scene* s = scene()) s->StopRoutines(*this);
}

GameObject* Component::Instantiate(const Template& source, Transform* parent) const {
    // A prototype is in no scene and gets nullptr here; the free Instantiate falls back to the
    // active scene.
    return scene() ? scene()->Instantiate(source, parent) : nullptr;
}
GameObject* Component::Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                                   Transform* parent) const {
    return scene() ? scene()->Instantiate(source, position, rotation, parent) : nullptr;
}
GameObject* Component::Instantiate(const GameObject& original, Transform* parent) const {
    return scene() ? scene()->Instantiate(original, parent) : nullptr;
}
GameObject* Component::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                   Transform* parent) const {
    return scene() ? scene()->Instantiate(original, position, rotation, parent) : nullptr;
}
void Component::Destroy(GameObject* object) const {
    // The request goes to the scene the target is in, which need not be the caller's.
    if (object && object->scene()) object->scene()->Destroy(object);
}
void Component::Destroy(Component* component) const {
    if (component && component->scene()) component->scene()->Destroy(component);
}

// ---------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {
    // The Transform is always component 0, and AddComponent refuses another. It is attached here
    // but not woken; that happens with the rest of the object.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components first (they may look at the object), the link last.
    components_.clear();
    entityLink_.reset();
}

void GameObject::layer(int value) {
    // A layer outside the range is reported and the old one stays. The change counter rises just
    // for a real change.
    if (value < 0 || value > 31) {
        EngineLog::Error("Layer " + std::to_string(value) + " of '" + name_ + "' is outside 0..31");
        return;
    }
    if (layer_ != value) ++layerChanges_;
    layer_ = value;
}

// Looks up the whole parent chain, since Destroy marks only the object it was given: a grandchild
// counts as pending as soon as its ancestor does.
bool GameObject::isDestroyPending() const {
    for (const Transform* t = transform_; t; t = t->parent_)
        if (t->gameObject_->destroyPending_) return true;
    return false;
}


void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    ++activityChanges_;
    // Prototypes and destroyed objects just store the flag, without any callbacks.
    if (!scene_ || destroyed_) {
        activeSelf_ = value;
        return;
    }
    // Under an inactive parent the subtree is asleep whatever this flag says, so neither branch
    // calls anything back.
    const bool parentActive = !transform_->parent_ || transform_->parent_->gameObject_->activeInHierarchy();
    if (value) {
        // The two branches order the flag differently on purpose: WakeSubtree and SleepSubtree
        // both return at once when activeSelf_ is false, so it is set before waking and cleared
        // after sleeping.
        activeSelf_ = true;
        if (parentActive) scene_->impl_->WakeSubtree(*this);
    } else {
        if (parentActive) scene_->impl_->SleepSubtree(*this);
        activeSelf_ = false;
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (IsTransform(component.get())) {
        EngineLog::Error("'" + name_ + "' already has its Transform");
        return nullptr;
    }
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // On an active object Awake and OnEnable run before AddComponent returns, and Start follows in
    // a later RunStarts. On an inactive one everything waits for WakeSubtree.
    if (scene_ && !destroyed_ && !isDestroyPending() && activeInHierarchy()) scene_->impl_->WakeComponent(*raw);
    return raw;
}

ecs::EntityLink& GameObject::entityLink() {
    if (!entityLink_) entityLink_ = std::make_unique<ecs::EntityLink>();
    return *entityLink_;
}

// Depth first, parents before children. False means the visitor asked to stop, and it is passed up
// through all levels.
bool GameObject::VisitSubtree(bool includeInactive, const std::function<bool(const GameObject&)>& visitor) const {
    // A skipped subtree reports true so that its siblings are still visited. Just the object's own
    // flag is tested, so a walk begun below an inactive parent is not held back by it.
    if (!includeInactive && !activeSelf_) return true;
    if (!visitor(*this)) return false;
    for (const Transform* child : transform_->children_)
        if (!child->gameObject_->VisitSubtree(includeInactive, visitor)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Transform

void Transform::markChanged() {
    // The whole subtree is marked, because each descendant's world matrix is built from its
    // parent's. Descendants get hasChanged too, as they have moved in the world even though their
    // local pose is the same.
    hasChanged = true;
    worldDirty_ = true;
    ++changes_;
    ++changesAnywhere_;
    for (Transform* c : children_) c->markChanged();
}

void Transform::invalidateWorld() {
    // Like markChanged, but leaves hasChanged as it is.
    worldDirty_ = true;
    ++changes_;
    ++changesAnywhere_;
    for (Transform* c : children_) c->invalidateWorld();
}

void Transform::localPosition(const glm::vec3& value) {
    localPosition_ = value;
    markChanged();
}
void Transform::localRotation(const glm::quat& value) {
    // Normalised on the way in, so that repeated multiplication does not let the length drift and
    // scale the matrix built from it.
    localRotation_ = glm::normalize(value);
    markChanged();
}
void Transform::localScale(const glm::vec3& value) {
    localScale_ = value;
    markChanged();
}
glm::vec3 Transform::localEulerAngles() const { return EulerAngles(localRotation_); }
void Transform::localEulerAngles(const glm::vec3& degrees) { localRotation(Euler(degrees)); }

glm::mat4 Transform::localToWorldMatrix() const {
    if (!worldDirty_) return world_;
    // Read from the right: scale, then rotate, then move. With scale 2, no rotation and position
    // (10, 0, 0), the local point (1, 0, 0) becomes (12, 0, 0).
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    // Climbs until it meets an ancestor whose matrix is clean, refreshing the dirty ones on the
    // way, so siblings asked next reuse the parent's result.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    worldDirty_ = false;
    return world_;
}
// Inverted anew on each call. It needs a non-zero scale on every axis, here and in all ancestors,
// for an inverse to exist.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
namespace {
// The local pose under `parent` (nullptr: the root) that puts a transform at a world pose.
glm::vec3 LocalPosition(const Transform* parent, const glm::vec3& world) {
    return parent ? parent->InverseTransformPoint(world) : world;
}
glm::quat LocalRotation(const Transform* parent, const glm::quat& world) {
    const glm::quat r = glm::normalize(world);
    // The world rotation is the parent's times the local one, so the local one is the parent's
    // inverse times the world one, in that order.
    return parent ? glm::normalize(glm::inverse(parent->rotation()) * r) : r;
}
}  // namespace

void Transform::position(const glm::vec3& value) {
    localPosition_ = LocalPosition(parent_, value);
    markChanged();
}
glm::quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}
void Transform::rotation(const glm::quat& value) {
    localRotation_ = LocalRotation(parent_, value);
    markChanged();
}
glm::vec3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::eulerAngles(const glm::vec3& degrees) { rotation(Euler(degrees)); }
// A product per axis. Under a rotated parent with uneven scale this is an approximation, which is
// also what SetParent preserves.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    // As position(p) then rotation(r), with the subtree marked once.
    localPosition_ = LocalPosition(parent_, p);
    localRotation_ = LocalRotation(parent_, r);
    markChanged();
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
void Transform::forward(const glm::vec3& direction) { rotation(LookRotation(direction)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
// Directions are rotated and keep their length, while TransformVector below applies scale as well.
// Both leave the position out, the latter through w = 0.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(v, 0));
}

void Transform::Translate(const glm::vec3& t, Space relativeTo) {
    // In Self space the step is turned to the object's axes but not scaled, so a length of 1 moves
    // it one world unit whatever its scale.
    position(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat r = Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) localRotation(localRotation_ * r);
    else rotation(r * rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    // An axis this short has no usable direction to normalise, so the call does nothing.
    if (glm::length(axis) < 1e-8f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Moves the object along the circle, then turns it by the same angle. About the origin and +y
    // by 90 degrees, (1, 0, 0) goes to (0, 0, -1).
    position(point + q * (position() - point));
    rotation(q * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // With the target at the object's own position there is no direction to look in, and the
    // rotation stays as it is.
    if (glm::length(dir) < 1e-8f) return;
    rotation(LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) { LookAt(target.position(), worldUp); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject_->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        // Children may share a name, so a branch that lacks the rest of the path does not end the
        // search: for "Arm/Hand" a second "Arm" is tried if the first has no "Hand". Inactive
        // children are found too.
        if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

// A transform counts as a child of itself, which SetParent relies on to refuse both itself and its
// descendants as parents.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* s = gameObject_->scene_) {
        auto it = std::find(s->roots_.begin(), s->roots_.end(), gameObject_);
        return static_cast<int>(it - s->roots_.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        // Taken out before the position is worked out, so the index is the item's final place: in
        // A, B, C, moving A to 1 gives B, A, C. Negative indices go to the front and large ones to
        // the end.
        list.erase(it);
        const auto pos = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), item);
    };
    if (parent_) move(parent_->children_, this);
    else if (Scene* s = gameObject_->scene_) move(s->roots_, gameObject_);
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
// Larger than any real child count; the clamp turns it into the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = gameObject_;
    if (parent == parent_) return;
    if (parent) {
        if (parent->gameObject_->scene_ != self->scene_) {
            EngineLog::Error("SetParent: '" + self->name() + "' and '" + parent->name() +
                             "' are not in the same scene");
            return;
        }
        // Hanging a transform below itself would close the parent chain into a loop, and the walks
        // up to the root would not end.
        if (parent->IsChildOf(*this)) {
            EngineLog::Error("SetParent: '" + parent->name() + "' is '" + self->name() + "' or one of its children");
            return;
        }
        if (parent->gameObject_->destroyed_) return;
    }
    const bool wasActive = self->activeInHierarchy();
    // Taken before the link is cut, since all three are computed through the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    if (parent_) std::erase(parent_->children_, this);
    else if (self->scene_) self->scene_->RemoveRoot(self);
    parent_ = parent;
    ++GameObject::activityChanges_;
    if (parent_) parent_->children_.push_back(this);
    else if (self->scene_) self->scene_->AddRoot(self);

    // Without this the local pose is kept and the object jumps along to the new parent's frame.
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 gives local 0.5. Where the parent's axis is
        // practically zero nothing can be divided, and the world scale is taken as it is.
        for (int i = 0; i < 3; ++i) localScale_[i] = std::abs(ps[i]) > 1e-12f ? worldScale[i] / ps[i] : worldScale[i];
    }
    markChanged();

    // Callbacks run once links and pose are final, and just when the active state differs; a move
    // between two active parents calls nothing. SleepSubtree works here because the object's own
    // flag is still set: it is the new parent that is inactive.
    if (Scene* s = self->scene_; s && !self->destroyed_) {
        const bool nowActive = self->activeInHierarchy();
        if (!wasActive && nowActive) s->impl_->WakeSubtree(*self);
        else if (wasActive && !nowActive) {
            // Sleep the subtree as if it were still active, then leave it inactive.
            s->impl_->SleepSubtree(*self);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Free functions

void Destroy(GameObject* object) {
    if (object && object->scene()) object->scene()->Destroy(object);
}
void Destroy(Component* component) {
    if (component && component->scene()) component->scene()->Destroy(component);
}
GameObject* Instantiate(const Template& source, Transform* parent) {
    // The parent's scene wins over the active one, so that the copy lands where its parent is.
    // With neither, nothing is made and nullptr comes back.
    Scene* s = parent && parent->scene() ? parent->scene() : Scene::active();
    return s ? s->Instantiate(source, parent) : nullptr;
}
GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    Scene* s = parent && parent->scene() ? parent->scene() : Scene::active();
    return s ? s->Instantiate(source, position, rotation, parent) : nullptr;
}

}  // namespace platform::scene
