#pragma once
// 3D physics on Bullet, behind scene components.
//
//   Rigidbody            a dynamic (or kinematic) body; its shape is made of the enabled,
//                        solid colliders on the same game object (colliders of children
//                        are separate static or trigger objects)
//   BoxCollider, SphereCollider, CapsuleCollider, HexPrismCollider
//                        shapes in the object's local space, scaled by the object's world
//                        scale; without a Rigidbody a collider is static
//   Physics              ray casts and sphere overlaps against a layer mask, gravity, and
//                        the layer collision matrix (pairs of layers whose objects never
//                        touch: no contact response, no collision or trigger events)
//
// Each scene gets its own world when its first collider or body is enabled (it is dropped
// with the last one). The world is stepped after FixedUpdate in every physics step of
// Scene::RunFrame, with the fixed step as the time step, so a run is repeatable from the
// same start. Around a step:
//   before   objects whose transform was moved by game code are put where the transform
//            says (bodies are teleported and keep their velocity); shapes whose size or
//            scale changed are rebuilt
//   after    dynamic bodies write their pose back to their transform; then the contacts
//            are compared with the previous step's and OnCollisionEnter/Stay/Exit and
//            OnTriggerEnter/Stay/Exit are delivered, in a repeatable order
// Contacts are delivered to every awake component of each collider's object while that
// object is active. A collider that is disabled while touching sends the Exit to the
// other side in the next step, so an Enter is matched by one Exit; one destroyed with its
// object is gone by then, and neither side hears of that pair again.
// Trigger events need a Rigidbody on at least one side; static colliders never meet.
//
// Queries see the transforms as they are at the call (moved objects are synced first,
// unless Physics::autoSyncTransforms is off).
// Triggers are hit by queries unless Physics::queriesHitTriggers is false or the call says
// otherwise; disabled colliders and inactive objects are never hit. Results come in a
// repeatable order (overlaps: the order the colliders were enabled).

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace platform::physics {

class Collider;
class Rigidbody;
class PhysicsWorld;
struct ColliderRecord;

// Bits of layers: bit n selects GameObject layer n.
struct LayerMask {
    static constexpr int Everything = ~0;
    static constexpr int Nothing = 0;
    static constexpr int Layer(int layer) { return 1 << layer; }
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Per-axis freezes; combine with |.
enum RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // from the other collider toward this one
    float separation = 0.0f;
};

// What a component's OnCollision* receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other body, if any
    scene::GameObject* gameObject = nullptr;
    scene::Transform* transform = nullptr;
    glm::vec3 relativeVelocity{0.0f};    // other's velocity minus this one's
    std::vector<ContactPoint> contacts;  // empty on Exit
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    scene::Transform* transform = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// ---------------------------------------------------------------------------------------

class Collider : public scene::Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void isTrigger(bool value);
    // Local offset of the shape's centre.
    const glm::vec3& center() const { return center_; }
    void center(const glm::vec3& value);
    // The Rigidbody this collider is part of, or nullptr (static or a child's collider).
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // ---- Physics side ----
    // The shape at the given world scale (the shape is built in the object's frame).
    virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const = 0;
    // The sizes MakeShape builds from besides the scale: equal ones make an equal shape.
    virtual glm::vec3 shapeSize() const = 0;
    std::uint64_t order() const { return order_; }

protected:
    Collider() = default;
    void MarkChanged();

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsComponents();
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    std::uint64_t order_ = 0;  // enabling order, for repeatable query results
    PhysicsWorld* world_ = nullptr;
    // The object's Rigidbody while both are in the world (kept by the world's rebuilds).
    Rigidbody* attached_ = nullptr;
    ColliderRecord* record_ = nullptr;  // the world's record of it, while in a world
    // isActiveAndEnabled as it was while the scene's count of activity changes was activeAt_.
    std::uint64_t activeAt_ = 0;
    bool active_ = false;
};

class BoxCollider final : public Collider {
public:
    const glm::vec3& size() const { return size_; }
    void size(const glm::vec3& value);
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 shapeSize() const override { return size_; }

private:
    friend void RegisterPhysicsComponents();
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float value);
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 shapeSize() const override { return {radius_, 0.0f, 0.0f}; }

private:
    friend void RegisterPhysicsComponents();
    float radius_ = 0.5f;
};

// Upright along the local y axis; height includes both caps.
class CapsuleCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float value);
    float height() const { return height_; }
    void height(float value);
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 shapeSize() const override { return {radius_, height_, 0.0f}; }

private:
    friend void RegisterPhysicsComponents();
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

// An upright hexagonal prism, the shape of a level tile: circumradius `radius` in the
// x-z plane (corners on the x axis, flat sides facing +z and -z), from local y 0 up to
// `height` (plus center). Its faces are exact; only its edges are slightly rounded.
class HexPrismCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float value);
    float height() const { return height_; }
    void height(float value);
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 shapeSize() const override { return {radius_, height_, 0.0f}; }

private:
    friend void RegisterPhysicsComponents();
    float radius_ = 1.0f;
    float height_ = 1.0f;
};

// ---------------------------------------------------------------------------------------

class Rigidbody final : public scene::Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void mass(float value);  // at least 0.0001
    bool useGravity() const { return useGravity_; }
    void useGravity(bool value);
    // Moved only by its transform; pushes dynamic bodies but is not pushed.
    bool isKinematic() const { return isKinematic_; }
    void isKinematic(bool value);
    float drag() const { return drag_; }
    void drag(float value);
    float angularDrag() const { return angularDrag_; }
    void angularDrag(float value);

    glm::vec3 velocity() const;
    void velocity(const glm::vec3& value);  // wakes the body
    glm::vec3 angularVelocity() const;      // radians per second
    void angularVelocity(const glm::vec3& value);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

    int constraints() const { return constraints_; }
    void constraints(int value);
    // Kept for the game's use; the shapes are built along their principal axes, so the
    // rotation has no effect on the simulation.
    const glm::quat& inertiaTensorRotation() const { return inertiaTensorRotation_; }
    void inertiaTensorRotation(const glm::quat& value) { inertiaTensorRotation_ = value; }

    // A sleeping body does not move until something touches it, a force or a velocity
    // wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    glm::vec3 position() const;
    glm::quat rotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend void RegisterPhysicsComponents();
    void ApplySettings();

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    int constraints_ = RigidbodyConstraints::None;
    glm::quat inertiaTensorRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // Velocity set while the body is not in a world (kept for when it is).
    glm::vec3 pendingVelocity_{0.0f};
    glm::vec3 pendingAngularVelocity_{0.0f};
    bool sleepPending_ = false;
    std::unique_ptr<btRigidBody> body_;
    PhysicsWorld* world_ = nullptr;
};

// ---------------------------------------------------------------------------------------

class Physics {
public:
    static glm::vec3 gravity();
    static void gravity(const glm::vec3& value);  // every world, now and later
    static bool queriesHitTriggers();
    static void queriesHitTriggers(bool value);
    // Queries bring moved objects up to date first (the default). Code that asks many
    // queries while nothing moves may switch that off around them, after one explicit
    // SyncTransforms; new colliders are placed when they are enabled either way, and the
    // physics step always syncs.
    static bool autoSyncTransforms();
    static void autoSyncTransforms(bool value);
    static void SyncTransforms(scene::Scene& scene);

    // The layer collision matrix (every world, now and later; symmetric). Objects on two
    // ignored layers get no contact response and no contact or trigger events; pairs
    // touching when their layers become ignored end (Exit) in the next step. Queries are
    // not affected: they take a layer mask.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // The closest hit along the ray within maxDistance (direction need not be normalised;
    // a zero direction hits nothing). A ray that starts inside a collider does not hit it.
    static bool Raycast(scene::Scene& scene, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance, int layerMask = LayerMask::Everything,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider that the sphere touches or contains.
    static std::vector<Collider*> OverlapSphere(scene::Scene& scene, const glm::vec3& center, float radius,
                                                int layerMask = LayerMask::Everything,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same in Scene::active() (nothing when there is none).
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                        int layerMask = LayerMask::Everything,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                int layerMask = LayerMask::Everything,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and HexPrismCollider
// with the component registry (safe to call more than once).
void RegisterPhysicsComponents();

// For tools and tests: the number of collision objects in the scene's world (0 without one).
int CollisionObjectCount(const scene::Scene& scene);
// For benchmarks: blocks the physics engine has taken from the heap so far (its freed small
// blocks are reused, so this stays still in a steady simulation).
std::uint64_t PhysicsHeapAllocations();

}  // namespace platform::physics
