#pragma once
// The scene: game objects with a transform and components, their lifecycle callbacks, the
// frame loop, deferred destruction, clones of templates and routines.
//
// Ownership. A Scene owns its game objects; a game object owns its components (its Transform
// is always component 0). Everything else holds raw pointers or Ref<T> handles. Objects are
// freed only at the end of a frame (or when the scene is cleared), so a raw pointer taken
// during a frame stays valid until that frame ends; keep a Ref<T> across frames and test it
// (Ref::get() returns nullptr once the object is gone; operator-> throws
// MissingReferenceError instead of touching freed memory).
//
// Lifecycle of a component (callbacks are virtual methods of Component):
//   Awake              once, when its object is first active in the hierarchy: inside the
//                      AddComponent / Instantiate / scene load / SetActive(true) call
//   OnEnable           right after Awake, and each time the component becomes enabled and
//                      its object active in the hierarchy
//   Start              once, before its first Update (and before its first FixedUpdate),
//                      in the start phase of the next frame that runs
//   FixedUpdate        every physics step (0..n per frame, Time::fixedDeltaTime apart)
//   Update             every frame
//   LateUpdate         every frame, after the routines
//   OnDisable          when it stops being enabled-and-active (SetActive(false), enabled
//                      false, destruction)
//   OnDestroy          when destroyed, if it was ever awake
//   OnApplicationFocus / OnApplicationPause   when the host sees the state change
//   OnApplicationQuit  when the application quits, before the scene is torn down
//   OnGUI              in the host's GUI pass (the immediate-mode GUI service calls
//                      Scene::RunGUI)
//   OnCollision* / OnTrigger*   contacts reported by the physics service
// Within one Instantiate or scene load the objects are woken in depth-first pre-order, and
// on each object every component gets Awake then OnEnable before the next component.
//
// One frame (Scene::RunFrame; the host advances platform::time::Time first):
//   1. start phase    Start for every component that became enabled-and-active since;
//                     components created by a Start are started in the same phase
//   2. physics steps  for each fixed step: FixedUpdate on every started component, then
//                     IFrameListener::OnPhysicsStep (the physics service simulates and
//                     reports contacts)
//   3. Update         on every started, enabled component of an active object
//   4. routines       waiting routines whose wait is over are resumed
//   5. LateUpdate
//   6. end of frame   IFrameListener::OnEndOfFrame, then the destroys requested during
//                     the frame (and those requested by their callbacks): for each
//                     destroyed object, OnDisable on every component of its subtree
//                     (depth-first pre-order), then OnDestroy on every one; then the memory
//                     is freed
// Components run in the order they were woken. The start phase runs again before each
// physics step and before Update, so a component added in a physics step gets Start and
// Update in that frame; one added during Update or later runs from the next frame. Objects
// waiting to be destroyed get no further Start, FixedUpdate, Update or LateUpdate.
//
// Exceptions. Every callback is called inside a catch: an exception that escapes it is
// written to the engine log as an exception with its message (platform::log), and the loop
// goes on with the next callback; the next frame runs as usual.
//
// Coordinates: y is up, z is forward, x is right (a left-handed frame; rotations by Euler
// angles in degrees apply z, then x, then y, see platform/scene/vector_math.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/time/routine.h"

namespace platform::ecs {
class EntityLink;
}
namespace platform::physics {
class Collider;
struct Collision;
}  // namespace platform::physics

namespace platform::scene {

class Scene;
class GameObject;
class Transform;
class Component;
class Template;
template <class T>
class PrefabRef;

// ---------------------------------------------------------------------------------------
// Object: what game objects and components share.

namespace detail {
struct Life {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the whole process (game objects and components share one counter, never
    // reused); stable for the object's life. The entity layer keys views by it.
    int GetHashCode() const { return id_; }
    int GetInstanceID() const { return id_; }
    // False once the object has been freed (see Ref<T>).
    const std::shared_ptr<const detail::Life>& life() const { return life_; }

protected:
    Object();

private:
    friend class Scene;
    friend class GameObject;
    void markDead();
    int id_;
    std::shared_ptr<const detail::Life> life_;
};

// Thrown by Ref<T> instead of dereferencing an object that is gone or was never assigned.
// The host logs it as an exception like any other.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
[[noreturn]] void ThrowMissingReference(bool wasAssigned, const char* typeName);
}

// A weak handle to a game object or component. Never dangles: get() is nullptr once the
// object has been freed; operator-> and operator* throw MissingReferenceError then.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
        if (!other.get() && other.wasAssigned()) life_ = other.lifeHandle();
    }

    void reset(T* object = nullptr) {
        ptr_ = object;
        life_ = object ? static_cast<const Object*>(object)->life() : nullptr;
    }
    T* get() const noexcept { return life_ && life_->alive ? ptr_ : nullptr; }
    bool IsAlive() const noexcept { return get() != nullptr; }
    // True when an object was assigned, even if it is gone by now.
    bool wasAssigned() const noexcept { return life_ != nullptr; }
    explicit operator bool() const noexcept { return IsAlive(); }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    T* checked() const {
        T* p = get();
        if (!p) detail::ThrowMissingReference(wasAssigned(), typeid(T).name());
        return p;
    }
    const std::shared_ptr<const detail::Life>& lifeHandle() const { return life_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const detail::Life> life_;
};

// ---------------------------------------------------------------------------------------
// Component

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The scene the object lives in; nullptr on a template's inert prototype.
    Scene* scene() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Disabled components get no Start/Update/FixedUpdate/LateUpdate/OnGUI. The Transform
    // is always enabled.
    bool enabled() const { return enabled_; }
    void enabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Routines (platform/time/routine.h). Starting on an object that is not active in the
    // hierarchy (or on a prototype) logs an error and returns an invalid handle.
    time::RoutineHandle StartCoroutine(time::Routine routine);
    void StopCoroutine(time::RoutineHandle handle);
    void StopAllCoroutines();

    // ---- Lifecycle callbacks: called by the platform only (see the top of this file) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The empty defaults note that the type has none, so the frame stops calling them.
    virtual void Update() { noPasses_ |= kNoUpdate; }
    virtual void FixedUpdate() { noPasses_ |= kNoFixedUpdate; }
    virtual void LateUpdate() { noPasses_ |= kNoLateUpdate; }
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool pauseStatus) { (void)pauseStatus; }
    virtual void OnApplicationQuit() {}
    virtual void OnGUI() { noPasses_ |= kNoGUI; }
    // Contacts of this object's colliders (the physics service calls them in its step).
    // The empty defaults note that the type has none, so the physics stops calling them.
    virtual void OnCollisionEnter(const physics::Collision& collision) {
        (void)collision;
        noContacts_ |= kCollisionEnter;
    }
    virtual void OnCollisionStay(const physics::Collision& collision) {
        (void)collision;
        noContacts_ |= kCollisionStay;
    }
    virtual void OnCollisionExit(const physics::Collision& collision) {
        (void)collision;
        noContacts_ |= kCollisionExit;
    }
    virtual void OnTriggerEnter(physics::Collider* other) {
        (void)other;
        noContacts_ |= kTriggerEnter;
    }
    virtual void OnTriggerStay(physics::Collider* other) {
        (void)other;
        noContacts_ |= kTriggerStay;
    }
    virtual void OnTriggerExit(physics::Collider* other) {
        (void)other;
        noContacts_ |= kTriggerExit;
    }
    enum Contact : std::uint8_t {
        kCollisionEnter = 1,
        kCollisionStay = 2,
        kCollisionExit = 4,
        kTriggerEnter = 8,
        kTriggerStay = 16,
        kTriggerExit = 32,
    };
    // Whether the type is known to leave that contact callback empty (learnt on its first call).
    bool ignoresContact(Contact callback) const { return (noContacts_ & callback) != 0; }

    // Lifecycle state, for tools and tests.
    bool isAwake() const { return awake_; }
    bool hasStarted() const { return started_; }

protected:
    Component() = default;

    // Helpers that act in this component's scene.
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr) const;
    GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr) const;
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) const;
    GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr) const;
    template <class T>
    T* Instantiate(const PrefabRef<T>& prefab, Transform* parent = nullptr) const;
    template <class T>
    T* Instantiate(const PrefabRef<T>& prefab, const glm::vec3& position, const glm::quat& rotation,
                   Transform* parent = nullptr) const;
    void Destroy(GameObject* object) const;
    void Destroy(Component* component) const;

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneBuilder;
    friend class Transform;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyPending_ = false;
    bool queuedForStart_ = false;
    // Passes whose callback this component's type does not override (learnt on the first call).
    static constexpr std::uint8_t kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4, kNoGUI = 8;
    std::uint8_t noPasses_ = 0;
    std::uint8_t noContacts_ = 0;  // Contact callbacks the type does not override
};

// ---------------------------------------------------------------------------------------
// Transform: position, rotation and scale relative to the parent, and the hierarchy.

enum class Space { World, Self };

class Transform : public Component {
public:
    // Local (relative to the parent).
    const glm::vec3& localPosition() const { return localPosition_; }
    void localPosition(const glm::vec3& value);
    const glm::quat& localRotation() const { return localRotation_; }
    void localRotation(const glm::quat& value);
    const glm::vec3& localScale() const { return localScale_; }
    void localScale(const glm::vec3& value);
    glm::vec3 localEulerAngles() const;  // degrees
    void localEulerAngles(const glm::vec3& degrees);

    // World.
    glm::vec3 position() const;
    void position(const glm::vec3& value);
    glm::quat rotation() const;
    void rotation(const glm::quat& value);
    glm::vec3 eulerAngles() const;  // degrees
    void eulerAngles(const glm::vec3& degrees);
    // The world scale as far as a scale can describe it (exact without skewed parents).
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    // The object's axes in world space.
    glm::vec3 forward() const;  // +z
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y
    // Turns the object so that +z points along the direction (up stays world up).
    void forward(const glm::vec3& direction);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    // Points: position, rotation and scale. Directions: rotation only. Vectors: rotation
    // and scale.
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    glm::vec3 TransformVector(const glm::vec3& vector) const;
    glm::vec3 InverseTransformVector(const glm::vec3& vector) const;

    void Translate(const glm::vec3& translation, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    // Turns +z toward the target, keeping the object's up as close to worldUp as it can.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays: keep the world pose (the local values change), else keep the
    // local values. A parent in another scene, a prototype, itself or a descendant is
    // refused (logged as an error). The child goes last among its new siblings.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // nullptr when out of range
    const std::vector<Transform*>& children() const { return children_; }
    // A descendant by name, or by a path of names "Arm/Hand" (first match in child order).
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

    // Set by every change of this transform or an ancestor; game code clears it.
    bool hasChanged = false;
    // Goes up with every change of this transform or an ancestor (for caches of the world
    // pose), and with every change of any transform.
    std::uint32_t changeCount() const { return changes_; }
    static std::uint64_t changesAnywhere() { return changesAnywhere_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneBuilder;
    void markChanged();
    // Forgets the cached world matrices of this subtree (for code that sets the fields directly).
    void invalidateWorld();
    std::vector<Transform*>& siblings() const;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // localToWorldMatrix, kept until this transform or an ancestor changes.
    mutable glm::mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
    std::uint32_t changes_ = 0;
    static inline std::uint64_t changesAnywhere_ = 0;
};

// ---------------------------------------------------------------------------------------
// GameObject

class GameObject final : public Object {
public:
    static constexpr const char* kUntagged = "Untagged";

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void name(std::string value) { name_ = std::move(value); }
    const std::string& tag() const { return tag_; }
    void tag(std::string value) { tag_ = std::move(value); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer, 0..31.
    int layer() const { return layer_; }
    void layer(int value);
    // Goes up with every change of any object's layer (for caches of layers).
    static std::uint64_t layerChanges() { return layerChanges_; }
    // Goes up with every change that may change what activeInHierarchy or isActiveAndEnabled
    // gives (activity, enabling, parents); never 0.
    static std::uint64_t activityChanges() { return activityChanges_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Turning an object on wakes and enables its subtree; turning it off disables the
    // subtree's components and ends their routines.
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    // An inert object of a template (never woken, never updated).
    bool isPrototype() const { return scene_ == nullptr; }
    // Destroy was called on it or an ancestor; it goes at the end of the frame.
    bool isDestroyPending() const;

    // Adds a component; on an object active in the hierarchy it is woken and enabled
    // inside this call.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from platform::scene::Component");
        static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
        return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    // The first component of type T (or derived) in component order.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first in child order. Inactive objects
    // are skipped (with their subtrees) unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const GameObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](const GameObject& o) {
            for (const auto& c : o.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The entity link of this object (created on first use): the entity-bound views link
    // their entity through it.
    ecs::EntityLink& entityLink();
    bool hasEntityLink() const { return entityLink_ != nullptr; }

    // Depth-first pre-order walk; the visitor returns false to stop. Inactive subtrees are
    // skipped unless includeInactive. Returns false when stopped.
    bool VisitSubtree(bool includeInactive, const std::function<bool(const GameObject&)>& visitor) const;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class SceneBuilder;
    GameObject(Scene* scene, std::string name);

    Scene* scene_;
    std::string name_;
    std::string tag_ = kUntagged;
    int layer_ = 0;
    static inline std::uint64_t layerChanges_ = 0;
    static inline std::uint64_t activityChanges_ = 1;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool destroyed_ = false;  // callbacks done, waiting to be freed
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::unique_ptr<ecs::EntityLink> entityLink_;
    const Template* prototypeOf_ = nullptr;  // set on a template's prototype root
};

// ---------------------------------------------------------------------------------------
// Extension points for platform services (physics, audio, ...).

class IFrameListener {
public:
    virtual ~IFrameListener() = default;
    // After FixedUpdate of every component, once per physics step.
    virtual void OnPhysicsStep(Scene& scene, float fixedDeltaTime) {
        (void)scene;
        (void)fixedDeltaTime;
    }
    // After LateUpdate, before the frame's destroys are carried out.
    virtual void OnEndOfFrame(Scene& scene) { (void)scene; }
};

// ---------------------------------------------------------------------------------------
// Scene

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    // Tears the scene down like Clear().
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    // The scene that game code outside components (systems, free functions) acts on: the
    // first scene created, until MakeActive picks another or it is destroyed.
    static Scene* active();
    void MakeActive();

    // A new empty object (active, at the origin), woken at once.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

    // Clones. Every object of the clone is created, its fields read and its references
    // resolved first; then the clone is woken (Awake, OnEnable) inside this call. The
    // clone's root keeps the source's local pose when a parent is given, else the pose is
    // taken as a world pose; with a position and rotation those become the root's world
    // pose. The clone's root is named after the source's root + "(Clone)". Only registered
    // component types can be cloned from a live object (others are logged and left out);
    // references into the cloned hierarchy point at the clone's counterparts, others keep
    // their target.
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    // Clones the component's object (or its template when it sits on a prototype) and
    // returns the clone's counterpart of that component.
    template <class T>
    T* Instantiate(const T& original, Transform* parent = nullptr) {
        return static_cast<T*>(InstantiateComponent(original, nullptr, nullptr, parent));
    }
    template <class T>
    T* Instantiate(const T& original, const glm::vec3& position, const glm::quat& rotation,
                   Transform* parent = nullptr) {
        return static_cast<T*>(InstantiateComponent(original, &position, &rotation, parent));
    }

    // Clones the template a PrefabRef names and returns the clone's T (platform/scene/template.h).
    template <class T>
    T* Instantiate(const PrefabRef<T>& prefab, Transform* parent = nullptr);
    template <class T>
    T* Instantiate(const PrefabRef<T>& prefab, const glm::vec3& position, const glm::quat& rotation,
                   Transform* parent = nullptr);

    // Deferred to the end of the frame (the object's children go with it). Destroying a
    // component removes only it; the Transform cannot be destroyed alone (logged). Calling
    // it twice, or on a prototype, does nothing more.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    // Lookups over active objects (unless includeInactive), roots in creation order, then
    // depth-first in child order.
    // Find: by name, or by a path "Root/Child" from a root object.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : roots_)
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* root : roots_) {
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }

    // ---- Driver side (the host and tests) ----

    // One frame, in the order documented at the top of this file. The caller advances
    // platform::time::Time (Time::BeginFrame) before.
    void RunFrame();
    // OnGUI on every started, enabled component of an active object.
    void RunGUI();
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool pauseStatus);
    void SendApplicationQuit();
    // Destroys every object now (OnDisable, OnDestroy per object as at the end of a frame)
    // and ends every routine, in time linear in the number of objects. Roots go in order;
    // from the start of the tear-down the roots still waiting are no longer listed (lookups
    // do not find them). Used when the application quits.
    void Clear();

    void AddFrameListener(IFrameListener* listener);
    void RemoveFrameListener(IFrameListener* listener);

    // Routines (Component::StartCoroutine forwards here).
    time::RoutineHandle StartRoutine(Component& owner, time::Routine routine);
    void StopRoutine(time::RoutineHandle handle);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(time::RoutineHandle handle) const;
    int runningRoutineCount() const;

    // Calls fn inside the scene's exception guard: an escaping exception is written to the
    // engine log and swallowed. Returns false when it threw.
    template <class F>
    static bool Guard(F&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            ReportException(e);
        } catch (...) {
            ReportUnknownException();
        }
        return false;
    }

    // Goes up whenever objects or components of this scene are freed (at the end of a frame
    // or when it is cleared): raw pointers taken while it stays the same are still good.
    std::uint64_t freeCount() const { return frees_; }

    struct Impl;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneBuilder;
    Component* InstantiateComponent(const Component& original, const glm::vec3* position, const glm::quat* rotation,
                                    Transform* parent);
    GameObject* NewObject(std::string name);  // not woken, not a root yet
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    void Wake(GameObject& object);  // Awake/OnEnable for the active subtree
    static void ReportException(const std::exception& e);
    static void ReportUnknownException();

    std::string name_;
    std::uint64_t frees_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------------------
// Free functions for code outside components: they act on the object's own scene (or on
// Scene::active() for clones).

void Destroy(GameObject* object);
void Destroy(Component* component);
GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

// ---------------------------------------------------------------------------------------
// Template and inline bodies

// Inline: the physics asks these for every contact it reports.
inline bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent_)
        if (!t->gameObject_->activeSelf_) return false;
    return true;
}
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace platform::scene
