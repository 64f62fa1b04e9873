#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <typeinfo>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/physics/contact_solver.h"
#include "platform/physics/hex_prism_shape.h"
#include "platform/scene/registry.h"

namespace platform::physics {

using scene::GameObject;
using scene::Ref;
using scene::Scene;

namespace {

constexpr int kColliderObject = 1;  // user index of a standalone collider object
constexpr int kBodyObject = 2;      // user index of a rigid body
constexpr int kGroupDynamic = 1;
constexpr int kGroupStatic = 2;
// Points closer than this count as touching (Bullet keeps points a little apart too).
constexpr float kTouchDistance = 0.01f;
// Zero scale would make degenerate shapes; hidden objects keep a tiny one instead.
constexpr float kMinScale = 1e-4f;
// Room for the points of a step, gathered in one list: this many per two pair slots.
constexpr std::size_t kPairPoints = 8;
// Pair slots kept per moving body (its tiles, triggers and neighbours), made before play so
// that a step meeting more pairs than ever before rarely has to grow the lists.
constexpr std::size_t kPairsPerBody = 8;
// Contact manifolds the dispatcher keeps in its pool before it takes more from the heap.
constexpr int kManifoldPool = 1024;
constexpr int kSolverIterations = 5;
constexpr float kBoxPrediction = 2.0f;

glm::vec3 gGravity{0.0f, -9.81f, 0.0f};
bool gQueriesHitTriggers = true;
bool gAutoSyncTransforms = true;
std::uint64_t gNextOrder = 1;
// The layer collision matrix: bit b of entry a set when layers a and b never touch.
std::uint32_t gIgnoredLayers[32] = {};
// Goes up with every change of the matrix (for the layer checks kept in pairs).
std::uint64_t gIgnoredLayerChanges = 0;

bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

// Bullet takes and gives back small blocks whenever bodies start or stop touching something
// (pair algorithms and their arrays, tree nodes). Freed blocks are kept by size for reuse,
// so a steady step takes nothing from the heap. Installed before any Bullet object exists
// (at static initialisation) and never removed: every block goes back through it.
class BlockCache {
public:
    static BlockCache& instance() {
        static BlockCache* cache = new BlockCache();  // lives to the end: blocks outlive statics
        return *cache;
    }
    static void* Allocate(std::size_t size) { return instance().allocate(size); }
    static void Free(void* p) { instance().free(p); }
    std::uint64_t heapAllocations() const { return heapAllocations_; }

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 64;  // blocks up to 1008 bytes are kept
    struct alignas(16) Header {
        std::size_t sizeClass;
    };

    void* allocate(std::size_t size) {
        const std::size_t cls = std::max<std::size_t>(1, (size + kGranule - 1) / kGranule);
        std::lock_guard<std::mutex> lock(mutex_);
        if (cls < kClasses && free_[cls]) {
            void* block = free_[cls];
            free_[cls] = *static_cast<void**>(block);
            return block;
        }
        ++heapAllocations_;
        auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + (cls < kClasses ? cls * kGranule : size)));
        if (!h) return nullptr;
        h->sizeClass = cls < kClasses ? cls : kClasses;
        return h + 1;
    }
    void free(void* p) {
        if (!p) return;
        Header* h = static_cast<Header*>(p) - 1;
        if (h->sizeClass >= kClasses) {
            std::free(h);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        *static_cast<void**>(p) = free_[h->sizeClass];
        free_[h->sizeClass] = p;
    }

    std::mutex mutex_;
    void* free_[kClasses] = {};
    std::uint64_t heapAllocations_ = 0;
};
const bool gBlockCacheInstalled = [] {
    btAlignedAllocSetCustom(&BlockCache::Allocate, &BlockCache::Free);
    return true;
}();

// The layer of the game object a Bullet object stands for (-1 when unknown).
int LayerOf(const btCollisionObject* o);
// Built into the dispatcher's walk of the pairs (the call and its saved registers cost as much
// as many pairs' tests), and kept as Bullet's near callback too.
[[gnu::always_inline]] inline void FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                                        const btDispatcherInfo& info);

// Whether the boxes the pair's objects really have (the contact threshold included) have
// parted, though the grown boxes of the broad phase's tree still overlap.
bool Parted(const btBroadphasePair& pair) {
    return !detail::BoxesOverlap(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax, pair.m_pProxy1->m_aabbMin,
                                 pair.m_pProxy1->m_aabbMax);
}
bool EitherStatic(const btBroadphasePair& pair) {
    // A proxy of the static group is a standalone static collider; its group sits beside the
    // box just read, where the object's flags are another load away.
    if (pair.m_pProxy0->m_collisionFilterGroup == kGroupStatic ||
        pair.m_pProxy1->m_collisionFilterGroup == kGroupStatic)
        return true;
    return static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->isStaticObject() ||
           static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->isStaticObject();
}

// A pair whose two sides rest just as they did in the last step (a static collider, a
// sleeping body) would find the points it already has: it keeps them without a test.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        step_ = (step_ + 1) & kStepMask;
        // Both counts only grow: their sum changes with either. Never 0, which a new pair holds.
        layerRules_ = scene::GameObject::layerChanges() + gIgnoredLayerChanges + 1;
        // Bullet's walk of the pairs in the order the pair cache keeps them, without its
        // callback object between the walk and the near callback (which never asks for a pair
        // to be removed).
        if (getNearCallback() == &FilteredNearCallback && !info.m_deterministicOverlappingPairs &&
            typeid(*pairs) == typeid(btHashedOverlappingPairCache)) {
            btBroadphasePairArray& all = pairs->getOverlappingPairArray();
            const int count = all.size();
            for (int i = 0; i < count; ++i) {
                // The proxies are scattered: their boxes are fetched a few pairs ahead.
                if (i + kPrefetchAhead < count) {
                    const btBroadphasePair& ahead = all[i + kPrefetchAhead];
                    __builtin_prefetch(&ahead.m_pProxy0->m_aabbMin);
                    __builtin_prefetch(&ahead.m_pProxy1->m_aabbMin);
                }
                // Most pairs are a tile beside a body, apart: the callback would do nothing
                // for them (whatever their layers).
                btBroadphasePair& pair = all[i];
                if (!pair.m_algorithm && Parted(pair) && EitherStatic(pair)) continue;
                FilteredNearCallback(pair, *this, info);
            }
            return;
        }
        btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    }

    // Whether the pair's layers never touch. Finding the layers chases four pointers a side,
    // so the answer is kept in the pair's spare word (Bullet's pair cache zeroes it for a new
    // pair and never reads it) beside the layer rules it was found under.
    bool IgnoredLayers(btBroadphasePair& pair, const btCollisionObject* o0, const btCollisionObject* o1) const {
        const auto kept = reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1);
        if (kept >> 1 == layerRules_) return kept & 1u;
        const int a = LayerOf(o0);
        const int b = LayerOf(o1);
        const bool ignored = ValidLayer(a) && ValidLayer(b) && (gIgnoredLayers[a] >> b & 1u);
        pair.m_internalInfo1 = reinterpret_cast<void*>(layerRules_ << 1 | (ignored ? 1u : 0u));
        return ignored;
    }

    // Whether the object rests and has neither moved nor changed since the last step. Bullet
    // counts every change of pose, shape or velocity in the object's update revision; a
    // resting object keeps the step and the revision it was last seen at in its second and
    // third user index. An object that was not seen resting in the last step (it moved, or
    // was in no pair) is tested once more.
    bool Unmoved(btCollisionObject* o) const {
        const int kind =
            o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kind != btCollisionObject::CF_STATIC_OBJECT && o->getActivationState() != ISLAND_SLEEPING) return false;
        const auto seen = static_cast<unsigned>(o->getUserIndex3());
        if (seen >> 1 == step_) return seen & 1u;
        const bool unmoved =
            seen >> 1 == ((step_ - 1) & kStepMask) && o->getUserIndex2() == o->getUpdateRevisionInternal();
        o->setUserIndex2(o->getUpdateRevisionInternal());
        o->setUserIndex3(static_cast<int>(step_ << 1 | (unmoved ? 1u : 0u)));
        return unmoved;
    }

private:
    static constexpr int kPrefetchAhead = 4;
    static constexpr unsigned kStepMask = 0x3fffffff;
    unsigned step_ = 0;
    std::uintptr_t layerRules_ = 1;
};

// Drops the pair's algorithm with its manifolds: the pair's contacts end in this step.
void FreeAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
    if (!pair.m_algorithm) return;
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
}

bool HasPoints(btCollisionAlgorithm& algorithm) {
    static btManifoldArray manifolds;  // kept: it only grows to the most a pair ever had
    manifolds.resize(0);
    algorithm.getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0) return true;
    return false;
}

// Pairs on ignored layers never reach the narrow phase; an algorithm left from before the
// layers were ignored is dropped with its manifold, so its contacts end in this step.
inline void FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const auto& d = static_cast<const Dispatcher&>(dispatcher);
    if (d.IgnoredLayers(pair, o0, o1)) {
        FreeAlgorithm(pair, dispatcher);
        return;
    }
    // A side left unseen here counts as changed in the next step: the pair is tested once more.
    if (pair.m_algorithm && d.Unmoved(o0) && d.Unmoved(o1)) return;
    // The broad phase keeps a pair while the grown boxes of its tree overlap. When the boxes
    // the objects really have (the contact threshold included) have parted, a static collider
    // touches nothing: a body's compound test would drop its points here too. Pairs of bodies
    // keep their algorithms (and the blocks those hold) while the grown boxes overlap, and are
    // left alone once the test has dropped their points.
    if (Parted(pair)) {
        if (EitherStatic(pair)) {
            FreeAlgorithm(pair, dispatcher);
            return;
        }
        if (pair.m_algorithm && !HasPoints(*pair.m_algorithm)) return;
    }
    // Bullet's dispatch for a pair that has its algorithm, up to its call of the algorithm
    // (needsCollision as btCollisionDispatcher has it; the dispatcher keeps it).
    if (pair.m_algorithm && info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
        if (!o0->isActive() && !o1->isActive()) return;
        if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return;
        if (detail::ProcessHexPrismPair(pair)) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's vectors as four lanes: each lane worked out as Bullet's scalar code does it.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = std::int32_t __attribute__((vector_size(16)));
Lanes Load(const btVector3& v) {
    Lanes l;
    std::memcpy(&l, v.m_floats, sizeof l);
    return l;
}
btVector3 Store(const Lanes& l) {
    btVector3 v;
    std::memcpy(v.m_floats, &l, sizeof l);
    return v;
}
// The lanes with the fourth cleared, as Bullet's vectors keep it.
Lanes Xyz(const Lanes& l) { return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(l) & LaneBits{-1, -1, -1, 0}); }
// Whether no bit is set in any lane.
bool NoBits(const LaneBits& bits) {
    std::uint64_t halves[2];
    std::memcpy(halves, &bits, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}
LaneBits Differ(const btVector3& a, const btVector3& b) {
    return reinterpret_cast<LaneBits>(Load(a)) ^ reinterpret_cast<LaneBits>(Load(b));
}
// Bit for bit the same in all four lanes of every row (what SameBits tells, in a few
// instructions instead of a call).
bool SameLanes(const btVector3& a, const btVector3& b) { return NoBits(Differ(a, b)); }
bool SameLanes(const btMatrix3x3& a, const btMatrix3x3& b) {
    return NoBits(Differ(a[0], b[0]) | Differ(a[1], b[1]) | Differ(a[2], b[2]));
}

// Bit for bit what btVector3(0, 0, 0) holds.
bool IsZero(const btVector3& v) { return NoBits(reinterpret_cast<LaneBits>(Load(v))); }

// A body's compound: the step's box pass works its box out here, as btCompoundShape::getAabb
// does, instead of a virtual call per body and pose.
class BodyShape final : public btCompoundShape {
public:
    // The local box's centre and half size with the margin, as getAabb starts.
    void Local(btVector3& center, btVector3& halfExtents) const {
        halfExtents = btScalar(0.5) * (m_localAabbMax - m_localAabbMin);
        center = btScalar(0.5) * (m_localAabbMax + m_localAabbMin);
        if (!m_children.size()) {
            halfExtents.setValue(0, 0, 0);
            center.setValue(0, 0, 0);
        }
        halfExtents += btVector3(m_collisionMargin, m_collisionMargin, m_collisionMargin);
    }
};

// Standalone static colliders (tiles) only move in the transform sync, which updates their
// boxes itself: the step's box pass skips them.
class World final : public btDiscreteDynamicsWorld {
public:
    World(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
          btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), tree_(*broadphase) {
        // The island pass's lists hold at most every manifold of the pool: sized once, a
        // step with more manifolds than any before takes nothing from the heap.
        islandManifolds_.reserve(kManifoldPool);
        sortedManifolds_.reserve(kManifoldPool);
        batchManifolds_.reserve(kManifoldPool);
    }
    void updateAabbs() override {
        if (moversStale_) FindMovers();
        for (std::size_t i = 0; i < movers_.size(); ++i) {
            btCollisionObject* o = movers_[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (o->getUserIndex() == kBodyObject) UpdateBodyBox(*o, turned_[i]);
            else updateSingleAabb(o);
        }
    }
    // A body's local box turned by its basis, kept while the basis and the shape stay (a
    // new shape comes with a new list of movers, which starts the kept boxes afresh).
    struct KeptTurn {
        const btCollisionShape* shape = nullptr;
        btMatrix3x3 basis = btMatrix3x3::getIdentity();
        detail::TurnedBox box{btMatrix3x3::getIdentity(), btVector3(0, 0, 0), btVector3(0, 0, 0)};
    };
    // Bullet's updateSingleAabb for a body, with the compound's box worked out in place.
    void UpdateBodyBox(btCollisionObject& o, KeptTurn& kept) {
        const btTransform& now = o.getWorldTransform();
        if (kept.shape != o.getCollisionShape() || !SameLanes(kept.basis, now.getBasis())) {
            btVector3 center, halfExtents;
            static_cast<const BodyShape*>(o.getCollisionShape())->Local(center, halfExtents);
            kept.shape = o.getCollisionShape();
            kept.basis = now.getBasis();
            kept.box = detail::TurnedBox(now.getBasis(), center, halfExtents);
        }
        // Four lanes at a time: each lane is worked out as Bullet's scalar code does it, bit for
        // bit; the fourth is cleared, as Bullet's vectors keep it.
        const float gap = gContactBreakingThreshold;
        const Lanes threshold{gap, gap, gap, 0.0f};
        const Lanes offset = Load(kept.box.offset), extent = Load(kept.box.extent);
        const Lanes center = offset + Load(now.getOrigin());
        Lanes min = (center - extent) - threshold;
        Lanes max = (center + extent) + threshold;
        if (getDispatchInfo().m_useContinuous && !o.isStaticOrKinematicObject()) {
            const btTransform& next = o.getInterpolationWorldTransform();
            Lanes min2, max2;
            if (SameLanes(next.getBasis(), now.getBasis())) {
                const Lanes center2 = offset + Load(next.getOrigin());
                min2 = (center2 - extent) - threshold;
                max2 = (center2 + extent) + threshold;
            } else {
                btVector3 lo, hi;
                TurnedAt(o, next, lo, hi);
                min2 = Load(lo) - threshold;
                max2 = Load(hi) + threshold;
            }
            // btVector3::setMin and setMax: a lane takes the other's value only when it is
            // smaller (or larger), so equal zeros and NaNs keep this box's.
            min = min2 < min ? min2 : min;
            max = max < max2 ? max2 : max;
        }
        min = Xyz(min);
        max = Xyz(max);
        const Lanes size = max - min;
        if (o.isStaticObject() || size[0] * size[0] + size[1] * size[1] + size[2] * size[2] < btScalar(1e12))
            SetBox(*static_cast<btDbvtProxy*>(o.getBroadphaseHandle()), min, max);
        else o.setActivationState(DISABLE_SIMULATION);  // something went wrong, as Bullet does
    }
    static void TurnedAt(const btCollisionObject& o, const btTransform& pose, btVector3& min, btVector3& max) {
        btVector3 center, halfExtents;
        static_cast<const BodyShape*>(o.getCollisionShape())->Local(center, halfExtents);
        detail::TurnedBox(pose.getBasis(), center, halfExtents).At(pose.getOrigin(), min, max);
    }
    // btDbvtBroadphase::setAabb. A box still inside the fat leaf of the dynamic tree leaves
    // the tree as it is and meets nothing new: only the proxy's box and stage change, done
    // here; everything else goes to Bullet.
    void SetBox(btDbvtProxy& proxy, const Lanes& min, const Lanes& max) {
        const btDbvtVolume& leaf = proxy.leaf->volume;
        const Lanes leafMin = Load(leaf.Mins()), leafMax = Load(leaf.Maxs());
        // Intersect and Contain of the leaf and the box, in x, y and z.
        const LaneBits inside = (leafMin <= max) & (leafMax >= min) & (leafMin <= min) & (leafMax >= max);
        if (proxy.stage == btDbvtBroadphase::STAGECOUNT || !inside[0] || !inside[1] || !inside[2]) {
            tree_.setAabb(&proxy, Store(min), Store(max), m_dispatcher1);
            return;
        }
        ++tree_.m_updates_call;
        btDbvtProxy*& from = tree_.m_stageRoots[proxy.stage];
        if (proxy.links[0]) proxy.links[0]->links[1] = proxy.links[1];
        else from = proxy.links[1];
        if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
        proxy.m_aabbMin = Store(min);
        proxy.m_aabbMax = Store(max);
        proxy.stage = tree_.m_stageCurrent;
        btDbvtProxy*& to = tree_.m_stageRoots[tree_.m_stageCurrent];
        proxy.links[0] = nullptr;
        proxy.links[1] = to;
        if (to) to->links[0] = &proxy;
        to = &proxy;
    }

    // Every object coming or going changes the list of those the box pass looks at.
    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        moversStale_ = true;
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    }
    void removeCollisionObject(btCollisionObject* o) override {
        moversStale_ = true;
        btDiscreteDynamicsWorld::removeCollisionObject(o);
    }
    void addRigidBody(btRigidBody* body) override {
        moversStale_ = true;
        btDiscreteDynamicsWorld::addRigidBody(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        moversStale_ = true;
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    }
    void removeRigidBody(btRigidBody* body) override {
        moversStale_ = true;
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }
    // The objects that are not standalone static colliders, in the world's order (a
    // standalone object's flags are set before it comes into the world).
    void FindMovers() {
        movers_.clear();
        moverSlots_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->getUserIndex() != kColliderObject ||
                (o->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) {
                movers_.push_back(o);
                moverSlots_.push_back(i);
            } else {
                // What Bullet's island pass gives a static object in every step.
                o->setIslandTag(-1);
                o->setCompanionId(-2);
                o->setHitFraction(1.0f);
            }
        }
        turned_.assign(movers_.size(), KeptTurn{});
        // Bodies may now stand elsewhere in Bullet's list: their inertia is worked out anew.
        inertia_.assign(static_cast<std::size_t>(m_nonStaticRigidBodies.size()), Inertia{});
        moversStale_ = false;
    }

    // Bullet's island pass without joints and predictive contacts, looking at the objects
    // that can move only (static ones never join an island and keep what it gives them).
    bool OwnIslands() {
        return m_constraints.size() == 0 && m_predictiveManifolds.size() == 0 && m_islandManager->getSplitIslands();
    }
    void calculateSimulationIslands() override {
        if (moversStale_) FindMovers();
        if (!OwnIslands()) {
            btDiscreteDynamicsWorld::calculateSimulationIslands();
            return;
        }
        int count = 0;
        for (btCollisionObject* o : movers_) {
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(count++);
            o->setCompanionId(-1);
            o->setHitFraction(1.0f);
        }
        m_islandManager->initUnionFind(count);
        btUnionFind& islands = m_islandManager->getUnionFind();
        // Bullet's findUnions: touching boxes join islands. A static collider's proxy (its own
        // group) never does, which its proxy tells without a look at the object.
        btOverlappingPairCache* pairs = getPairCache();
        const int numPairs = pairs->getNumOverlappingPairs();
        const btBroadphasePair* pair = numPairs ? pairs->getOverlappingPairArrayPtr() : nullptr;
        for (int i = 0; i < numPairs; ++i, ++pair) {
            if (pair->m_pProxy0->m_collisionFilterGroup == kGroupStatic ||
                pair->m_pProxy1->m_collisionFilterGroup == kGroupStatic)
                continue;
            const auto* a = static_cast<const btCollisionObject*>(pair->m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair->m_pProxy1->m_clientObject);
            if (a && a->mergesSimulationIslands() && b && b->mergesSimulationIslands())
                islands.unite(a->getIslandTag(), b->getIslandTag());
        }
        count = 0;
        for (std::size_t i = 0; i < movers_.size(); ++i) {
            btCollisionObject* o = movers_[i];
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(islands.find(count));
                islands.getElement(count).m_sz = moverSlots_[i];  // the object's place in the world
                o->setCompanionId(-1);
                ++count;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }
    // Bullet's islands (buildAndProcessIslands), handed to the solver as its island callback
    // does: in batches of m_minimumSolverBatchSize, without looking for joints there are none
    // of, and with each manifold's island worked out once for the sort.
    void solveConstraints(btContactSolverInfo& info) override {
        if (!OwnIslands()) {
            btDiscreteDynamicsWorld::solveConstraints(info);
            return;
        }
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), m_dispatcher1->getNumManifolds());
        BuildIslands();
        SolveIslands(info);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }
    struct IslandManifold {
        int island;
        btPersistentManifold* manifold;
    };
    // btCollisionDispatcher::needsResponse (the world's dispatcher keeps Bullet's), in place.
    static bool NeedsResponse(const btCollisionObject& a, const btCollisionObject& b) {
        return a.hasContactResponse() && b.hasContactResponse() &&
               (!a.isStaticOrKinematicObject() || !b.isStaticOrKinematicObject());
    }
    static int IslandOf(const btCollisionObject* a, const btCollisionObject* b) {
        return a->getIslandTag() >= 0 ? a->getIslandTag() : b->getIslandTag();
    }
    // An island sleeps when none of its bodies is awake; one awake body wakes the rest.
    void BuildIslands() {
        btUnionFind& islands = m_islandManager->getUnionFind();
        const int n = islands.getNumElements();
        // btUnionFind::sortIslands (m_sz keeps the object's place, as the island pass set it),
        // with a counting pass: the order of an island's bodies changes nothing in the solve.
        for (int i = 0; i < n; ++i) islands.getElement(i).m_id = islands.find(i);
        if (!CountingSort(
                n, n, [&islands](int i) -> btElement& { return islands.getElement(i); },
                [](const btElement& e) { return e.m_id; }, sortedIslands_))
            islands.sortIslands();
        for (int start = 0, end = 0; start < n; start = end) {
            const int id = islands.getElement(start).m_id;
            for (end = start + 1; end < n && islands.getElement(end).m_id == id; ++end) {}
            if (end == start + 1) {
                // A body alone (most are): asleep unless it is awake, as the loops below find.
                btCollisionObject* o = m_collisionObjects[islands.getElement(start).m_sz];
                const int state = o->getActivationState();
                if (o->getIslandTag() == id && state != ACTIVE_TAG && state != DISABLE_DEACTIVATION)
                    o->setActivationState(ISLAND_SLEEPING);
                continue;
            }
            bool allSleeping = true;
            for (int k = start; k < end; ++k) {
                const btCollisionObject* o = m_collisionObjects[islands.getElement(k).m_sz];
                const int state = o->getActivationState();
                if (o->getIslandTag() == id && (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION))
                    allSleeping = false;
            }
            for (int k = start; k < end; ++k) {
                btCollisionObject* o = m_collisionObjects[islands.getElement(k).m_sz];
                if (o->getIslandTag() != id) continue;
                if (allSleeping) {
                    o->setActivationState(ISLAND_SLEEPING);
                } else if (o->getActivationState() == ISLAND_SLEEPING) {
                    o->setActivationState(WANTS_DEACTIVATION);
                    o->setDeactivationTime(0.0f);
                }
            }
        }
        islandManifolds_.resize(0);
        const int m = m_dispatcher1->getNumManifolds();
        for (int i = 0; i < m; ++i) {
            btPersistentManifold* manifold = m_dispatcher1->getManifoldByIndexInternal(i);
            if (getDispatchInfo().m_deterministicOverlappingPairs && manifold->getNumContacts() == 0) continue;
            auto* a = const_cast<btCollisionObject*>(manifold->getBody0());
            auto* b = const_cast<btCollisionObject*>(manifold->getBody1());
            if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING) continue;
            // Kinematic objects join no island but wake what they touch.
            if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse())
                b->activate();
            if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse())
                a->activate();
            if (NeedsResponse(*a, *b)) islandManifolds_.push_back({IslandOf(a, b), manifold});
        }
    }
    // The manifolds by island, each island's in the order the step found them. Bullet's
    // quicksort leaves them in an order of its own, and mispredicts most of its branches on
    // keys that come in no order.
    void SortByIsland(int numIslands) {
        const int m = islandManifolds_.size();
        if (!CountingSort(
                m, numIslands, [this](int i) -> IslandManifold& { return islandManifolds_[i]; },
                [](const IslandManifold& x) { return x.island; }, sortedManifolds_))
            islandManifolds_.quickSort(
                [](const IslandManifold& x, const IslandManifold& y) { return x.island < y.island; });
    }
    // Sorts items 0..n-1 (at(i) is one) by key(item) in [0, numKeys), keeping the order of
    // those with the same key; false (nothing moved) when a key is out of that range.
    template <class T, class At, class Key>
    bool CountingSort(int n, int numKeys, At at, Key key, btAlignedObjectArray<T>& scratch) {
        // Bodies apart are islands of their own, which come in order: nothing to move.
        int sorted = 1;
        while (sorted < n && key(at(sorted - 1)) <= key(at(sorted))) ++sorted;
        if (sorted >= n) return n == 0 || (key(at(0)) >= 0 && key(at(n - 1)) < numKeys);
        keyStarts_.assign(static_cast<std::size_t>(numKeys) + 1, 0);
        for (int i = 0; i < n; ++i) {
            const int k = key(at(i));
            if (k < 0 || k >= numKeys) return false;
            ++keyStarts_[static_cast<std::size_t>(k) + 1];
        }
        for (std::size_t k = 1; k < keyStarts_.size(); ++k) keyStarts_[k] += keyStarts_[k - 1];
        scratch.resize(n);
        for (int i = 0; i < n; ++i) scratch[keyStarts_[static_cast<std::size_t>(key(at(i)))]++] = at(i);
        for (int i = 0; i < n; ++i) at(i) = scratch[i];
        return true;
    }
    // Islands in the union-find's order, each with its run of the manifolds.
    void SolveIslands(btContactSolverInfo& info) {
        btUnionFind& islands = m_islandManager->getUnionFind();
        const int n = islands.getNumElements();
        const int numManifolds = islandManifolds_.size();
        SortByIsland(n);
        int startManifold = 0;
        for (int start = 0, end = 0; start < n; start = end) {
            const int id = islands.getElement(start).m_id;
            bool sleeping = true;
            const int bodiesBefore = batchBodies_.size();
            for (end = start; end < n && islands.getElement(end).m_id == id; ++end) {
                btCollisionObject* o = m_collisionObjects[islands.getElement(end).m_sz];
                batchBodies_.push_back(o);
                if (o->isActive()) sleeping = false;
            }
            int endManifold = startManifold;
            while (endManifold < numManifolds && islandManifolds_[endManifold].island == id) ++endManifold;
            if (sleeping) {
                batchBodies_.resize(bodiesBefore);
            } else {
                for (int i = startManifold; i < endManifold; ++i)
                    batchManifolds_.push_back(islandManifolds_[i].manifold);
                if (info.m_minimumSolverBatchSize <= 1 || batchManifolds_.size() > info.m_minimumSolverBatchSize)
                    SolveBatch(info);
            }
            startManifold = endManifold;
        }
        SolveBatch(info);
    }
    void Solve(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
               btContactSolverInfo& info) {
        m_constraintSolver->solveGroup(bodies, numBodies, manifolds, numManifolds, nullptr, 0, info, m_debugDrawer,
                                       m_dispatcher1);
    }
    void SolveBatch(btContactSolverInfo& info) {
        Solve(batchBodies_.size() ? &batchBodies_[0] : nullptr, batchBodies_.size(),
              batchManifolds_.size() ? &batchManifolds_[0] : nullptr, batchManifolds_.size(), info);
        batchBodies_.resize(0);
        batchManifolds_.resize(0);
    }

    // Sleeping bodies stand still: Bullet would damp and predict their motion too. Without
    // drag and turning, damping (bodies never get Bullet's additional one) would multiply
    // the velocities by exactly one and zero.
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            if (body->getLinearDamping() != 0 || !IsZero(body->getAngularVelocity())) body->applyDamping(timeStep);
            Predict(*body, timeStep, body->getInterpolationWorldTransform());
        }
    }
    // Bullet's pass for bodies that never move continuously (see createPredictiveContacts).
    void integrateTransforms(btScalar timeStep) override {
        if (!m_applySpeculativeContactRestitution && !continuous_) {
            if (moversStale_) FindMovers();
            btTransform predicted;
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
                btRigidBody* body = m_nonStaticRigidBodies[i];
                body->setHitFraction(1.0f);
                if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
                Predict(*body, timeStep, predicted);
                Proceed(*body, predicted, inertia_[static_cast<std::size_t>(i)]);
            }
            return;
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }
    // What a body's world inertia was last worked out from here, and what came of it.
    struct Inertia {
        bool valid = false;
        btMatrix3x3 basis = btMatrix3x3::getIdentity();
        btMatrix3x3 tensor = btMatrix3x3::getIdentity();
        btVector3 local{0, 0, 0};
    };
    // btRigidBody::proceedToTransform for a body that is not kinematic, in place. Bullet's
    // own counts no change of the object (see Dispatcher::Unmoved), so neither does this.
    // The world inertia follows from the basis and the local inertia: while both and the
    // inertia itself are as the last pass left them, working it out again changes nothing.
    static void Proceed(btRigidBody& body, const btTransform& to, Inertia& last) {
        body.getInterpolationWorldTransform() = to;
        const_cast<btVector3&>(body.getInterpolationLinearVelocity()) = body.getLinearVelocity();
        const_cast<btVector3&>(body.getInterpolationAngularVelocity()) = body.getAngularVelocity();
        body.getWorldTransform() = to;
        const btMatrix3x3& basis = to.getBasis();
        auto& tensor = const_cast<btMatrix3x3&>(body.getInvInertiaTensorWorld());
        const btVector3& local = body.getInvInertiaDiagLocal();
        if (last.valid && SameLanes(last.basis, basis) && SameLanes(last.local, local) &&
            SameLanes(last.tensor, tensor))
            return;
        tensor = basis.scaled(local) * basis.transpose();
        last.valid = true;
        last.basis = basis;
        last.tensor = tensor;
        last.local = local;
    }
    // A body that does not turn keeps its basis as it is; Bullet would take it through a
    // quaternion and back, which may move its last bits.
    static void Predict(btRigidBody& body, btScalar timeStep, btTransform& out) {
        if (!IsZero(body.getAngularVelocity())) {
            body.predictIntegratedTransform(timeStep, out);
            return;
        }
        const btTransform& now = body.getWorldTransform();
        out.setBasis(now.getBasis());
        out.setOrigin(now.getOrigin() + body.getLinearVelocity() * timeStep);
    }
    bool Continuous() const {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) return true;
        return false;
    }
    // Bullet looks at every object for kinematic bodies; only the movers can be one.
    void saveKinematicState(btScalar timeStep) override {
        if (moversStale_) FindMovers();
        for (btCollisionObject* o : movers_) {
            btRigidBody* body = btRigidBody::upcast(o);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }
    // Only a body with a motion state has anything to synchronise (the game's have none):
    // Bullet calls out for every awake body to find that out.
    void synchronizeMotionStates() override {
        if (m_synchronizeAllMotionStates) {
            btDiscreteDynamicsWorld::synchronizeMotionStates();
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive() && body->getMotionState()) synchronizeSingleMotionState(body);
        }
    }
    // Bullet's pass, except that a sleeping body already at rest is not stopped again: that
    // would count as a change (see Dispatcher::Unmoved) in every step.
    void updateActivationState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            body->updateDeactivation(timeStep);
            if (!body->wantsSleeping()) {
                if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
            } else if (body->isStaticOrKinematicObject()) {
                body->setActivationState(ISLAND_SLEEPING);
            } else {
                if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    if (!IsZero(body->getAngularVelocity())) body->setAngularVelocity(btVector3(0, 0, 0));
                    if (!IsZero(body->getLinearVelocity())) body->setLinearVelocity(btVector3(0, 0, 0));
                }
            }
        }
    }
    // Bodies never move continuously (no motion threshold is set), so the predictive pass
    // only resets their hit fractions; Bullet would integrate every body once more for it.
    void createPredictiveContacts(btScalar timeStep) override {
        continuous_ = Continuous();  // for this step's integration, which comes after
        if (continuous_) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
    }

private:
    btDbvtBroadphase& tree_;
    std::vector<btCollisionObject*> movers_;
    std::vector<int> moverSlots_;   // of movers_[i] in the world's list
    std::vector<KeptTurn> turned_;  // of movers_[i]
    bool moversStale_ = true;
    std::vector<Inertia> inertia_;  // of m_nonStaticRigidBodies[i]
    bool continuous_ = true;        // whether a body moves continuously in this step
    btAlignedObjectArray<IslandManifold> islandManifolds_;
    btAlignedObjectArray<IslandManifold> sortedManifolds_;
    btAlignedObjectArray<btElement> sortedIslands_;
    std::vector<int> keyStarts_;  // of each key's run in a counting sort
    btAlignedObjectArray<btCollisionObject*> batchBodies_;
    btAlignedObjectArray<btPersistentManifold*> batchManifolds_;
};

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform Pose(const glm::vec3& p, const glm::quat& r) { return btTransform(ToBt(r), ToBt(p)); }

glm::vec3 SafeScale(const glm::vec3& s) {
    return {std::max(std::abs(s.x), kMinScale), std::max(std::abs(s.y), kMinScale), std::max(std::abs(s.z), kMinScale)};
}
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Listeners of one delivery beyond the few kept on the stack (deliveries nest when a
// callback steps another scene, so each takes its part from the end).
std::vector<scene::Component*>& OverflowTargets() {
    static std::vector<scene::Component*> targets;
    return targets;
}

// Calls every awake component of the object (while it stays active and `alive()` says it
// is still there, which the caller has just made sure of) that may take the callback. The
// targets are taken first, so that a callback adding or removing components does not
// disturb the walk. Components are freed only at the end of a frame or with their object
// (a scene cleared by a callback), which `alive` tells.
template <class Alive, class Call>
void Deliver(GameObject* object, scene::Component::Contact callback, Alive&& alive, Call&& call) {
    if (!object) return;
    // Component 0 is the object's Transform, which has no contact callbacks.
    const auto& components = object->components();
    // Most objects have a listener or two: they fit on the stack; more go to a shared list.
    constexpr std::size_t kLocal = 8;
    scene::Component* local[kLocal];
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 1; i < components.size(); ++i) {
        scene::Component* c = components[i].get();
        if (c->ignoresContact(callback)) continue;
        if (count < kLocal) {
            local[count] = c;
        } else {
            if (count == kLocal) first = OverflowTargets().size();
            OverflowTargets().push_back(c);
        }
        ++count;
    }
    if (count == 0 || !object->activeInHierarchy()) {
        if (count > kLocal) OverflowTargets().resize(first);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Nothing ran since the checks above before the first call.
        if (i > 0 && (!alive() || !object->activeInHierarchy())) break;
        scene::Component* c = i < kLocal ? local[i] : OverflowTargets()[first + i - kLocal];
        if (c->isAwake()) Scene::Guard([&] { call(*c); });
    }
    if (count > kLocal) OverflowTargets().resize(first);
}

// What a sync last saw of a transform: its count of changes, which goes up with every
// change of it or an ancestor. A query syncs every collider, and most colliders of a level
// (its tiles) never move.
class Chain {
public:
    bool Unchanged() const { return t_ && changes_ == t_->changeCount(); }
    void Remember(const scene::Transform* t) {
        t_ = t;
        changes_ = t->changeCount();
    }
    void Forget() { t_ = nullptr; }

private:
    const scene::Transform* t_ = nullptr;
    std::uint32_t changes_ = 0;
};

}  // namespace

// What the world keeps of a collider (the collider points to it, for the syncs).
struct ColliderRecord {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // when standalone (static or trigger)
    Rigidbody* body = nullptr;                  // when part of a body's shape
    glm::vec3 scale{-1.0f};
    glm::vec3 madeOf{NAN};  // the sizes the shape was made of (see shapeSize)
    glm::vec3 position{NAN};
    glm::quat rotation{NAN, NAN, NAN, NAN};
    Chain chain;  // the transforms as the object was last placed from
};

// ---------------------------------------------------------------------------------------

class PhysicsWorld final : public scene::IFrameListener {
public:
    explicit PhysicsWorld(Scene& scene)
        : scene_(scene),
          config_(PoolSizes()),
          dispatcher_(&config_),
          world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(ToBt(gGravity));
        // Resting contacts of walkers and pickups settle in a few passes; Bullet's ten
        // mostly repeat what the first ones found.
        world_.getSolverInfo().m_numIterations = kSolverIterations;
        // Sleeping bodies keep their boxes; the transform sync updates any it moves.
        world_.setForceUpdateAllAabbs(false);
        // A walker's box in the broad phase's tree reaches ahead of it by twice its half size,
        // so that it leaves the box (and is met against the whole tree again) every few
        // steps, not every other one; pairs whose real boxes part are not tested.
        broadphase_.setVelocityPrediction(kBoxPrediction);
        dispatcher_.setNearCallback(&FilteredNearCallback);
        detail::UseHexPrismAlgorithms(dispatcher_);
        scene.AddFrameListener(this);
    }
    ~PhysicsWorld() override {
        scene_.RemoveFrameListener(this);
        for (auto& [c, st] : colliders_)
            if (st.object) world_.removeCollisionObject(st.object.get());
        for (Rigidbody* rb : bodies_) world_.removeRigidBody(rb->body_.get());
    }

    // Bullet's default pools hold 4096 contact manifolds and algorithms, megabytes written
    // when a world is made (every level load); a level's contacts fit in far fewer, and the
    // pools fall back to the heap beyond them.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }

    static std::map<const Scene*, std::unique_ptr<PhysicsWorld>>& worlds() {
        static std::map<const Scene*, std::unique_ptr<PhysicsWorld>> w;
        return w;
    }
    static PhysicsWorld* Find(const Scene* scene) {
        auto it = worlds().find(scene);
        return it == worlds().end() ? nullptr : it->second.get();
    }
    static PhysicsWorld& Of(Scene& scene) {
        auto& slot = worlds()[&scene];
        if (!slot) slot = std::make_unique<PhysicsWorld>(scene);
        return *slot;
    }
    static void SetGravityEverywhere() {
        for (auto& [s, w] : worlds()) w->world_.setGravity(ToBt(gGravity));
    }

    // ---- membership ----

    void Add(Collider& c) {
        c.world_ = this;
        c.order_ = gNextOrder++;
        c.record_ = &Entry(colliders_, colliderNodes_, &c);
        order_.push_back(&c);  // orders only grow: the list stays sorted
        Rebuild(*c.gameObject());
    }
    void Remove(Collider& c) {
        synced_ = false;
        ++removals_;
        auto it = colliders_.find(&c);
        GameObject& o = *c.gameObject();
        if (it != colliders_.end()) {
            if (it->second.object) world_.removeCollisionObject(it->second.object.get());
            const bool onBody = it->second.body != nullptr;
            Drop(colliders_, colliderNodes_, &c);
            EraseFromOrder(c);
            // A change still pending for the object is applied now: the object may be gone
            // by the next step.
            if (Undirty(&o) || onBody) Rebuild(o);
        }
        c.world_ = nullptr;
        c.attached_ = nullptr;
        c.record_ = nullptr;
        DropPairsOf(&c);
        ReleaseIfEmpty();
    }
    void Add(Rigidbody& rb) {
        rb.world_ = this;
        bodies_.push_back(&rb);
        poses_.emplace_back();
        Rebuild(*rb.gameObject());
    }
    void Remove(Rigidbody& rb) {
        world_.removeRigidBody(rb.body_.get());
        if (auto it = std::find(bodies_.begin(), bodies_.end(), &rb); it != bodies_.end()) {
            poses_.erase(poses_.begin() + (it - bodies_.begin()));
            bodies_.erase(it);
        }
        rb.world_ = nullptr;
        Drop(bodyParts_, bodyNodes_, &rb);
        Undirty(rb.gameObject());
        Rebuild(*rb.gameObject());
        ReleaseIfEmpty();
    }
    void MarkDirty(GameObject& o) {
        synced_ = false;
        if (dirty_.count(&o)) return;
        if (spareDirty_.empty()) {
            dirty_.insert(&o);
        } else {
            auto node = std::move(spareDirty_.back());
            spareDirty_.pop_back();
            node.value() = &o;
            dirty_.insert(std::move(node));
        }
        dirtyOrder_.push_back(&o);
    }
    // Whether the object was marked; its set node is kept for the next mark.
    bool Undirty(GameObject* o) {
        auto node = dirty_.extract(o);
        if (node.empty()) return false;
        spareDirty_.push_back(std::move(node));
        return true;
    }

    // ---- the step ----

    void OnPhysicsStep(Scene&, float dt) override {
        SyncTransforms();
        world_.stepSimulation(dt, 0, dt);
        WriteBack();
        DeliverContacts();
    }

    // Puts every Bullet object where its transform says and rebuilds changed shapes.
    void SyncTransforms() {
        if (!dirty_.empty()) {
            std::swap(dirtyOrder_, rebuildScratch_);
            dirtyOrder_.clear();
            for (GameObject* o : rebuildScratch_)
                if (Undirty(o)) Rebuild(*o);
            rebuildScratch_.clear();
        }
        dirtyOrder_.clear();
        // Nothing moved since the last sync, and nothing came or changed.
        if (synced_ && syncedAt_ == scene::Transform::changesAnywhere()) return;
        CompactOrder();
        for (Collider* c : order_) {
            if (!c) continue;
            ColliderState& st = *c->record_;
            if (!st.object || st.chain.Unchanged()) continue;
            scene::Transform* t = c->transform();
            st.chain.Remember(t);
            const glm::vec3 scale = SafeScale(t->lossyScale());
            if (scale != st.scale) {
                world_.removeCollisionObject(st.object.get());
                Shape(*c, st, scale);
                st.object->setCollisionShape(st.shape.get());
                AddStandalone(*c, st);
            }
            const glm::vec3 p = t->TransformPoint(c->center());
            const glm::quat r = t->rotation();
            if (p != st.position || r != st.rotation) {
                st.position = p;
                st.rotation = r;
                st.object->setWorldTransform(Pose(p, r));
                world_.updateSingleAabb(st.object.get());
            }
        }
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            Rigidbody* rb = bodies_[i];
            LastPose& last = poses_[i];
            if (!rb->isKinematic_ && last.valid && last.chain.Unchanged()) continue;
            scene::Transform* t = rb->transform();
            last.chain.Remember(t);
            auto& parts = Entry(bodyParts_, bodyNodes_, rb);
            if (SafeScale(t->lossyScale()) != parts.scale) {
                Rebuild(*rb->gameObject());
            }
            const glm::vec3 p = t->position();
            const glm::quat r = t->rotation();
            if (rb->isKinematic_ || !last.valid || p != last.position || r != last.rotation) {
                btRigidBody* b = rb->body_.get();
                b->setWorldTransform(Pose(p, r));
                b->setInterpolationWorldTransform(b->getWorldTransform());
                world_.updateSingleAabb(b);
                if (!last.valid) b->activate(true);
                last.valid = true;
                last.position = p;
                last.rotation = r;
            }
        }
        synced_ = true;
        syncedAt_ = scene::Transform::changesAnywhere();
    }

    void WriteBack() {
        // The step moves no transform: when the last sync saw every one, the writes below are
        // all that changes, and unless one of them carries another collider or body along, the
        // next sync has nothing to look at.
        bool seen = synced_ && syncedAt_ == scene::Transform::changesAnywhere();
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            Rigidbody* rb = bodies_[i];
            // A sleeping body was not moved by the step (Bullet integrates awake bodies only).
            // Every sync puts a kinematic body where its transform is.
            if (rb->isKinematic_) seen = false;
            if (rb->isKinematic_ || !rb->body_->isActive()) continue;
            const btTransform& w = rb->body_->getWorldTransform();
            scene::Transform* t = rb->gameObject()->transform();
            const glm::vec3 p = ToGlm(w.getOrigin());
            LastPose& last = poses_[i];
            const btMatrix3x3& basis = w.getBasis();
            if (!last.basisKnown || !SameLanes(basis, last.basis)) {
                last.basis = basis;
                last.turned = glm::normalize(ToGlm(w.getRotation()));
                last.basisKnown = true;
                last.written = false;
            }
            const glm::quat& r = last.turned;
            if (last.valid && p == last.position && r == last.rotation) continue;
            if (last.written && t->changeCount() == last.writtenAt) {
                t->position(p);
            } else {
                t->SetPositionAndRotation(p, r);
                last.rotation = t->rotation();
            }
            last.written = true;
            last.writtenAt = t->changeCount();
            last.valid = true;
            last.position = t->position();
            // The transform now says where the body is: the next sync need not look at it
            // unless something else moves it first.
            last.chain.Remember(t);
            if (last.carries || t->childCount() != 0) seen = false;
        }
        if (seen) syncedAt_ = scene::Transform::changesAnywhere();
    }

    // ---- queries ----

    bool Accepts(const Collider* c, int layerMask, QueryTriggerInteraction triggers) const {
        if (!c || !c->isActiveAndEnabled()) return false;
        if (!(layerMask & (1 << c->gameObject()->layer()))) return false;
        const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                     ? gQueriesHitTriggers
                                     : triggers == QueryTriggerInteraction::Collide;
        return hitTriggers || !c->isTrigger();
    }
    // The collider an object (and a compound child index) stands for.
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const {
        if (!o) return nullptr;
        if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyObject) {
            // Child i of a body's compound is its part i, whose shape points to its collider
            // (a body without parts has only the placeholder, which points nowhere).
            const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            if (!compound || compound->getNumChildShapes() == 0) return nullptr;
            const int child = childIndex >= 0 && childIndex < compound->getNumChildShapes() ? childIndex : 0;
            return static_cast<Collider*>(compound->getChildShape(child)->getUserPointer());
        }
        return nullptr;
    }
    // Whether any collider behind the object passes the filter (for the broad phase).
    bool AnyAccepted(const btCollisionObject* o, int layerMask, QueryTriggerInteraction triggers) const {
        if (o->getUserIndex() == kColliderObject) return Accepts(ColliderOf(o, -1), layerMask, triggers);
        if (o->getUserIndex() == kBodyObject) {
            const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            for (int i = 0; compound && i < compound->getNumChildShapes(); ++i)
                if (Accepts(static_cast<const Collider*>(compound->getChildShape(i)->getUserPointer()), layerMask,
                            triggers))
                    return true;
        }
        return false;
    }

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers) {
        const float len = glm::length(direction);
        if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance > 0.0f)) return false;
        if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
        if (gAutoSyncTransforms) SyncTransforms();
        const glm::vec3 dir = direction / len;
        const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);

        struct Callback : btCollisionWorld::RayResultCallback {
            const PhysicsWorld* self;
            int mask;
            QueryTriggerInteraction triggers;
            Collider* best = nullptr;
            btVector3 normal;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return self->AnyAccepted(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
                // A ray starting inside a shape reports it at fraction 0: that shape is not hit.
                if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
                int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                Collider* c = self->ColliderOf(r.m_collisionObject, child);
                if (!self->Accepts(c, mask, triggers)) return m_closestHitFraction;
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                best = c;
                normal = normalInWorldSpace ? r.m_hitNormalLocal
                                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                return r.m_hitFraction;
            }
        } cb;
        cb.self = this;
        cb.mask = layerMask;
        cb.triggers = triggers;

        // Bullet's walk of the broad phase (btCollisionWorld::rayTest), with the level's tiles
        // (standalone hex prisms) met by an exact test instead of the general convex cast.
        struct Walk : btBroadphaseRayCallback {
            Callback* cb;
            btTransform fromPose, toPose;
            bool process(const btBroadphaseProxy* proxy) override {
                if (cb->m_closestHitFraction == 0.0f) return false;
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!cb->needsCollision(o->getBroadphaseHandle())) return true;
                const detail::HexPrismShape* prism =
                    o->getUserIndex() == kColliderObject ? detail::AsHexPrism(o->getCollisionShape()) : nullptr;
                if (prism) {
                    const btTransform& pose = o->getWorldTransform();
                    float fraction = 0.0f;
                    btVector3 normal;
                    const detail::PrismRay met =
                        detail::RayTestHexPrism(*prism, pose.invXform(fromPose.getOrigin()),
                                                pose.invXform(toPose.getOrigin()), fraction, normal);
                    if (met == detail::PrismRay::Miss) return true;
                    if (met == detail::PrismRay::Hit) {
                        if (fraction < cb->m_closestHitFraction) {
                            btCollisionWorld::LocalRayResult r(o, nullptr, pose.getBasis() * normal, fraction);
                            cb->addSingleResult(r, true);
                        }
                        return true;
                    }
                }
                btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(),
                                                *cb);
                return true;
            }
        } walk;
        walk.cb = &cb;
        walk.fromPose.setIdentity();
        walk.fromPose.setOrigin(from);
        walk.toPose.setIdentity();
        walk.toPose.setOrigin(to);
        btVector3 rayDir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            walk.m_rayDirectionInverse[i] = rayDir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / rayDir[i];
            walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0.0f;
        }
        walk.m_lambda_max = rayDir.dot(to - from);
        world_.getBroadphase()->rayTest(from, to, walk);
        if (!cb.best) return false;
        hit.collider = cb.best;
        hit.rigidbody = cb.best->attachedRigidbody();
        hit.transform = cb.best->transform();
        hit.distance = cb.m_closestHitFraction * maxDistance;
        hit.point = origin + dir * hit.distance;
        hit.normal = glm::normalize(ToGlm(cb.normal));
        return true;
    }

    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers) {
        std::vector<Collider*> out;
        if (!(radius >= 0.0f) || !std::isfinite(radius)) return out;
        if (gAutoSyncTransforms) SyncTransforms();
        btSphereShape sphere(std::max(radius, kMinScale));
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(Pose(center, glm::quat(1, 0, 0, 0)));

        struct Callback : btCollisionWorld::ContactResultCallback {
            const PhysicsWorld* self;
            int mask;
            QueryTriggerInteraction triggers;
            std::vector<Collider*>* out;
            const btCollisionObject* probe;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return self->AnyAccepted(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                     const btCollisionObjectWrapper* b, int, int) override {
                if (cp.getDistance() > 0.0f) return 0;
                const btCollisionObjectWrapper* other = a->getCollisionObject() == probe ? b : a;
                Collider* c = self->ColliderOf(other->getCollisionObject(), other->m_index);
                if (self->Accepts(c, mask, triggers) && std::find(out->begin(), out->end(), c) == out->end())
                    out->push_back(c);
                return 0;
            }
        } cb;
        cb.self = this;
        cb.mask = layerMask;
        cb.triggers = triggers;
        cb.out = &out;
        cb.probe = &probe;

        // The broad phase as contactTest does it; hex prisms (the level's tiles, thousands of
        // neighbour probes at build) are tested exactly, everything else by Bullet's pair test.
        struct Candidates : btBroadphaseAabbCallback {
            const PhysicsWorld* self;
            int mask;
            QueryTriggerInteraction triggers;
            std::vector<const btCollisionObject*>* list;
            bool process(const btBroadphaseProxy* proxy) override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (self->AnyAccepted(o, mask, triggers)) list->push_back(o);
                return true;
            }
        } candidates;
        candidates.self = this;
        candidates.mask = layerMask;
        candidates.triggers = triggers;
        candidates.list = &candidateScratch_;
        candidateScratch_.clear();
        btVector3 lo, hi;
        sphere.getAabb(probe.getWorldTransform(), lo, hi);
        world_.getBroadphase()->aabbTest(lo, hi, candidates);
        for (const btCollisionObject* o : candidateScratch_) {
            if (const HexPrismCollider* prism = StandalonePrism(o)) {
                auto* c = const_cast<HexPrismCollider*>(prism);
                if (PrismTouches(*prism, *o, center, radius) && std::find(out.begin(), out.end(), c) == out.end())
                    out.push_back(c);
                continue;
            }
            world_.contactPairTest(&probe, const_cast<btCollisionObject*>(o), cb);
        }
        candidateScratch_.clear();
        std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->order() < b->order(); });
        return out;
    }

    // The hex prism a standalone Bullet object stands for, or nullptr.
    const HexPrismCollider* StandalonePrism(const btCollisionObject* o) const {
        if (o->getUserIndex() != kColliderObject) return nullptr;
        return dynamic_cast<const HexPrismCollider*>(static_cast<const Collider*>(o->getUserPointer()));
    }
    // Whether the sphere touches the prism as it stands in the world (exact faces).
    bool PrismTouches(const HexPrismCollider& prism, const btCollisionObject& o, const glm::vec3& center,
                      float radius) const {
        auto it = colliders_.find(const_cast<HexPrismCollider*>(&prism));
        if (it == colliders_.end()) return false;
        const glm::vec3 scale = it->second.scale;
        const glm::vec3 local = ToGlm(o.getWorldTransform().invXform(ToBt(center)));
        const float rx = std::abs(prism.radius()) * scale.x, rz = std::abs(prism.radius()) * scale.z;
        const float h = std::abs(prism.height()) * scale.y;
        // Distance in the x-z plane to the hexagon (corners at 60-degree steps from +x).
        static constexpr float kCorner[7][2] = {{1.0f, 0.0f},  {0.5f, 0.8660254f},   {-0.5f, 0.8660254f},
                                                {-1.0f, 0.0f}, {-0.5f, -0.8660254f}, {0.5f, -0.8660254f},
                                                {1.0f, 0.0f}};
        bool inside = true;
        float planar = std::numeric_limits<float>::infinity();
        const glm::vec2 p(local.x, local.z);
        for (int k = 0; k < 6; ++k) {
            const glm::vec2 a(kCorner[k][0] * rx, kCorner[k][1] * rz),
                b(kCorner[k + 1][0] * rx, kCorner[k + 1][1] * rz);
            const glm::vec2 e = b - a;
            if (e.x * (p.y - a.y) - e.y * (p.x - a.x) < 0.0f) inside = false;
            const float t = std::clamp(glm::dot(p - a, e) / glm::dot(e, e), 0.0f, 1.0f);
            planar = std::min(planar, glm::length(p - (a + t * e)));
        }
        if (inside) planar = 0.0f;
        const float vertical = local.y < 0.0f ? -local.y : (local.y > h ? local.y - h : 0.0f);
        return planar * planar + vertical * vertical <= radius * radius;
    }

    int objectCount() const { return world_.getNumCollisionObjects(); }

private:
    using ColliderState = ColliderRecord;
    struct BodyParts {
        std::unique_ptr<btCompoundShape> compound;
        std::vector<Collider*> colliders;  // compound child i
        glm::vec3 scale{-1.0f};
    };
    struct LastPose {
        bool valid = false;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        Chain chain;
        // A body that does not turn keeps the same rotation matrix: the rotation made of it
        // last time is kept with it. While the transform has not changed since the last
        // write-back of that rotation, its rotation is still that one.
        btMatrix3x3 basis = btMatrix3x3::getIdentity();
        glm::quat turned{1, 0, 0, 0};
        bool basisKnown = false;
        bool written = false;
        std::uint32_t writtenAt = 0;
        bool carries = false;  // a trigger of the body's object, which moves with it
    };
    struct PairKey {
        std::uint64_t a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    // A pair touching in this step or kept from the last one. Colliders in the kept list are
    // in the world (a collider leaving it takes its pairs along, see DropPairsOf), so plain
    // pointers do; during a delivery they are checked with Exists.
    struct Pair {
        PairKey key{0, 0};
        Collider* a = nullptr;  // enabled first
        Collider* b = nullptr;
        bool trigger = false;
        bool stays = false;               // touched in the last step too
        std::uint32_t run = 0, runs = 0;  // this step's points, by sorted runs (seen from a)
    };
    // A pair that ends in the next step: its colliders may be freed by then.
    struct Exit {
        PairKey key{0, 0};
        Ref<Collider> a, b;
        bool trigger = false;
    };
    // Touching points of a step that follow each other in a manifold and belong to the same
    // two colliders, before the runs are grouped into pairs.
    struct Run {
        PairKey key;
        std::uint32_t first, count;  // in points_ (none kept for triggers, which take no points)
        Collider* a;
        Collider* b;
        bool trigger;
    };
    // The runs are sorted by pair key, then by their place (which keeps a pair's runs in
    // manifold order): the key's two orders packed above the place make one number while the
    // orders fit in 20 bits and the places in 24; beyond that the number is the place alone
    // (runMask_ tells which), and the sort looks the keys up.
    using RunOrder = std::uint64_t;
    static constexpr int kOrderBits = 20, kRunBits = 24;
    static constexpr RunOrder kRunMask = (RunOrder{1} << kRunBits) - 1;
    static RunOrder Sortable(const PairKey& key, std::uint32_t run) {
        return key.a << (kOrderBits + kRunBits) | key.b << kRunBits | run;
    }
    std::uint32_t RunOf(RunOrder v) const { return static_cast<std::uint32_t>(v & runMask_); }

    // Entries come and go as objects are switched on and off: their map nodes are kept for
    // reuse (with a body's list of parts), so that allocates nothing once warm.
    static void Clear(ColliderState& st) { st = ColliderState{}; }
    static void Clear(BodyParts& bp) {
        bp.compound.reset();
        bp.colliders.clear();
        bp.scale = glm::vec3(-1.0f);
    }
    template <class Map>
    static typename Map::mapped_type& Entry(Map& map, std::vector<typename Map::node_type>& spare,
                                            typename Map::key_type key) {
        auto it = map.find(key);
        if (it != map.end()) return it->second;
        if (spare.empty()) return map[key];
        auto node = std::move(spare.back());
        spare.pop_back();
        node.key() = key;
        return map.insert(std::move(node)).position->second;
    }
    template <class Map>
    static void Drop(Map& map, std::vector<typename Map::node_type>& spare, typename Map::key_type key) {
        auto node = map.extract(key);
        if (node.empty()) return;
        Clear(node.mapped());
        spare.push_back(std::move(node));
    }

    // The collider's shape at the scale: the one it has while it would be made the same (a
    // level's tiles are set up after they are enabled, mostly to what they already are).
    static void Shape(const Collider& c, ColliderState& st, const glm::vec3& scale) {
        const glm::vec3 size = c.shapeSize();
        if (st.shape && detail::SameBits(st.madeOf, size) && detail::SameBits(st.scale, scale)) return;
        st.shape = c.MakeShape(scale);
        st.shape->setUserPointer(const_cast<Collider*>(&c));
        st.scale = scale;
        st.madeOf = size;
    }

    void AddStandalone(Collider& c, ColliderState& st) {
        Rigidbody* rb = c.GetComponent<Rigidbody>();
        const bool onBody = rb && rb->world_ == this;
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (onBody) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        st.object->setCollisionFlags(flags);
        if (onBody) st.object->setActivationState(DISABLE_DEACTIVATION);
        // Static objects only meet bodies (and what follows them).
        if (onBody) world_.addCollisionObject(st.object.get(), kGroupDynamic, -1);
        else world_.addCollisionObject(st.object.get(), kGroupStatic, kGroupDynamic);
    }

    // Puts a standalone object where its transform says (new objects are placed at once, so
    // that queries find them even without a sync). Placed before it goes into the broad phase,
    // it meets only what is around it there (not everything at the origin, which the broad
    // phase would keep as pairs for many steps).
    void Place(Collider& c, ColliderState& st) {
        scene::Transform* t = c.transform();
        st.position = t->TransformPoint(c.center());
        st.rotation = t->rotation();
        st.object->setWorldTransform(Pose(st.position, st.rotation));
        if (st.object->getBroadphaseHandle()) world_.updateSingleAabb(st.object.get());
    }

    // order_ is sorted by enabling order; removed colliders leave a hole until the next sync.
    void EraseFromOrder(const Collider& c) {
        auto it = std::lower_bound(order_.begin(), order_.end(), c.order(), [](const Collider* a, std::uint64_t order) {
            return a ? a->order() < order : true;
        });
        // Holes compare as "before" only while they are skipped; fall back to a scan.
        if (it == order_.end() || *it != &c) it = std::find(order_.begin(), order_.end(), &c);
        if (it == order_.end()) return;
        *it = nullptr;
        ++holes_;
    }
    void CompactOrder() {
        if (holes_ == 0) return;
        std::erase(order_, nullptr);
        holes_ = 0;
    }

    void Rebuild(GameObject& o) {
        synced_ = false;
        Rigidbody* rb = o.GetComponent<Rigidbody>();
        if (rb && rb->world_ != this) rb = nullptr;
        const glm::vec3 scale = SafeScale(o.transform()->lossyScale());
        // The object's colliders in this world, in enabling order.
        std::vector<Collider*>& own = ownScratch_;
        own.clear();
        for (const auto& component : o.components())
            if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->world_ == this && colliders_.count(c))
                own.push_back(c);
        std::sort(own.begin(), own.end(), [](const Collider* a, const Collider* b) { return a->order() < b->order(); });
        std::vector<Collider*>& parts = parts_;
        parts.clear();
        for (Collider* c : own) {
            c->attached_ = rb;
            ColliderState& st = colliders_[c];
            if (st.object) world_.removeCollisionObject(st.object.get());
            st.object.reset();
            st.body = nullptr;
            Shape(*c, st, scale);
            st.position = glm::vec3(NAN);
            st.chain.Forget();
            if (rb && !c->isTrigger_) {
                st.body = rb;
                parts.push_back(c);
            } else {
                st.object = std::make_unique<btCollisionObject>();
                st.object->setCollisionShape(st.shape.get());
                st.object->setUserIndex(kColliderObject);
                st.object->setUserPointer(c);
                Place(*c, st);
                AddStandalone(*c, st);
            }
        }
        if (!rb) return;
        BodyParts& bp = Entry(bodyParts_, bodyNodes_, rb);
        btRigidBody* body = rb->body_.get();
        world_.removeRigidBody(body);
        std::unique_ptr<btCompoundShape> compound = std::make_unique<BodyShape>();
        for (Collider* c : parts)
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(c->center() * scale)),
                                    colliders_[c].shape.get());
        btVector3 inertia = btVector3(1, 1, 1) * rb->mass_ * 0.1f;
        if (!parts.empty()) compound->calculateLocalInertia(rb->mass_, inertia);
        // A body without solid colliders still moves but touches nothing.
        else compound->addChildShape(btTransform::getIdentity(), &placeholder_);
        body->setCollisionShape(compound.get());
        body->setMassProps(rb->isKinematic_ ? 0.0f : rb->mass_, rb->isKinematic_ ? btVector3(0, 0, 0) : inertia);
        bp.compound = std::move(compound);
        bp.colliders.assign(parts.begin(), parts.end());
        bp.scale = scale;
        rb->ApplySettings();
        int flags = body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (bp.colliders.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body->setCollisionFlags(flags);
        // A body new to the world starts where its transform is (the next sync teleports it
        // there anyway), for the same reason as Place.
        const auto at = std::find(bodies_.begin(), bodies_.end(), rb);
        if (at != bodies_.end())
            poses_[static_cast<std::size_t>(at - bodies_.begin())].carries = parts.size() != own.size();
        if (at == bodies_.end() || !poses_[static_cast<std::size_t>(at - bodies_.begin())].valid) {
            body->setWorldTransform(Pose(o.transform()->position(), o.transform()->rotation()));
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        world_.addRigidBody(body, kGroupDynamic, -1);
    }

    // The pair ends (Exit) in the next step; a side already freed gets nothing, then or now.
    void QueueExit(const Pair& p) {
        if (Exists(p.a, p.key.a) && Exists(p.b, p.key.b)) PushExit(p);
    }
    void PushExit(const Pair& p) {
        Exit& exit = pendingExits_.emplace_back();
        exit.key = p.key;
        exit.a.reset(p.a);
        exit.b.reset(p.b);
        exit.trigger = p.trigger;
    }
    void DropPairsOf(const Collider* c) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pairCount_; ++i) {
            const Pair& p = pairs_[i];
            if (p.a == c || p.b == c) PushExit(p);  // both are still there
            else if (kept++ != i) pairs_[kept - 1] = p;
        }
        pairCount_ = kept;
    }

    void ReleaseIfEmpty() {
        // With nothing left in the world, exits still owed have nobody enabled to go to.
        if (!colliders_.empty() || !bodies_.empty() || dispatching_) return;
        auto& w = worlds();
        auto it = w.find(&scene_);
        if (it != w.end() && it->second.get() == this) w.erase(it);  // deletes this
    }

    // Whether a collider taken at the start of this delivery is still there: until the scene
    // frees something (a callback clearing it) every one is; from then on only those still in
    // the world under the same enabling order.
    bool Unfreed() const { return scene_.freeCount() == freesAtStart_; }
    bool Exists(const Collider* c, std::uint64_t order) const {
        if (Unfreed()) return true;
        const auto it = colliders_.find(const_cast<Collider*>(c));
        return it != colliders_.end() && c->order_ == order;
    }
    // Collider::attachedRigidbody, without the call for a collider in a world.
    static Rigidbody* AttachedOf(const Collider* c) {
        if (c->isTrigger_ || !c->gameObject() || !c->world_) return c->attachedRigidbody();
        return c->attached_;
    }
    Collider* SideA(const Pair& p) const { return Exists(p.a, p.key.a) ? p.a : nullptr; }
    Collider* SideB(const Pair& p) const { return Exists(p.b, p.key.b) ? p.b : nullptr; }
    static Collider* SideA(const Exit& p) { return p.a.get(); }
    static Collider* SideB(const Exit& p) { return p.b.get(); }
    // This step's points of the pair, seen from a, or from b when flipped (an exit has none).
    void AppendPoints(const Pair& p, bool flip, std::vector<ContactPoint>& out) const {
        for (std::uint32_t i = p.run; i < p.run + p.runs; ++i) {
            const Run& r = runs_[RunOf(runOrder_[i])];
            const ContactPoint* from = points_.data() + r.first;
            const auto at = out.insert(out.end(), from, from + r.count);
            if (flip)
                for (auto cp = at; cp != out.end(); ++cp) cp->normal = -cp->normal;
        }
    }
    static void AppendPoints(const Exit&, bool, std::vector<ContactPoint>&) {}

    template <class P>
    void Send(const P& p, bool enter, bool exit) {
        Collider* a = SideA(p);
        Collider* b = SideB(p);
        if (!a || !b) return;
        // A callback that clears the scene frees both sides: nothing more goes to either.
        const auto both = [&] { return Unfreed() || (SideA(p) && SideB(p)); };
        using Contact = scene::Component::Contact;
        if (p.trigger) {
            const Contact event = enter ? Contact::kTriggerEnter : exit ? Contact::kTriggerExit : Contact::kTriggerStay;
            Deliver(a->gameObject(), event, both, [&](scene::Component& c) {
                enter ? c.OnTriggerEnter(b) : exit ? c.OnTriggerExit(b) : c.OnTriggerStay(b);
            });
            if (!both()) return;
            Deliver(b->gameObject(), event, both, [&](scene::Component& c) {
                enter ? c.OnTriggerEnter(a) : exit ? c.OnTriggerExit(a) : c.OnTriggerStay(a);
            });
            return;
        }
        const Contact event = enter  ? Contact::kCollisionEnter
                              : exit ? Contact::kCollisionExit
                                     : Contact::kCollisionStay;
        // The two records are kept between steps so that their contact lists keep their room.
        auto make = [&](Collision& col, Collider* self, Collider* other, bool flip) -> const Collision& {
            col.collider = other;
            col.rigidbody = AttachedOf(other);
            col.gameObject = other->gameObject();
            col.transform = col.gameObject->transform();
            const glm::vec3 vo = col.rigidbody ? col.rigidbody->velocity() : glm::vec3(0.0f);
            Rigidbody* sb = AttachedOf(self);
            col.relativeVelocity = vo - (sb ? sb->velocity() : glm::vec3(0.0f));
            col.contacts.clear();
            if (!exit) AppendPoints(p, flip, col.contacts);
            return col;
        };
        // A side's record is made just before its first call: nothing for an object where
        // nobody takes the callback.
        const Collision* forA = nullptr;
        Deliver(a->gameObject(), event, both, [&](scene::Component& c) {
            if (!forA) forA = &make(collisionA_, a, b, false);
            enter ? c.OnCollisionEnter(*forA) : exit ? c.OnCollisionExit(*forA) : c.OnCollisionStay(*forA);
        });
        if (!both()) return;
        const Collision* forB = nullptr;
        Deliver(b->gameObject(), event, both, [&](scene::Component& c) {
            if (!forB) forB = &make(collisionB_, b, a, true);
            enter ? c.OnCollisionEnter(*forB) : exit ? c.OnCollisionExit(*forB) : c.OnCollisionStay(*forB);
        });
    }

    // Slots of every pair list for the bodies now in play.
    void KeepPairRoom() {
        const std::size_t want = kPairsPerBody * bodies_.size();
        if (pairs_.size() >= want && before_.size() >= want && now_.size() >= want) return;
        for (std::vector<Pair>* list : {&pairs_, &before_, &now_})
            if (list->size() < want) list->resize(want);
        pendingExits_.reserve(want);
        exits_.reserve(want);
        runs_.reserve(want);
        runOrder_.reserve(want);
        points_.reserve(want * kPairPoints / 2);
    }

    // isActiveAndEnabled without the walk up the hierarchy while no activity has changed.
    static bool ActiveAndEnabled(Collider& c) {
        const std::uint64_t now = scene::GameObject::activityChanges();
        if (c.activeAt_ != now) {
            c.active_ = c.isActiveAndEnabled();
            c.activeAt_ = now;
        }
        return c.active_;
    }
    static constexpr int kManifoldsAhead = 2;
    // The touching points of this step (points_), in runs by pair, the runs sorted by pair.
    void GatherRuns() {
        runs_.clear();
        runOrder_.clear();
        points_.clear();
        std::uint64_t wide = 0;
        const int n = dispatcher_.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            // The manifolds lie apart: the count and first point of one a little ahead are
            // fetched while this one is read.
            if (i + kManifoldsAhead < n) {
                const btPersistentManifold* ahead = dispatcher_.getManifoldByIndexInternal(i + kManifoldsAhead);
                const btManifoldPoint* first = &ahead->getContactPoint(0);
                __builtin_prefetch(first);
                __builtin_prefetch(first + MANIFOLD_CACHE_SIZE);  // the count, after the points
            }
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            const int count = m->getNumContacts();
            // The points of a manifold share its two objects; only a compound's child differs.
            bool known = false;
            int index0 = 0, index1 = 0;
            Collider* a = nullptr;
            Collider* b = nullptr;
            bool flip = false;
            bool trigger = false;
            for (int k = 0; k < count; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > kTouchDistance) continue;
                if (!known || pt.m_index0 != index0 || pt.m_index1 != index1) {
                    known = true;
                    index0 = pt.m_index0;
                    index1 = pt.m_index1;
                    Collider* c0 = ColliderOf(m->getBody0(), index0);
                    Collider* c1 = ColliderOf(m->getBody1(), index1);
                    a = b = nullptr;
                    if (c0 && c1 && c0 != c1 && c0->gameObject() != c1->gameObject() && ActiveAndEnabled(*c0) &&
                        ActiveAndEnabled(*c1)) {
                        flip = c1->order() < c0->order();
                        a = flip ? c1 : c0;
                        b = flip ? c0 : c1;
                        trigger = a->isTrigger() || b->isTrigger();
                    }
                }
                if (!a) continue;
                if (runs_.empty() || runs_.back().a != a || runs_.back().b != b) {
                    const PairKey key{a->order(), b->order()};
                    wide |= (key.a | key.b) >> kOrderBits;
                    runOrder_.push_back(Sortable(key, static_cast<std::uint32_t>(runs_.size())));
                    runs_.push_back({key, static_cast<std::uint32_t>(points_.size()), 0, a, b, trigger});
                }
                if (trigger) continue;
                // The manifold normal points from body1 toward body0.
                points_.push_back({ToGlm(flip ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA()),
                                   ToGlm(flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB), pt.getDistance()});
                ++runs_.back().count;
            }
        }
        if (!wide && runs_.size() <= kRunMask) {
            runMask_ = kRunMask;
            std::sort(runOrder_.begin(), runOrder_.end());
            return;
        }
        runMask_ = ~std::uint32_t{0};
        for (std::size_t i = 0; i < runOrder_.size(); ++i) runOrder_[i] = i;
        std::sort(runOrder_.begin(), runOrder_.end(), [&](RunOrder x, RunOrder y) {
            const PairKey& kx = runs_[RunOf(x)].key;
            const PairKey& ky = runs_[RunOf(y)].key;
            return kx != ky ? kx < ky : RunOf(x) < RunOf(y);
        });
    }

    void DeliverContacts() {
        const std::uint64_t removalsAtStart = removals_;
        KeepPairRoom();
        GatherRuns();
        // This step's pairs in key order.
        std::size_t nowCount = 0;
        for (std::size_t i = 0; i < runOrder_.size(); ++i) {
            const Run& run = runs_[RunOf(runOrder_[i])];
            if (i == 0 || now_[nowCount - 1].key != run.key) {
                if (nowCount == now_.size()) now_.emplace_back();
                Pair& p = now_[nowCount++];
                p.key = run.key;
                p.a = run.a;
                p.b = run.b;
                p.trigger = run.trigger;
                p.stays = false;
                p.run = static_cast<std::uint32_t>(i);
                p.runs = 0;
            }
            ++now_[nowCount - 1].runs;
        }

        dispatching_ = true;
        freesAtStart_ = scene_.freeCount();
        std::swap(exits_, pendingExits_);
        pendingExits_.clear();
        for (const Exit& p : exits_) Send(p, false, true);
        exits_.clear();
        // The pairs of the last step become "before"; the pairs kept now are copied back in.
        std::swap(pairs_, before_);
        const std::size_t beforeCount = pairCount_;
        pairCount_ = 0;
        // Both lists are sorted by key: they are walked once beside each other.
        std::size_t j = 0;
        for (std::size_t i = 0; i < beforeCount; ++i) {
            const Pair& old = before_[i];
            while (j < nowCount && now_[j].key < old.key) ++j;
            if (j < nowCount && now_[j].key == old.key && now_[j].trigger == old.trigger) now_[j].stays = true;
            else Send(old, false, true);
        }
        // Until a callback frees or removes a collider, every one met in this step is there.
        const auto inWorld = [&](const Pair& p) {
            if (Unfreed() && removals_ == removalsAtStart) return true;
            return Exists(p.a, p.key.a) && Exists(p.b, p.key.b) && p.a->world_ && p.b->world_;
        };
        for (std::size_t i = 0; i < nowCount; ++i) {
            const Pair& p = now_[i];
            const bool stay = p.stays;
            // A callback above may have disabled one of the two: a pair that had begun ends in
            // the next step.
            if (!inWorld(p)) {
                if (stay) QueueExit(p);
                continue;
            }
            Send(p, !stay, false);
            if (inWorld(p)) {
                if (pairCount_ == pairs_.size()) {
                    pairs_.emplace_back();
                    // Every pair may end before the next step: the exit lists keep room for all.
                    if (pendingExits_.capacity() < pairs_.size()) pendingExits_.reserve(pairs_.capacity());
                    if (exits_.capacity() < pairs_.size()) exits_.reserve(pairs_.capacity());
                }
                pairs_[pairCount_++] = p;
            } else {
                QueueExit(p);  // disabled by its own Enter or Stay
            }
        }
        dispatching_ = false;
        ReleaseIfEmpty();
    }

    Scene& scene_;
    btDefaultCollisionConfiguration config_;
    Dispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    detail::ContactSolver solver_;
    World world_;
    std::unordered_map<Collider*, ColliderState> colliders_;
    std::vector<Collider*> order_;  // enabling order; nullptr where a collider was removed
    std::size_t holes_ = 0;
    std::vector<Rigidbody*> bodies_;
    std::unordered_map<Rigidbody*, BodyParts> bodyParts_;
    std::vector<LastPose> poses_;  // of bodies_[i], as the syncs and write-backs last left it
    std::vector<decltype(colliders_)::node_type> colliderNodes_;
    std::vector<decltype(bodyParts_)::node_type> bodyNodes_;
    std::vector<Collider*> parts_;           // scratch of Rebuild
    std::unordered_set<GameObject*> dirty_;  // objects whose shapes are rebuilt at the next sync
    std::vector<decltype(dirty_)::node_type> spareDirty_;
    std::vector<GameObject*> dirtyOrder_;  // the same, in the order they were marked
    std::vector<GameObject*> rebuildScratch_;
    std::vector<Collider*> ownScratch_;
    std::vector<const btCollisionObject*> candidateScratch_;
    // Pairs touching after the last step, sorted by key: the first pairCount_ entries (the
    // rest keep their room for later steps).
    std::vector<Pair> pairs_;
    std::size_t pairCount_ = 0;
    std::vector<Pair> before_;
    std::vector<Pair> now_;
    std::vector<Run> runs_;
    std::vector<RunOrder> runOrder_;
    RunOrder runMask_ = kRunMask;  // the bits of a run order that hold the run's place
    std::vector<ContactPoint> points_;
    std::vector<Exit> pendingExits_;
    std::vector<Exit> exits_;
    Collision collisionA_;
    Collision collisionB_;
    bool dispatching_ = false;
    std::uint64_t freesAtStart_ = 0;  // the scene's count of frees when the delivery began
    std::uint64_t removals_ = 0;      // colliders that left the world so far
    // The last sync saw every transform as it is while the count of changes is still syncedAt_
    // (cleared by anything that comes, goes or changes its shape).
    bool synced_ = false;
    std::uint64_t syncedAt_ = 0;
    btSphereShape placeholder_{kMinScale};
};

namespace {
int LayerOf(const btCollisionObject* o) {
    if (!o) return -1;
    const scene::Component* owner = nullptr;
    if (o->getUserIndex() == kColliderObject) owner = static_cast<const Collider*>(o->getUserPointer());
    else if (o->getUserIndex() == kBodyObject) owner = static_cast<const Rigidbody*>(o->getUserPointer());
    return owner && owner->gameObject() ? owner->gameObject()->layer() : -1;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Collider

Collider::~Collider() = default;

void Collider::isTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    MarkChanged();
}
void Collider::center(const glm::vec3& value) {
    center_ = value;
    MarkChanged();
}
Rigidbody* Collider::attachedRigidbody() const {
    if (isTrigger_ || !gameObject()) return nullptr;
    if (world_) return attached_;
    Rigidbody* rb = GetComponent<Rigidbody>();
    return rb && rb->world_ ? rb : nullptr;
}
void Collider::MarkChanged() {
    if (world_) world_->MarkDirty(*gameObject());
}
void Collider::OnEnable() {
    if (Scene* s = scene()) PhysicsWorld::Of(*s).Add(*this);
}
void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void BoxCollider::size(const glm::vec3& value) {
    size_ = value;
    MarkChanged();
}
std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale) const {
    const glm::vec3 half = SafeScale(size_ * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // The default margin would round off (and grow) small boxes.
    shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.1f));
    return shape;
}

void SphereCollider::radius(float value) {
    radius_ = value;
    MarkChanged();
}
std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale) const {
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(std::abs(radius_) * s, kMinScale));
}

void CapsuleCollider::radius(float value) {
    radius_ = value;
    MarkChanged();
}
void CapsuleCollider::height(float value) {
    height_ = value;
    MarkChanged();
}
std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) const {
    const float r = std::max(std::abs(radius_) * std::max(std::abs(scale.x), std::abs(scale.z)), kMinScale);
    const float h = std::abs(height_) * std::abs(scale.y);
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2.0f * r, 0.0f));
}

void HexPrismCollider::radius(float value) {
    radius_ = value;
    MarkChanged();
}
void HexPrismCollider::height(float value) {
    height_ = value;
    MarkChanged();
}
std::unique_ptr<btCollisionShape> HexPrismCollider::MakeShape(const glm::vec3& scale) const {
    const glm::vec3 s = SafeScale(scale);
    const float rx = std::max(std::abs(radius_) * s.x, kMinScale);
    const float rz = std::max(std::abs(radius_) * s.z, kMinScale);
    const float h = std::max(std::abs(height_) * s.y, kMinScale);
    return std::make_unique<detail::HexPrismShape>(rx, rz, h);
}

// ---------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::Rigidbody() {
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, nullptr, btVector3(1, 1, 1));
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserIndex(kBodyObject);
    body_->setUserPointer(this);
}
Rigidbody::~Rigidbody() = default;

void Rigidbody::ApplySettings() {
    btRigidBody* b = body_.get();
    int flags = b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b->setCollisionFlags(flags);
    if (isKinematic_) b->setActivationState(DISABLE_DEACTIVATION);
    else if (b->getActivationState() == DISABLE_DEACTIVATION) b->forceActivationState(ACTIVE_TAG);
    b->setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(useGravity_ && world_ ? ToBt(gGravity) : btVector3(0, 0, 0));
    b->setDamping(std::clamp(drag_ * 0.02f, 0.0f, 1.0f), std::clamp(angularDrag_ * 0.02f, 0.0f, 1.0f));
    const int c = constraints_;
    b->setLinearFactor(
        btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
    b->setAngularFactor(
        btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    // Frozen axes also stop moving now, not only against new forces.
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
}

void Rigidbody::mass(float value) {
    mass_ = std::max(Finite(value, 1.0f), 0.0001f);
    if (world_) world_->MarkDirty(*gameObject());
}
void Rigidbody::useGravity(bool value) {
    useGravity_ = value;
    ApplySettings();
}
void Rigidbody::isKinematic(bool value) {
    isKinematic_ = value;
    if (world_) world_->MarkDirty(*gameObject());
}
void Rigidbody::drag(float value) {
    drag_ = std::max(Finite(value, 0.0f), 0.0f);
    ApplySettings();
}
void Rigidbody::angularDrag(float value) {
    angularDrag_ = std::max(Finite(value, 0.0f), 0.0f);
    ApplySettings();
}
void Rigidbody::constraints(int value) {
    constraints_ = value & FreezeAll;
    ApplySettings();
}

glm::vec3 Rigidbody::velocity() const { return world_ ? ToGlm(body_->getLinearVelocity()) : pendingVelocity_; }
void Rigidbody::velocity(const glm::vec3& value) {
    pendingVelocity_ = value;
    if (!world_ || isKinematic_) return;
    body_->setLinearVelocity(ToBt(value) * body_->getLinearFactor());
    if (value != glm::vec3(0.0f)) body_->activate(true);
}
glm::vec3 Rigidbody::angularVelocity() const {
    return world_ ? ToGlm(body_->getAngularVelocity()) : pendingAngularVelocity_;
}
void Rigidbody::angularVelocity(const glm::vec3& value) {
    pendingAngularVelocity_ = value;
    if (!world_ || isKinematic_) return;
    body_->setAngularVelocity(ToBt(value) * body_->getAngularFactor());
    if (value != glm::vec3(0.0f)) body_->activate(true);
}
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!world_ || isKinematic_ || !std::isfinite(force.x + force.y + force.z)) return;
    btRigidBody* b = body_.get();
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass_)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * mass_)); break;
    }
    b->activate(true);
}

void Rigidbody::Sleep() {
    if (!world_) {
        sleepPending_ = true;
        return;
    }
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    if (!isKinematic_) body_->forceActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    sleepPending_ = false;
    if (world_ && !isKinematic_) body_->activate(true);
}
bool Rigidbody::IsSleeping() const { return world_ ? !body_->isActive() : sleepPending_; }

glm::vec3 Rigidbody::position() const {
    return world_ ? ToGlm(body_->getWorldTransform().getOrigin()) : transform()->position();
}
glm::quat Rigidbody::rotation() const {
    return world_ ? ToGlm(body_->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::OnEnable() {
    Scene* s = scene();
    if (!s) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    PhysicsWorld::Of(*s).Add(*this);
    ApplySettings();
    velocity(pendingVelocity_);
    angularVelocity(pendingAngularVelocity_);
    if (sleepPending_) Sleep();
    sleepPending_ = false;
}
void Rigidbody::OnDisable() {
    if (!world_) return;
    pendingVelocity_ = velocity();
    pendingAngularVelocity_ = angularVelocity();
    world_->Remove(*this);
}

// ---------------------------------------------------------------------------------------
// Physics

glm::vec3 Physics::gravity() { return gGravity; }
void Physics::gravity(const glm::vec3& value) {
    gGravity = value;
    PhysicsWorld::SetGravityEverywhere();
}
bool Physics::autoSyncTransforms() { return gAutoSyncTransforms; }
void Physics::autoSyncTransforms(bool value) { gAutoSyncTransforms = value; }
void Physics::SyncTransforms(Scene& scene) {
    if (PhysicsWorld* w = PhysicsWorld::Find(&scene)) w->SyncTransforms();
}
bool Physics::queriesHitTriggers() { return gQueriesHitTriggers; }
void Physics::queriesHitTriggers(bool value) { gQueriesHitTriggers = value; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
    const std::uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
    if (ignore) {
        gIgnoredLayers[layer1] |= bit2;
        gIgnoredLayers[layer2] |= bit1;
    } else {
        gIgnoredLayers[layer1] &= ~bit2;
        gIgnoredLayers[layer2] &= ~bit1;
    }
    ++gIgnoredLayerChanges;
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return ValidLayer(layer1) && ValidLayer(layer2) && (gIgnoredLayers[layer1] >> layer2 & 1u);
}

bool Physics::Raycast(Scene& scene, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Find(&scene);
    return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(Scene& scene, const glm::vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Find(&scene);
    return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    Scene* s = Scene::active();
    return s && Raycast(*s, origin, direction, hit, maxDistance, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    Scene* s = Scene::active();
    return s ? OverlapSphere(*s, center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

std::uint64_t PhysicsHeapAllocations() { return gBlockCacheInstalled ? BlockCache::instance().heapAllocations() : 0; }

int CollisionObjectCount(const Scene& scene) {
    PhysicsWorld* w = PhysicsWorld::Find(&scene);
    return w ? w->objectCount() : 0;
}

// ---------------------------------------------------------------------------------------
// Registration

void RegisterPhysicsComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    using assets::FieldTraits;
    using assets::Json;
    using assets::ReadContext;
    using assets::WriteContext;
    using scene::ComponentRegistry;

    auto finite = [](const Json& v, ReadContext& ctx, float& out, bool positive) {
        float x = out;
        FieldTraits<float>::Read(v, x, ctx);
        if (!std::isfinite(x) || (positive && x < 0.0f))
            ctx.Error(positive ? "expected a finite number of 0 or more" : "expected a finite number");
        else out = x;
    };

    ComponentRegistry::Register<Rigidbody>("Rigidbody")
        .Field(
            "mass",
            [finite](Rigidbody& r, const Json& v, ReadContext& c) {
                finite(v, c, r.mass_, true);
                r.mass(r.mass_);
            },
            [](const Rigidbody& r, WriteContext&) { return Json(r.mass_); })
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field(
            "drag", [finite](Rigidbody& r, const Json& v, ReadContext& c) { finite(v, c, r.drag_, true); },
            [](const Rigidbody& r, WriteContext&) { return Json(r.drag_); })
        .Field(
            "angularDrag",
            [finite](Rigidbody& r, const Json& v, ReadContext& c) { finite(v, c, r.angularDrag_, true); },
            [](const Rigidbody& r, WriteContext&) { return Json(r.angularDrag_); })
        .Field(
            "constraints",
            [](Rigidbody& r, const Json& v, ReadContext& c) {
                int x = r.constraints_;
                FieldTraits<int>::Read(v, x, c);
                if (x & ~FreezeAll) c.Error("expected a combination of the freeze bits (2..64)");
                else r.constraints_ = x;
            },
            [](const Rigidbody& r, WriteContext&) { return Json(r.constraints_); });

    ComponentRegistry::Register<BoxCollider>("BoxCollider")
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("center", &Collider::center_)
        .Field(
            "size",
            [](BoxCollider& b, const Json& v, ReadContext& c) {
                glm::vec3 x = b.size_;
                FieldTraits<glm::vec3>::Read(v, x, c);
                if (!(x.x >= 0 && x.y >= 0 && x.z >= 0) || !std::isfinite(x.x + x.y + x.z))
                    c.Error("expected three finite sizes of 0 or more");
                else b.size_ = x;
            },
            [](const BoxCollider& b, WriteContext& w) { return FieldTraits<glm::vec3>::Write(b.size_, w); });
    ComponentRegistry::Register<SphereCollider>("SphereCollider")
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("center", &Collider::center_)
        .Field(
            "radius", [finite](SphereCollider& s, const Json& v, ReadContext& c) { finite(v, c, s.radius_, true); },
            [](const SphereCollider& s, WriteContext&) { return Json(s.radius_); });
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider")
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("center", &Collider::center_)
        .Field(
            "radius", [finite](CapsuleCollider& s, const Json& v, ReadContext& c) { finite(v, c, s.radius_, true); },
            [](const CapsuleCollider& s, WriteContext&) { return Json(s.radius_); })
        .Field(
            "height", [finite](CapsuleCollider& s, const Json& v, ReadContext& c) { finite(v, c, s.height_, true); },
            [](const CapsuleCollider& s, WriteContext&) { return Json(s.height_); });
    ComponentRegistry::Register<HexPrismCollider>("HexPrismCollider")
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("center", &Collider::center_)
        .Field(
            "radius", [finite](HexPrismCollider& s, const Json& v, ReadContext& c) { finite(v, c, s.radius_, true); },
            [](const HexPrismCollider& s, WriteContext&) { return Json(s.radius_); })
        .Field(
            "height", [finite](HexPrismCollider& s, const Json& v, ReadContext& c) { finite(v, c, s.height_, true); },
            [](const HexPrismCollider& s, WriteContext&) { return Json(s.height_); });
}

}  // namespace platform::physics
