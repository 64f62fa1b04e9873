#include "platform/physics/hex_prism_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace platform::physics::detail {

namespace {

constexpr int kHexPrismShapeTag = 0x68657870;  // user index of our prism shapes
constexpr float kMinSize = 1e-4f;
// Capsule axes closer than this to the prism's (as a sine, times the half height) are
// treated as parallel; anything tilted more goes to Bullet's general test.
constexpr float kParallel = 1e-6f;

// The 12 points of the core hull (see HexPrismShape).
struct CorePoints {
    btScalar xyz[12 * 3];
    float margin;
};
CorePoints MakeCore(float rx, float rz, float h) {
    CorePoints c{};
    // Bullet grows a hull by its margin; the points are pulled in by it so that the faces
    // stay where the prism's are (a probe of radius 0.5 at a neighbour's centre must not
    // reach the tile beyond it).
    c.margin = std::min(0.02f, std::min({rx, rz, h}) * 0.1f);
    const float apothemScale = 0.8660254f;
    const float kx = std::max(rx * apothemScale - c.margin, kMinSize) / (rx * apothemScale);
    const float kz = std::max(rz * apothemScale - c.margin, kMinSize) / (rz * apothemScale);
    for (int i = 0; i < 6; ++i) {
        const float angle = 1.04719755f * static_cast<float>(i);  // 60 degrees apart
        const float x = std::cos(angle) * rx * kx, z = std::sin(angle) * rz * kz;
        btScalar* bottom = c.xyz + i * 6;
        bottom[0] = x, bottom[1] = c.margin, bottom[2] = z;
        bottom[3] = x, bottom[4] = std::max(h - c.margin, c.margin), bottom[5] = z;
    }
    return c;
}

// Bullet's own vector code is plain C++ here (its SSE forms, which add in another order, are
// for other platforms): the products below follow it lane by lane.
#if defined(__SSE2__) && !defined(BT_USE_SSE_IN_API)
#define HEX_PRISM_SSE 1
#else
#define HEX_PRISM_SSE 0
#endif

// btTransform::invXform, bit for bit: each float adds the same products in the same order as
// Bullet's, three at once, and the fourth is 0 as Bullet's btVector3(x, y, z) leaves it.
btVector3 InvXform(const btTransform& t, const btVector3& p) {
#if HEX_PRISM_SSE
    const btMatrix3x3& b = t.getBasis();
    const __m128 v = _mm_sub_ps(_mm_loadu_ps(p.m_floats), _mm_loadu_ps(t.getOrigin().m_floats));
    __m128 r = _mm_mul_ps(_mm_loadu_ps(b[0].m_floats), _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(b[1].m_floats), _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(b[2].m_floats), _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2))));
    btVector3 out;
    _mm_storeu_ps(out.m_floats, _mm_and_ps(r, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))));
    return out;
#else
    return t.invXform(p);
#endif
}

// A sphere or capsule as Bullet sees it: a point or a segment along the local y axis,
// grown by the radius.
struct Round {
    float radius;
    float halfHeight;
};
bool AsRound(const btCollisionShape* shape, Round& out) {
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        out = {static_cast<const btSphereShape*>(shape)->getRadius(), 0.0f};
        return true;
    }
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        if (capsule->getUpAxis() != 1) return false;
        out = {capsule->getRadius(), capsule->getHalfHeight()};
        return true;
    }
    return false;
}

// The nearest points of a round shape's core and a prism's core, in the prism's frame.
// Returns false when the round shape is tilted against the prism.
struct Nearest {
    btVector3 onRound;  // on the round shape's core (segment or point)
    btVector3 onPrism;  // on the prism's core
    btVector3 normal;   // from the prism toward the round shape
    float distance;     // between the cores; negative when they overlap
};
// The round shape's core in the prism's frame: its centre and the heights its segment spans.
struct RoundCore {
    btVector3 centre;
    float low, high;
};
// False when the round shape is tilted against the prism. For a round shape whose turn is the
// identity, up may give the absolute values of the middle row of the prism's finite turn: they
// are those of the round shape's axis in the prism's frame (the products with the identity's
// zeros are zeros, whose signs the absolute values drop).
[[gnu::always_inline]] inline bool CoreInPrism(const btTransform& prismPose, const Round& round,
                                               const btTransform& roundPose, const btVector3* up, RoundCore& out) {
    out.centre = InvXform(prismPose, roundPose.getOrigin());
    out.low = out.high = out.centre.y();
    if (round.halfHeight > 0.0f) {
        const btVector3 axis = up ? *up : prismPose.getBasis().transpose() * roundPose.getBasis().getColumn(1);
        if ((std::abs(axis.x()) + std::abs(axis.z())) * round.halfHeight > kParallel) return false;
        const float reach = round.halfHeight * std::abs(axis.y());
        out.low -= reach;
        out.high += reach;
    }
    return true;
}

// Whether the cores are provably farther apart than reach, NearestCores's distance included
// (its rounding too): the distance is at least the gap between the heights and at least how
// far the centre lies outside any side's line. False when that does not settle it.
[[gnu::always_inline]] inline bool FartherThan(const HexPrismShape& prism, const RoundCore& core, float reach) {
    const float x = std::abs(core.centre.x()), z = std::abs(core.centre.z());
    float beyond = std::max(prism.bottom() - core.high, core.low - prism.top());
    beyond = std::max(beyond, prism.BeyondSides(x, z));
    // Far more than the rounding of either test at these sizes.
    const float slack = 1e-4f * (1.0f + x + z + std::abs(core.low) + std::abs(core.high) + reach);
    return reach > 0.0f && beyond > reach + slack;
}

void NearestCores(const HexPrismShape& prism, const RoundCore& core, Nearest& out) {
    const btVector3& centre = core.centre;
    const float low = core.low, high = core.high;
    bool inside = false;
    const btVector3 planar = prism.ClosestInPlane(centre, inside);
    // Height of the nearest points when the ranges overlap.
    const float midY = 0.5f * (std::max(low, prism.bottom()) + std::min(high, prism.top()));
    float gap;
    float roundY, prismY;
    if (high < prism.bottom()) {
        roundY = high, prismY = prism.bottom(), gap = prism.bottom() - high;
    } else if (low > prism.top()) {
        roundY = low, prismY = prism.top(), gap = low - prism.top();
    } else {
        roundY = prismY = midY, gap = 0.0f;
    }
    out.onRound = btVector3(centre.x(), roundY, centre.z());
    out.onPrism = btVector3(planar.x(), prismY, planar.z());
    const btVector3 between = out.onRound - out.onPrism;
    const float d2 = between.length2();
    if (!inside && d2 > 1e-12f) {
        out.distance = std::sqrt(d2);
        out.normal = between / out.distance;
        return;
    }
    if (inside && gap > 0.0f) {
        out.distance = gap;
        out.normal = btVector3(0, roundY > prismY ? 1.0f : -1.0f, 0);
        return;
    }
    // The cores overlap: push out through the face that needs the least.
    float best = prism.top() - low;
    out.normal = btVector3(0, 1, 0);
    out.onRound = btVector3(centre.x(), low, centre.z());
    if (high - prism.bottom() < best) {
        best = high - prism.bottom();
        out.normal = btVector3(0, -1, 0);
        out.onRound = btVector3(centre.x(), high, centre.z());
    }
    const btVector3 flat(centre.x(), 0, centre.z());
    for (int i = 0; i < 6; ++i) {
        const float need = prism.offset(i) - prism.outward(i).dot(flat);
        if (need < best) {
            best = need;
            out.normal = prism.outward(i);
            out.onRound = btVector3(centre.x(), midY, centre.z());
        }
    }
    out.distance = -best;
    out.onPrism = out.onRound + out.normal * best;
}
bool NearestCores(const HexPrismShape& prism, const btTransform& prismPose, const Round& round,
                  const btTransform& roundPose, Nearest& out) {
    RoundCore core;
    if (!CoreInPrism(prismPose, round, roundPose, nullptr, core)) return false;
    NearestCores(prism, core, out);
    return true;
}

bool IsIdentity(const btMatrix3x3& m) {
    // The bits of the identity as Bullet writes it (turns of frozen bodies keep them) settle
    // the question cheaply; anything else is compared number by number.
    static constexpr float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    static_assert(sizeof m == sizeof kIdentity);
    if (std::memcmp(&m, kIdentity, sizeof kIdentity) == 0) return true;
    return m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) && m[2] == btVector3(0, 0, 1);
}
bool IsIdentity(const btTransform& t) { return t.getOrigin() == btVector3(0, 0, 0) && IsIdentity(t.getBasis()); }

// A box in a prism's frame, upright (its y axis along the prism's): the centre, its x and z
// half axes in the x-z plane, and its half height.
struct UprightBox {
    btVector3 centre;
    btVector3 u, w;
    float halfHeight;
};
bool AsUprightBox(const btBoxShape& box, const btTransform& prismPose, const btTransform& boxPose, UprightBox& out) {
    const btMatrix3x3 basis = prismPose.getBasis().transpose() * boxPose.getBasis();
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 up = basis.getColumn(1);
    if ((std::abs(up.x()) + std::abs(up.z())) * half.y() > kParallel) return false;
    const btVector3 x = basis.getColumn(0), z = basis.getColumn(2);
    out.centre = prismPose.invXform(boxPose.getOrigin());
    out.u = btVector3(x.x(), 0, x.z()) * half.x();
    out.w = btVector3(z.x(), 0, z.z()) * half.z();
    out.halfHeight = half.y();
    return true;
}

// How far the box's footprint reaches into the prism's hexagon (grown by the margin) along
// the axis where it reaches least; negative when they are apart by at least that much.
float FootprintOverlap(const HexPrismShape& prism, const UprightBox& box, float margin) {
    const btVector3 c(box.centre.x(), 0, box.centre.z());
    float least = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {  // opposite sides share an axis
        const btVector3& n = prism.outward(i);
        const float reach = std::abs(box.u.dot(n)) + std::abs(box.w.dot(n));
        const float at = c.dot(n);
        least = std::min({least, prism.offset(i) + margin - (at - reach), at + reach + prism.offset(i + 3) + margin});
    }
    for (const btVector3& axis : {box.u, box.w}) {
        const float reach = axis.length();
        if (!(reach > 0.0f)) continue;
        const btVector3 n = axis / reach;
        float hi = -std::numeric_limits<float>::infinity(), lo = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 6; ++k) {
            const float d = prism.corner(k).dot(n);
            hi = std::max(hi, d), lo = std::min(lo, d);
        }
        const float at = c.dot(n);
        least = std::min({least, hi + margin - (at - reach), at + reach - (lo - margin)});
    }
    return least;
}

// No more than the box's footprint reaches from its centre along any axis FootprintOverlap
// looks at (the box's own axes are at least as long as their longer part).
float LeastReach(const HexPrismShape& prism, const UprightBox& box) {
    float least = std::max(std::abs(box.u.x()), std::abs(box.u.z()));
    least = std::min(least, std::max(std::abs(box.w.x()), std::abs(box.w.z())));
    for (int i = 0; i < 3; ++i)
        least = std::min(least, std::abs(box.u.dot(prism.outward(i))) + std::abs(box.w.dot(prism.outward(i))));
    return least;
}

// The box's footprint cut to the prism's hexagon grown by the margin: its corners in the
// x-z plane (a rectangle cut by six sides keeps at most ten).
int ClipFootprint(const HexPrismShape& prism, const UprightBox& box, float margin, btVector3 (&out)[10]) {
    btVector3 a[10], b[10];
    const btVector3 c(box.centre.x(), 0, box.centre.z());
    a[0] = c + box.u + box.w, a[1] = c - box.u + box.w, a[2] = c - box.u - box.w, a[3] = c + box.u - box.w;
    btVector3* in = a;
    btVector3* kept = b;
    int n = 4;
    for (int i = 0; i < 6 && n > 0; ++i) {
        const btVector3& normal = prism.outward(i);
        const float limit = prism.offset(i) + margin;
        int m = 0;
        for (int k = 0; k < n && m < 10; ++k) {
            const btVector3& p = in[k];
            const btVector3& q = in[(k + 1) % n];
            const float dp = p.dot(normal) - limit, dq = q.dot(normal) - limit;
            if (dp <= 0.0f) kept[m++] = p;
            if ((dp <= 0.0f) != (dq <= 0.0f) && m < 10) kept[m++] = p + (q - p) * (dp / (dp - dq));
        }
        std::swap(in, kept);
        n = m;
    }
    for (int k = 0; k < n; ++k) out[k] = in[k];
    return n;
}

// Whether the box's footprint lies wholly in the prism's hexagon grown by the margin.
bool FootprintInside(const HexPrismShape& prism, const UprightBox& box, float margin) {
    const btVector3 c(box.centre.x(), 0, box.centre.z());
    for (int i = 0; i < 6; ++i) {
        const btVector3& n = prism.outward(i);
        if (c.dot(n) + std::abs(box.u.dot(n)) + std::abs(box.w.dot(n)) > prism.offset(i) + margin) return false;
    }
    return true;
}

// The middle (mean of the corners) of the part of the footprint over the hexagon.
btVector3 OverlapMiddle(const HexPrismShape& prism, const UprightBox& box, float margin) {
    btVector3 corners[10];
    const int n = ClipFootprint(prism, box, margin, corners);
    btVector3 sum(0, 0, 0);
    for (int k = 0; k < n; ++k) sum += corners[k];
    return n > 0 ? sum / static_cast<float>(n) : btVector3(box.centre.x(), 0, box.centre.z());
}

// btCapsuleShape::getAabb, with the half extents made as one vector: Bullet writes one of
// them into the vector and then reads it whole, which stalls on the store.
void CapsuleAabb(const btCapsuleShape& capsule, const btTransform& t, btVector3& min, btVector3& max) {
    const float r = capsule.getRadius();
    const float along = r + capsule.getHalfHeight();
    const int up = capsule.getUpAxis();
    const btVector3 halfExtents(up == 0 ? along : r, up == 1 ? along : r, up == 2 ? along : r);
    const btMatrix3x3 abs = t.getBasis().absolute();
    const btVector3& center = t.getOrigin();
    const btVector3 extent = halfExtents.dot3(abs[0], abs[1], abs[2]);
    min = center - extent;
    max = center + extent;
}

// A sphere's, capsule's or box's bounds as the shape gives them, without the virtual call.
void ChildAabb(const btCollisionShape* shape, const btTransform& pose, btVector3& min, btVector3& max) {
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
        CapsuleAabb(*static_cast<const btCapsuleShape*>(shape), pose, min, max);
    else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
        static_cast<const btBoxShape*>(shape)->btBoxShape::getAabb(pose, min, max);
    else shape->getAabb(pose, min, max);
}

// The sphere, capsule or box child of a body's compound shape that holds nothing else, or
// nullptr.
const btCollisionShape* SoleChild(const btCollisionShape* shape) {
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (compound->getNumChildShapes() != 1) return nullptr;
    const btCollisionShape* child = compound->getChildShape(0);
    Round round{};
    return AsRound(child, round) || child->getShapeType() == BOX_SHAPE_PROXYTYPE ? child : nullptr;
}

// ---- Manifold points written as Bullet writes them ----------------------------------
// btManifoldResult builds a whole point (most of it zeros) to copy it over the kept one, and
// reaches its objects through wrappers; the pair's test knows them. These do the same
// arithmetic in the same order, so the solver and the contact reports see the same numbers.

// The fields below are all a point has (Bullet 3.24): a point of another size is not ours.
static_assert(sizeof(btManifoldPoint) == 208);

// btManifoldResult::refreshContactPoints for a result between body0 and body1.
void RefreshPoints(btPersistentManifold& m, const btCollisionObject* body0, const btCollisionObject* body1) {
    const int n = m.getNumContacts();
    if (n == 0) return;
    const bool swapped = m.getBody0() != body0;
    const btTransform& trA = (swapped ? body1 : body0)->getWorldTransform();
    const btTransform& trB = (swapped ? body0 : body1)->getWorldTransform();
    // btPersistentManifold::refreshContactPoints
    for (int i = n - 1; i >= 0; --i) {
        btManifoldPoint& pt = m.getContactPoint(i);
        pt.m_positionWorldOnA = trA(pt.m_localPointA);
        pt.m_positionWorldOnB = trB(pt.m_localPointB);
        pt.m_distance1 = (pt.m_positionWorldOnA - pt.m_positionWorldOnB).dot(pt.m_normalWorldOnB);
        pt.m_lifeTime++;
    }
    const float threshold = m.getContactBreakingThreshold();
    for (int i = n - 1; i >= 0; --i) {
        btManifoldPoint& pt = m.getContactPoint(i);
        if (!(pt.m_distance1 <= threshold)) {
            m.removeContactPoint(i);
            continue;
        }
        const btVector3 projectedPoint = pt.m_positionWorldOnA - pt.m_normalWorldOnB * pt.m_distance1;
        const btVector3 projectedDifference = pt.m_positionWorldOnB - projectedPoint;
        if (projectedDifference.dot(projectedDifference) > threshold * threshold) m.removeContactPoint(i);
        else if (gContactProcessedCallback)
            (*gContactProcessedCallback)(pt, const_cast<btCollisionObject*>(m.getBody0()),
                                         const_cast<btCollisionObject*>(m.getBody1()));
    }
}

// What btManifoldResult's callbacks for combining the two objects' materials give: their
// defaults worked out here (the same products, clamped alike), or whatever else is installed.
float Clamped(float friction) {
    const float kMaxFriction = 10.0f;  // Bullet's MAX_FRICTION
    if (friction < -kMaxFriction) friction = -kMaxFriction;
    if (friction > kMaxFriction) friction = kMaxFriction;
    return friction;
}
float CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (gCalculateCombinedFrictionCallback != &btManifoldResult::calculateCombinedFriction)
        return gCalculateCombinedFrictionCallback(a, b);
    return Clamped(a->getFriction() * b->getFriction());
}
float CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    if (gCalculateCombinedRestitutionCallback != &btManifoldResult::calculateCombinedRestitution)
        return gCalculateCombinedRestitutionCallback(a, b);
    return a->getRestitution() * b->getRestitution();
}
float CombinedRollingFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (gCalculateCombinedRollingFrictionCallback != &btManifoldResult::calculateCombinedRollingFriction)
        return gCalculateCombinedRollingFrictionCallback(a, b);
    return Clamped(a->getRollingFriction() * b->getFriction() + b->getRollingFriction() * a->getFriction());
}
float CombinedSpinningFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (gCalculateCombinedSpinningFrictionCallback != &btManifoldResult::calculateCombinedSpinningFriction)
        return gCalculateCombinedSpinningFrictionCallback(a, b);
    return Clamped(a->getSpinningFriction() * b->getFriction() + b->getSpinningFriction() * a->getFriction());
}

// btManifoldResult::addContactPoint for a result between body0 and body1 whose shape
// identifiers are -1 and index0, index1, with the manifold's contact breaking threshold.
// False (and nothing done) where Bullet would do more than keep the point: friction anchors,
// contact stiffness, contact callbacks, a full manifold.
bool AddPoint(btPersistentManifold& m, float threshold, const btCollisionObject* body0, const btCollisionObject* body1,
              int index0, int index1, const btVector3& normalOnB, const btVector3& pointInWorld, float depth) {
    if (depth > threshold) return true;
    const int flags = body0->getCollisionFlags() | body1->getCollisionFlags();
    if (flags & (btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING | btCollisionObject::CF_HAS_FRICTION_ANCHOR))
        return false;
    if (gContactAddedCallback && (flags & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK)) return false;
    const int n = m.getNumContacts();
    if (gContactStartedCallback && n == 0) return false;
    const bool swapped = m.getBody0() != body0;
    const btVector3 pointA = pointInWorld + normalOnB * depth;
    const btVector3 localA = InvXform((swapped ? body1 : body0)->getWorldTransform(), pointA);
    const btVector3 localB = InvXform((swapped ? body0 : body1)->getWorldTransform(), pointInWorld);
    // btPersistentManifold::getCacheEntry
    float shortest = threshold * threshold;
    int kept = -1;
    for (int i = 0; i < n; ++i) {
        const btVector3 diffA = m.getContactPoint(i).m_localPointA - localA;
        const float d = diffA.dot(diffA);
        if (d < shortest) shortest = d, kept = i;
    }
    if (kept < 0 && n == MANIFOLD_CACHE_SIZE) return false;  // Bullet sorts the points to drop one
    if (kept < 0) m.setNumContacts(n + 1);
    btManifoldPoint& pt = m.getContactPoint(kept < 0 ? n : kept);
    pt.m_localPointA = localA;
    pt.m_localPointB = localB;
    pt.m_positionWorldOnB = pointInWorld;
    pt.m_positionWorldOnA = pointA;
    pt.m_normalWorldOnB = normalOnB;
    pt.m_distance1 = depth;
    pt.m_combinedFriction = CombinedFriction(body0, body1);
    pt.m_combinedRestitution = CombinedRestitution(body0, body1);
    pt.m_combinedRollingFriction = CombinedRollingFriction(body0, body1);
    pt.m_combinedSpinningFriction = CombinedSpinningFriction(body0, body1);
    pt.m_partId0 = -1;
    pt.m_partId1 = -1;
    pt.m_index0 = swapped ? index1 : index0;
    pt.m_index1 = swapped ? index0 : index1;
    pt.m_contactPointFlags = 0;
    pt.m_contactMotion1 = 0.0f;
    pt.m_contactMotion2 = 0.0f;
    pt.m_contactCFM = 0.0f;
    pt.m_contactERP = 0.0f;
    pt.m_frictionCFM = 0.0f;
    btVector3 dir1(0, 0, 0), dir2(0, 0, 0);
    btPlaneSpace1(normalOnB, dir1, dir2);
    pt.m_lateralFrictionDir1 = dir1;
    pt.m_lateralFrictionDir2 = dir2;
    if (kept < 0) {
        // A new point; a kept one keeps what the solver learnt of it, and its age.
        pt.m_userPersistentData = nullptr;
        pt.m_appliedImpulse = 0.0f;
        pt.m_prevRHS = 0.0f;
        pt.m_appliedImpulseLateral1 = 0.0f;
        pt.m_appliedImpulseLateral2 = 0.0f;
        pt.m_lifeTime = 0;
    }
    return true;
}

// Spheres and upright capsules against a hex prism, in either order, also as the sole child
// of a body's compound shape (the body's own shape is always a compound). For a compound this
// does what Bullet's compound test does around its child's test, so that contacts come and
// go at the same steps: the child is tested only while its box overlaps the prism's (seen
// from the world and from the body), and its points are dropped as soon as the boxes part.
// Tilted capsules fall back to the configuration's algorithm for the pair of shapes.
class RoundPrismAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    RoundPrismAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool prismFirst)
        : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(ci.m_manifold), prismFirst_(prismFirst) {}
    ~RoundPrismAlgorithm() override { Drop(); }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        const btCollisionObjectWrapper* prismWrap = prismFirst_ ? body0 : body1;
        const btCollisionObjectWrapper* roundWrap = prismFirst_ ? body1 : body0;
        const btCollisionShape* child = SoleChild(roundWrap->getCollisionShape());
        if (!child) {
            // A plain sphere or capsule: Bullet's test in the pair's order.
            if (prismFirst_) Test(prismWrap, roundWrap, roundWrap, prismWrap, info, result);
            else Test(roundWrap, prismWrap, roundWrap, prismWrap, info, result);
            return;
        }
        const auto* compound = static_cast<const btCompoundShape*>(roundWrap->getCollisionShape());
        const btTransform& bodyPose = roundWrap->getWorldTransform();
        // The same products as Bullet's, skipped where a factor is exactly the identity (a
        // collider at the body's origin, a body that does not turn): the results are equal.
        const btTransform childPose = AtOrigin(compound) ? bodyPose : bodyPose * compound->getChildTransform(0);
        const Boxes boxes = MeetBoxes(prismWrap->getCollisionShape(), prismWrap->getWorldTransform(), compound, child,
                                      bodyPose, childPose, IsIdentity(bodyPose.getBasis()));
        const bool overlap = boxes.overlap;
        const bool test = boxes.test;
        // A trigger's test below starts its points afresh.
        if (manifold_ && ownManifold_ && manifold_->getNumContacts() && !(test && Trigger(prismWrap, roundWrap))) {
            result->setPersistentManifold(manifold_);
            result->refreshContactPoints();
        }
        if (test) {
            btCollisionObjectWrapper childWrap(roundWrap, child, roundWrap->getCollisionObject(), childPose, -1, 0);
            // The result sees the child in the body's place, as the compound test shows it.
            const bool bodyFirst = result->getBody0Internal() == roundWrap->getCollisionObject();
            const btCollisionObjectWrapper* saved = bodyFirst ? result->getBody0Wrap() : result->getBody1Wrap();
            if (bodyFirst) {
                result->setBody0Wrap(&childWrap);
                result->setShapeIdentifiersA(-1, 0);
            } else {
                result->setBody1Wrap(&childWrap);
                result->setShapeIdentifiersB(-1, 0);
            }
            Test(&childWrap, prismWrap, &childWrap, prismWrap, info, result);
            if (bodyFirst) result->setBody0Wrap(saved);
            else result->setBody1Wrap(saved);
        }
        if (!overlap) Drop();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
        if (fallback_) fallback_->getAllContactManifolds(manifolds);
    }

    // processCollision for the pair's own test (called with the pair's objects by the near
    // callback in place of Bullet's dispatch, which would wrap them and make a result): a body's
    // sole sphere, upright capsule or box against a prism. The same steps as processCollision's,
    // with the points written directly. False, having done nothing, for any other pair.
    bool ProcessPair(const btCollisionObject* body0, const btCollisionObject* body1) {
        const btCollisionObject* prismObject = prismFirst_ ? body0 : body1;
        const btCollisionObject* bodyObject = prismFirst_ ? body1 : body0;
        const btCollisionShape* shape = bodyObject->getCollisionShape();
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const BodyShape& body = BodyOf(compound);
        const HexPrismShape* prism = AsHexPrism(prismObject->getCollisionShape());
        const btCollisionShape* child = body.child;
        if (!child || !prism) return false;
        const bool isBox = child->getShapeType() == BOX_SHAPE_PROXYTYPE;
        if (!body.round && !isBox) return false;
        const btTransform& bodyPose = bodyObject->getWorldTransform();
        const btTransform& prismPose = prismObject->getWorldTransform();
        // As processCollision places the child.
        btTransform placed;
        const btTransform& childPose =
            body.atOrigin ? bodyPose : (placed = bodyPose * compound->getChildTransform(0), placed);
        const bool upright = IsIdentity(bodyPose.getBasis());
        const Boxes boxes = upright && body.atOrigin
                                ? MeetBoxesUpright(*prism, *prismObject, compound, body, bodyPose)
                                : MeetBoxes(prism, prismPose, compound, child, bodyPose, childPose, upright);
        // Found whenever the child is tested; false where the general test decides (a tilted
        // capsule or box, a box beside the prism).
        RoundCore core;
        BoxTouch touch;
        // The child's turn is the body's; box_ holds the prism's now (MeetBoxes made it).
        const btVector3* up = upright && body.atOrigin && box_.finiteTurn ? &box_.up : nullptr;
        if (boxes.test && !(isBox ? FindBoxTouch(*prism, prismPose, child, childPose, child, prism, touch)
                                  : CoreInPrism(prismPose, body.shape, childPose, up, core)))
            return false;

        const bool trigger = !prismObject->hasContactResponse() || !bodyObject->hasContactResponse();
        if (manifold_ && ownManifold_ && !(boxes.test && trigger)) RefreshPoints(*manifold_, body0, body1);
        if (boxes.test) {
            // TestRound or TestBox, the body's child in the body's place.
            if (!manifold_) {
                manifold_ = m_dispatcher->getNewManifold(bodyObject, prismObject);
                ownManifold_ = true;
            }
            const float threshold = manifold_->getContactBreakingThreshold();
            // The child is part 0 of the body; the prism has no parts.
            const int index0 = prismFirst_ ? -1 : 0, index1 = prismFirst_ ? 0 : -1;
            // The point TestBox or TestRound adds, if any.
            bool fresh = false, touching;
            btVector3 normal, point;
            float depth;
            if (isBox) {
                touching = !touch.apart;
                if (touching) normal = touch.up, point = touch.onTop, depth = touch.gap;
            } else {
                fresh = ownManifold_ && trigger;
                if (fresh) manifold_->clearManifold();
                // Most tested pairs are a body beside a tile it does not touch: when that is
                // plain from the heights and the sides' lines, the nearest points are not needed.
                touching = !FartherThan(*prism, core, prism->getMargin() + body.shape.radius + threshold);
                if (touching) {
                    Nearest near;
                    NearestCores(*prism, core, near);
                    depth = near.distance - prism->getMargin() - body.shape.radius;
                    touching = depth <= threshold;
                    if (touching) {
                        normal = prismPose.getBasis() * near.normal;  // toward the body
                        point = prismPose(near.onPrism) + normal * prism->getMargin();
                    }
                }
            }
            if (touching && !AddPoint(*manifold_, threshold, body0, body1, index0, index1, normal, point, depth))
                AddPointAsBullet(body0, body1, compound, childPose, index0, index1, normal, point, depth);
            if (ownManifold_ && !fresh) RefreshPoints(*manifold_, body0, body1);
            DropFallback();
        }
        if (!boxes.overlap) Drop();
        return true;
    }

private:
    // Whether the compound's only child sits at the body's origin (kept while the compound
    // stays as it is).
    bool AtOrigin(const btCompoundShape* compound) { return BodyOf(compound).atOrigin; }

    // What a body's compound holds, kept while the compound stays as it is: a collider's
    // shape is never changed but made anew, with a new compound.
    struct BodyShape {
        const btCompoundShape* compound = nullptr;
        const btCollisionShape* child = nullptr;  // the sole sphere, capsule or box
        int revision = 0;
        Round shape{};
        bool atOrigin = false;  // the child sits at the body's origin
        bool round = false;     // the child is a sphere or upright capsule (shape)
        // An upright capsule whose box at an unturned pose is its centre plus and minus its
        // half extents.
        bool capsuleBox = false;
    };
    const BodyShape& BodyOf(const btCompoundShape* compound) {
        if (compound == body_.compound && compound->getUpdateRevision() == body_.revision) return body_;
        body_ = BodyShape{};
        body_.compound = compound;
        body_.revision = compound->getUpdateRevision();
        body_.child = SoleChild(compound);
        if (!body_.child) return body_;
        body_.atOrigin = IsIdentity(compound->getChildTransform(0));
        body_.round = AsRound(body_.child, body_.shape);
        // At a turn of exactly the identity, Bullet's extent of a capsule's box (its half
        // extents times the turn's absolute, row by row) is ones and zeros times the half
        // extents, summed: the half extents themselves while they are finite (but for the sign
        // of a zero, which no comparison of boxes sees).
        body_.capsuleBox = body_.round && body_.child->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
                           std::isfinite(body_.shape.radius) &&
                           std::isfinite(body_.shape.radius + body_.shape.halfHeight);
        return body_;
    }

    // What Bullet's compound test decides about the sole child: whether its box overlaps the
    // prism's, and whether it is tested (the boxes overlap seen from the world and from the
    // body). Upright tells that the body's turn is exactly the identity.
    struct Boxes {
        bool overlap, test;
    };
    Boxes MeetBoxes(const btCollisionShape* prismShape, const btTransform& prismPose, const btCompoundShape* compound,
                    const btCollisionShape* child, const btTransform& bodyPose, const btTransform& childPose,
                    bool upright) {
        const HexPrismShape* hex = AsHexPrism(prismShape);
        // A prism's box depends on its turn only through its centre's offset and its half
        // extents (a pair of bodies that turn is rare: they are found afresh).
        if (hex) {
            box_ = PrismBox(*hex, prismPose);
            boxRevision_ = kNoRevision;
        }
        // The prism's box at a pose with that turn or with any other.
        const auto prismAabb = [&](const btTransform& pose, bool sameTurn, btVector3& min, btVector3& max) {
            if (hex && sameTurn) box_.At(pose.getOrigin(), min, max);
            else if (hex) hex->HexPrismShape::getAabb(pose, min, max);
            else prismShape->getAabb(pose, min, max);
        };
        btVector3 min0, max0, min1, max1;
        ChildAabb(child, childPose, min0, max0);
        prismAabb(prismPose, true, min1, max1);
        const bool overlap = BoxesOverlap(min0, max0, min1, max1);
        bool seenFromBody = true;
        if (const btDbvt* tree = compound->getDynamicAabbTree(); tree && tree->m_root) {
            btVector3 min2, max2;
            const btTransform prismInBody =
                upright ? btTransform(prismPose.getBasis(), prismPose.getOrigin() - bodyPose.getOrigin())
                        : bodyPose.inverse() * prismPose;
            prismAabb(prismInBody, upright, min2, max2);
            seenFromBody = BoxesOverlap(tree->m_root->volume.Mins(), tree->m_root->volume.Maxs(), min2, max2);
        }
        return {overlap, seenFromBody && overlap};
    }

    // MeetBoxes for a body whose turn is exactly the identity and whose child sits at its
    // origin. The prism's box is not worked out again while its object keeps its update
    // revision (Bullet counts every move of an object in it).
    Boxes MeetBoxesUpright(const HexPrismShape& prism, const btCollisionObject& prismObject,
                           const btCompoundShape* compound, const BodyShape& body, const btTransform& bodyPose) {
        const btTransform& prismPose = prismObject.getWorldTransform();
        if (&prism != box_.shape || prismObject.getUpdateRevisionInternal() != boxRevision_) {
            box_ = PrismBox(prism, prismPose);
            boxRevision_ = prismObject.getUpdateRevisionInternal();
        }
#if HEX_PRISM_SSE
        // The same sums, three at once (only compared: the fourth floats do not matter).
        const __m128 origin = _mm_loadu_ps(bodyPose.getOrigin().m_floats);
        __m128 min0, max0;
        if (body.capsuleBox) {
            const float r = body.shape.radius;
            const __m128 half = _mm_setr_ps(r, r + body.shape.halfHeight, r, 0.0f);
            min0 = _mm_sub_ps(origin, half);
            max0 = _mm_add_ps(origin, half);
        } else {
            btVector3 min, max;
            ChildAabb(body.child, bodyPose, min, max);
            min0 = _mm_loadu_ps(min.m_floats), max0 = _mm_loadu_ps(max.m_floats);
        }
        if (!BoxesOverlap(min0, max0, _mm_loadu_ps(box_.worldMin.m_floats), _mm_loadu_ps(box_.worldMax.m_floats)))
            return {false, false};
        const btDbvt* tree = compound->getDynamicAabbTree();
        if (!tree || !tree->m_root) return {true, true};
        const __m128 centre = _mm_add_ps(_mm_loadu_ps(box_.offset.m_floats),
                                         _mm_sub_ps(_mm_loadu_ps(prismPose.getOrigin().m_floats), origin));
        const __m128 extent = _mm_loadu_ps(box_.extent.m_floats);
        return {true, BoxesOverlap(_mm_loadu_ps(tree->m_root->volume.Mins().m_floats),
                                   _mm_loadu_ps(tree->m_root->volume.Maxs().m_floats), _mm_sub_ps(centre, extent),
                                   _mm_add_ps(centre, extent))};
#else
        btVector3 min0, max0;
        if (body.capsuleBox) {
            // btCapsuleShape::getAabb, its up axis y
            const float r = body.shape.radius;
            const btVector3 half(r, r + body.shape.halfHeight, r);
            min0 = bodyPose.getOrigin() - half;
            max0 = bodyPose.getOrigin() + half;
        } else {
            ChildAabb(body.child, bodyPose, min0, max0);
        }
        if (!BoxesOverlap(min0, max0, box_.worldMin, box_.worldMax)) return {false, false};
        const btDbvt* tree = compound->getDynamicAabbTree();
        if (!tree || !tree->m_root) return {true, true};
        btVector3 min2, max2;
        box_.At(prismPose.getOrigin() - bodyPose.getOrigin(), min2, max2);
        return {true, BoxesOverlap(tree->m_root->volume.Mins(), tree->m_root->volume.Maxs(), min2, max2)};
#endif
    }

    // The point as processCollision gives it, through a result that sees the child in the
    // body's place (for the cases AddPoint leaves to Bullet).
    void AddPointAsBullet(const btCollisionObject* body0, const btCollisionObject* body1,
                          const btCompoundShape* compound, const btTransform& childPose, int index0, int index1,
                          const btVector3& normal, const btVector3& point, float depth) {
        const btCollisionObject* bodyObject = prismFirst_ ? body1 : body0;
        const btCollisionObject* prismObject = prismFirst_ ? body0 : body1;
        const btCollisionObjectWrapper bodyWrap(nullptr, compound, bodyObject, bodyObject->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper childWrap(&bodyWrap, compound->getChildShape(0), bodyObject, childPose, -1, 0);
        const btCollisionObjectWrapper prismWrap(nullptr, prismObject->getCollisionShape(), prismObject,
                                                 prismObject->getWorldTransform(), -1, -1);
        btManifoldResult result(prismFirst_ ? &prismWrap : &childWrap, prismFirst_ ? &childWrap : &prismWrap);
        result.setPersistentManifold(manifold_);
        result.setShapeIdentifiersA(-1, index0);
        result.setShapeIdentifiersB(-1, index1);
        result.addContactPoint(normal, point, depth);
    }

    // The test of the two shapes, first and second in the manifold's order (the general
    // test's A and B); shapeWrap is the sphere, capsule or box.
    void Test(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
              const btCollisionObjectWrapper* shapeWrap, const btCollisionObjectWrapper* prismWrap,
              const btDispatcherInfo& info, btManifoldResult* result) {
        const HexPrismShape* prism = AsHexPrism(prismWrap->getCollisionShape());
        if (prism && (shapeWrap->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE
                          ? TestBox(first, second, shapeWrap, prismWrap, *prism, result)
                          : TestRound(first, second, shapeWrap, prismWrap, *prism, result))) {
            // Points the general test left would stay in its manifold.
            DropFallback();
            return;
        }
        if (ownManifold_) manifold_->clearManifold();
        if (!fallback_) {
            // What the dispatcher would have used without us.
            btCollisionConfiguration* config =
                static_cast<btCollisionDispatcher*>(m_dispatcher)->getCollisionConfiguration();
            btCollisionAlgorithmConstructionInfo ci;  // the two-argument one leaves the manifold unset
            ci.m_dispatcher1 = m_dispatcher;
            fallback_ = config
                            ->getCollisionAlgorithmCreateFunc(first->getCollisionShape()->getShapeType(),
                                                              second->getCollisionShape()->getShapeType())
                            ->CreateCollisionAlgorithm(ci, first, second);
        }
        fallback_->processCollision(first, second, info, result);
    }

    void UseManifold(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
                     btManifoldResult* result) {
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(first->getCollisionObject(), second->getCollisionObject());
            ownManifold_ = true;
        }
        result->setPersistentManifold(manifold_);
    }

    // False for a tilted capsule.
    bool TestRound(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
                   const btCollisionObjectWrapper* roundWrap, const btCollisionObjectWrapper* prismWrap,
                   const HexPrismShape& prism, btManifoldResult* result) {
        Round round{};
        Nearest near{};
        if (!AsRound(roundWrap->getCollisionShape(), round) ||
            !NearestCores(prism, prismWrap->getWorldTransform(), round, roundWrap->getWorldTransform(), near))
            return false;
        UseManifold(first, second, result);
        // A trigger only tells whether it touches: its one point is this step's, and kept
        // points need not be followed.
        const bool fresh = ownManifold_ && Trigger(first, second);
        if (fresh) manifold_->clearManifold();
        const float depth = near.distance - prism.getMargin() - round.radius;
        if (depth <= manifold_->getContactBreakingThreshold()) {
            const btTransform& pose = prismWrap->getWorldTransform();
            const btVector3 normal = pose.getBasis() * near.normal;  // toward the round shape
            // Bullet's convention: the point is on the second, the normal points from it
            // toward the first.
            if (first == roundWrap)
                result->addContactPoint(normal, pose(near.onPrism) + normal * prism.getMargin(), depth);
            else result->addContactPoint(-normal, pose(near.onRound) - normal * round.radius, depth);
        }
        if (ownManifold_ && !fresh) result->refreshContactPoints();
        return true;
    }

    // An upright box over the prism's top touches it with its bottom face: one point, as
    // the general test finds, under the middle of the part of the face above the top (the
    // box's frozen turn keeps it upright; its resting is what matters). False when the box is
    // tilted, beside the prism or sunk deeper than it reaches over the top.
    bool TestBox(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
                 const btCollisionObjectWrapper* boxWrap, const btCollisionObjectWrapper* prismWrap,
                 const HexPrismShape& prism, btManifoldResult* result) {
        BoxTouch touch{};
        if (!FindBoxTouch(prism, prismWrap->getWorldTransform(), boxWrap->getCollisionShape(),
                          boxWrap->getWorldTransform(), first->getCollisionShape(), second->getCollisionShape(), touch))
            return false;
        UseManifold(first, second, result);
        if (!touch.apart) {
            if (first == boxWrap) result->addContactPoint(touch.up, touch.onTop, touch.gap);
            else result->addContactPoint(-touch.up, touch.onTop + touch.up * touch.gap, touch.gap);
        }
        if (ownManifold_) result->refreshContactPoints();
        return true;
    }

    // What TestBox finds before it touches the manifold: whether the box is out of reach, and
    // else its point (on the prism's top, the normal up toward the box). False when the general
    // test must decide. The threshold is the manifold's, or the one a new manifold of the two
    // shapes gets.
    struct BoxTouch {
        bool apart;
        btVector3 up, onTop;
        float gap;
    };
    bool FindBoxTouch(const HexPrismShape& prism, const btTransform& pose, const btCollisionShape* boxShape,
                      const btTransform& boxPose, const btCollisionShape* firstShape,
                      const btCollisionShape* secondShape, BoxTouch& out) const {
        UprightBox box{};
        if (!AsUprightBox(*static_cast<const btBoxShape*>(boxShape), pose, boxPose, box)) return false;
        const float margin = prism.getMargin();
        const float top = prism.top() + margin;
        const float gap = box.centre.y() - box.halfHeight - top;  // bottom face over the top face
        const bool inside = FootprintInside(prism, box, margin);
        // A footprint wholly over the top reaches in by twice its reach on every axis, far more
        // than a box resting there sinks: only the sign of the comparisons below matters then.
        const float least = inside ? LeastReach(prism, box) : 0.0f;
        const float overlap = least > margin && -gap < least - margin ? std::numeric_limits<float>::infinity()
                                                                      : FootprintOverlap(prism, box, margin);
        const float threshold = manifold_
                                    ? manifold_->getContactBreakingThreshold()
                                    : std::min(firstShape->getContactBreakingThreshold(gContactBreakingThreshold),
                                               secondShape->getContactBreakingThreshold(gContactBreakingThreshold));
        out.apart = overlap < -threshold || gap > threshold;
        if (!out.apart && (overlap <= 0.0f || box.centre.y() < top || -gap >= overlap)) return false;
        if (!out.apart) {
            btVector3 middle(box.centre.x(), 0, box.centre.z());
            if (!inside) middle = OverlapMiddle(prism, box, margin);
            out.up = pose.getBasis().getColumn(1);  // toward the box
            out.onTop = pose(btVector3(middle.x(), top, middle.z()));
            out.gap = gap;
        }
        return true;
    }

    // Whether either side has no contact response (a trigger), so that only touching counts.
    static bool Trigger(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
        return !a->getCollisionObject()->hasContactResponse() || !b->getCollisionObject()->hasContactResponse();
    }

    void DropFallback() {
        if (!fallback_) return;
        fallback_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(fallback_);
        fallback_ = nullptr;
    }

    // Forgets the pair's points (and the fallback with its own).
    void Drop() {
        DropFallback();
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
        if (ownManifold_) manifold_ = nullptr;
        ownManifold_ = false;
    }

    // The prism's box parts for its turn (see TurnedBox), its box at its pose, and what its
    // turn tells CoreInPrism, with the prism they are for.
    struct PrismBox : TurnedBox {
        PrismBox() = default;
        PrismBox(const HexPrismShape& prism, const btTransform& pose)
            : TurnedBox(pose.getBasis(), LocalCenter(prism), LocalHalfExtents(prism)), shape(&prism) {
            At(pose.getOrigin(), worldMin, worldMax);
            const btMatrix3x3& turn = pose.getBasis();
            up = btVector3(std::abs(turn[1].x()), std::abs(turn[1].y()), std::abs(turn[1].z()));
            finiteTurn = true;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) finiteTurn = finiteTurn && std::isfinite(turn[row][col]);
        }
        static btVector3 LocalCenter(const HexPrismShape& prism) {
            btVector3 localMin, localMax;
            prism.localBox(localMin, localMax);
            return btScalar(0.5) * (localMax + localMin);
        }
        static btVector3 LocalHalfExtents(const HexPrismShape& prism) {
            btVector3 localMin, localMax;
            prism.localBox(localMin, localMax);
            const float margin = prism.getMargin();
            return btScalar(0.5) * (localMax - localMin) + btVector3(margin, margin, margin);
        }
        btVector3 worldMin, worldMax;
        btVector3 up;  // absolute values of the turn's middle row
        const HexPrismShape* shape = nullptr;
        bool finiteTurn = false;
    };

    // In an order that packs them: the pool's blocks are small (see below).
    PrismBox box_;
    btPersistentManifold* manifold_;
    btCollisionAlgorithm* fallback_ = nullptr;
    BodyShape body_;
    // The update revision of the prism's object that box_ was found for (see MeetBoxesUpright).
    static constexpr int kNoRevision = std::numeric_limits<int>::min();
    int boxRevision_ = kNoRevision;
    bool ownManifold_ = false;
    bool prismFirst_;
};

// The dispatcher's pool keeps blocks of the largest of Bullet's own algorithms.
static_assert(sizeof(RoundPrismAlgorithm) <= sizeof(btCompoundCompoundCollisionAlgorithm));

struct RoundPrismCreateFunc final : btCollisionAlgorithmCreateFunc {
    explicit RoundPrismCreateFunc(bool prismFirst) : prismFirst(prismFirst) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        const btCollisionShape* round = (prismFirst ? body1 : body0)->getCollisionShape();
        if (round->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && !SoleChild(round)) {
            // Bodies of several shapes keep Bullet's compound test.
            btCollisionConfiguration* config =
                static_cast<btCollisionDispatcher*>(ci.m_dispatcher1)->getCollisionConfiguration();
            return config
                ->getCollisionAlgorithmCreateFunc(body0->getCollisionShape()->getShapeType(),
                                                  body1->getCollisionShape()->getShapeType())
                ->CreateCollisionAlgorithm(ci, body0, body1);
        }
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundPrismAlgorithm));
        return new (memory) RoundPrismAlgorithm(ci, body0, body1, prismFirst);
    }
    bool prismFirst;
};

}  // namespace

HexPrismShape::HexPrismShape(float rx, float rz, float height) {
    const CorePoints core = MakeCore(rx, rz, height);
    for (int i = 0; i < 12; ++i) addPoint(btVector3(core.xyz[i * 3], core.xyz[i * 3 + 1], core.xyz[i * 3 + 2]), false);
    setMargin(core.margin);
    recalcLocalAabb();
    setUserIndex(kHexPrismShapeTag);
    for (int i = 0; i < 6; ++i) corners_[i] = btVector3(core.xyz[i * 6], 0, core.xyz[i * 6 + 2]);
    bottom_ = core.xyz[1];
    top_ = core.xyz[4];
    for (int i = 0; i < 6; ++i) {
        const btVector3 edge = corners_[(i + 1) % 6] - corners_[i];
        outward_[i] = btVector3(edge.z(), 0, -edge.x()).normalized();
        offset_[i] = outward_[i].dot(corners_[i]);
    }
    regular_ = rx == rz;
    apothem_ = corners_[1].z();
    halfSide_ = corners_[1].x();
}

btVector3 HexPrismShape::ClosestInPlane(const btVector3& p, bool& inside) const {
    if (regular_) {
        // Folded into the sector over the +z side by the hexagon's mirror lines.
        const float kx = -0.8660254f, kz = 0.5f;
        float x = std::abs(p.x()), z = std::abs(p.z());
        const float d = kx * x + kz * z;
        const bool mirrored = d < 0.0f;
        if (mirrored) x -= 2.0f * d * kx, z -= 2.0f * d * kz;
        inside = z <= apothem_;
        if (inside) return p;
        float cx = std::clamp(x, -halfSide_, halfSide_), cz = apothem_;
        if (mirrored) {
            const float e = kx * cx + kz * cz;
            cx -= 2.0f * e * kx, cz -= 2.0f * e * kz;
        }
        return btVector3(std::copysign(cx, p.x()), p.y(), std::copysign(cz, p.z()));
    }
    const btVector3 flat(p.x(), 0, p.z());
    inside = true;
    for (int i = 0; i < 6; ++i)
        if (outward_[i].dot(flat) > offset_[i]) inside = false;
    if (inside) return p;
    btVector3 best = corners_[0];
    float bestD2 = (flat - best).length2();
    for (int i = 0; i < 6; ++i) {
        const btVector3& a = corners_[i];
        const btVector3 edge = corners_[(i + 1) % 6] - a;
        const float t = std::clamp((flat - a).dot(edge) / edge.length2(), 0.0f, 1.0f);
        const btVector3 q = a + edge * t;
        const float d2 = (flat - q).length2();
        if (d2 < bestD2) bestD2 = d2, best = q;
    }
    return btVector3(best.x(), p.y(), best.z());
}

float HexPrismShape::BeyondSides(float x, float z) const {
    if (regular_) return std::max(z, 0.8660254f * x + 0.5f * z) - apothem_;  // the sides facing that quarter
    float beyond = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < 6; ++i) beyond = std::max(beyond, outward_[i].x() * x + outward_[i].z() * z - offset_[i]);
    return beyond;
}

const HexPrismShape* AsHexPrism(const btCollisionShape* shape) {
    return shape && shape->getUserIndex() == kHexPrismShapeTag ? static_cast<const HexPrismShape*>(shape) : nullptr;
}

bool ProcessHexPrismPair(btBroadphasePair& pair) {
    btCollisionAlgorithm* algorithm = pair.m_algorithm;
    if (!algorithm || typeid(RoundPrismAlgorithm) != typeid(*algorithm)) return false;
    return static_cast<RoundPrismAlgorithm*>(algorithm)->ProcessPair(
        static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
        static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
}

void UseHexPrismAlgorithms(btCollisionDispatcher& dispatcher) {
    // Stateless, shared by every world (the dispatcher keeps raw pointers to them).
    static RoundPrismCreateFunc roundFirst(false), prismFirst(true);
    for (int shape : {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(shape, CONVEX_HULL_SHAPE_PROXYTYPE, &roundFirst);
        dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, shape, &prismFirst);
    }
}

}  // namespace platform::physics::detail

// ---- Ray casts against a prism ----------------------------------------------------------

namespace platform::physics::detail {

PrismRay RayTestHexPrism(const HexPrismShape& prism, const btVector3& from, const btVector3& to, float& fraction,
                         btVector3& normal) {
    // The eight faces of the prism as Bullet sees it (each core face pushed out by the
    // margin): six sides, then the bottom and the top.
    const float margin = prism.getMargin();
    btVector3 n[8];
    float d[8];
    for (int i = 0; i < 6; ++i) n[i] = prism.outward(i), d[i] = prism.offset(i) + margin;
    n[6] = btVector3(0, -1, 0), d[6] = margin - prism.bottom();
    n[7] = btVector3(0, 1, 0), d[7] = prism.top() + margin;

    const btVector3 along = to - from;
    float enter = 0.0f, leave = 1.0f;
    int face = -1;
    float start[8];  // how far outside each face the ray starts
    int outside = 0;
    for (int i = 0; i < 8; ++i) {
        start[i] = n[i].dot(from) - d[i];
        const float rate = n[i].dot(along);
        if (start[i] > 0.0f) ++outside;
        if (rate == 0.0f) {
            if (start[i] > 0.0f) return PrismRay::Miss;
            continue;
        }
        const float t = -start[i] / rate;
        if (rate < 0.0f) {
            if (start[i] > 0.0f && t > enter) enter = t, face = i;
        } else if (t < leave) {
            leave = t;
        }
        if (start[i] > 0.0f && rate > 0.0f) return PrismRay::Miss;  // moving away from a face it is outside of
    }

    if (outside == 0) {
        // Inside the sharp prism: inside Bullet's too unless near a rounded edge, which is
        // where the origin lies within the margin of two faces or more.
        int near = 0;
        for (int i = 0; i < 8; ++i)
            if (start[i] > -margin) ++near;
        return near <= 1 ? PrismRay::Miss : PrismRay::Unsure;
    }
    if (face < 0 || enter > leave) {
        // Missing the sharp prism, it misses the rounded one inside it too.
        return PrismRay::Miss;
    }
    if (!(enter > 0.0f)) return PrismRay::Miss;

    // The point met lies on the flat part of the face when, pulled in by the margin, it lies
    // in the core: then nothing of the rounded shape (which the sharp prism holds) comes first.
    const btVector3 point = from + along * enter;
    const btVector3 core = point - n[face] * margin;
    for (int i = 0; i < 8; ++i) {
        if (i == face) continue;
        if (n[i].dot(core) - (d[i] - margin) > -1e-6f) return PrismRay::Unsure;
    }
    fraction = enter;
    normal = n[face];
    return PrismRay::Hit;
}

}  // namespace platform::physics::detail
