#include "platform/physics/hex_prism_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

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
bool NearestCores(const HexPrismShape& prism, const btTransform& prismPose, const Round& round,
                  const btTransform& roundPose, Nearest& out) {
    const btVector3 centre = prismPose.invXform(roundPose.getOrigin());
    float low = centre.y(), high = centre.y();
    if (round.halfHeight > 0.0f) {
        const btVector3 axis = prismPose.getBasis().transpose() * roundPose.getBasis().getColumn(1);
        if ((std::abs(axis.x()) + std::abs(axis.z())) * round.halfHeight > kParallel) return false;
        const float reach = round.halfHeight * std::abs(axis.y());
        low -= reach;
        high += reach;
    }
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
        return true;
    }
    if (inside && gap > 0.0f) {
        out.distance = gap;
        out.normal = btVector3(0, roundY > prismY ? 1.0f : -1.0f, 0);
        return true;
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
    return true;
}

bool IsIdentity(const btMatrix3x3& m) {
    // The bits of the identity as Bullet writes it (turns of frozen bodies keep them) settle
    // the question cheaply; anything else is compared number by number.
    static const btMatrix3x3 kIdentity = btMatrix3x3::getIdentity();
    if (std::memcmp(&m, &kIdentity, sizeof m) == 0) return true;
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

// A sphere's, capsule's or box's bounds as the shape gives them, without the virtual call.
void ChildAabb(const btCollisionShape* shape, const btTransform& pose, btVector3& min, btVector3& max) {
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
        static_cast<const btCapsuleShape*>(shape)->btCapsuleShape::getAabb(pose, min, max);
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
        const btCollisionShape* prismShape = prismWrap->getCollisionShape();
        const HexPrismShape* hex = AsHexPrism(prismShape);
        const btTransform& prismPose = prismWrap->getWorldTransform();
        // A prism's box depends on its turn only through its centre's offset and its half
        // extents, which are kept while the turn stays (a tile keeps its turn).
        if (hex && (hex != box_.shape || std::memcmp(&box_.basis, &prismPose.getBasis(), sizeof box_.basis) != 0))
            box_ = PrismBox(*hex, prismPose.getBasis());
        // The prism's box at a pose with that turn or with any other.
        const auto prismAabb = [&](const btTransform& pose, bool sameTurn, btVector3& min, btVector3& max) {
            if (hex && sameTurn) box_.At(pose.getOrigin(), min, max);
            else if (hex) hex->HexPrismShape::getAabb(pose, min, max);
            else prismShape->getAabb(pose, min, max);
        };
        // The same products as Bullet's, skipped where a factor is exactly the identity (a
        // collider at the body's origin, a body that does not turn): the results are equal.
        const btTransform& bodyPose = roundWrap->getWorldTransform();
        if (compound != compound_ || compound->getUpdateRevision() != compoundRevision_) {
            compound_ = compound;
            compoundRevision_ = compound->getUpdateRevision();
            childAtOrigin_ = IsIdentity(compound->getChildTransform(0));
        }
        const btTransform childPose = childAtOrigin_ ? bodyPose : bodyPose * compound->getChildTransform(0);
        btVector3 min0, max0, min1, max1;
        ChildAabb(child, childPose, min0, max0);
        prismAabb(prismPose, true, min1, max1);
        const bool overlap = TestAabbAgainstAabb2(min0, max0, min1, max1);
        bool seenFromBody = true;
        if (const btDbvt* tree = compound->getDynamicAabbTree(); tree && tree->m_root) {
            btVector3 min2, max2;
            const bool upright = IsIdentity(bodyPose.getBasis());
            const btTransform prismInBody =
                upright ? btTransform(prismPose.getBasis(), prismPose.getOrigin() - bodyPose.getOrigin())
                        : bodyPose.inverse() * prismPose;
            prismAabb(prismInBody, upright, min2, max2);
            seenFromBody = TestAabbAgainstAabb2(tree->m_root->volume.Mins(), tree->m_root->volume.Maxs(), min2, max2);
        }
        // A trigger's test below starts its points afresh.
        const bool test = seenFromBody && overlap;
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

private:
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
        const btTransform& pose = prismWrap->getWorldTransform();
        UprightBox box{};
        if (!AsUprightBox(*static_cast<const btBoxShape*>(boxWrap->getCollisionShape()), pose,
                          boxWrap->getWorldTransform(), box))
            return false;
        const float margin = prism.getMargin();
        const float top = prism.top() + margin;
        const float gap = box.centre.y() - box.halfHeight - top;  // bottom face over the top face
        const bool inside = FootprintInside(prism, box, margin);
        // A footprint wholly over the top reaches in by twice its reach on every axis, far more
        // than a box resting there sinks: only the sign of the comparisons below matters then.
        const float least = inside ? LeastReach(prism, box) : 0.0f;
        const float overlap = least > margin && -gap < least - margin ? std::numeric_limits<float>::infinity()
                                                                      : FootprintOverlap(prism, box, margin);
        const float threshold =
            manifold_ ? manifold_->getContactBreakingThreshold()
                      : std::min(first->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                 second->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
        const bool apart = overlap < -threshold || gap > threshold;
        if (!apart && (overlap <= 0.0f || box.centre.y() < top || -gap >= overlap)) return false;
        UseManifold(first, second, result);
        if (!apart) {
            btVector3 middle(box.centre.x(), 0, box.centre.z());
            if (!inside) middle = OverlapMiddle(prism, box, margin);
            const btVector3 up = pose.getBasis().getColumn(1);  // toward the box
            const btVector3 onTop = pose(btVector3(middle.x(), top, middle.z()));
            if (first == boxWrap) result->addContactPoint(up, onTop, gap);
            else result->addContactPoint(-up, onTop + up * gap, gap);
        }
        if (ownManifold_) result->refreshContactPoints();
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

    // The parts of the prism's box at a pose that its turn decides, as btTransformAabb works
    // them out: the box at an origin is then the same, bit for bit.
    struct PrismBox {
        PrismBox() = default;
        PrismBox(const HexPrismShape& prism, const btMatrix3x3& turn) : shape(&prism), basis(turn) {
            btVector3 localMin, localMax;
            prism.localBox(localMin, localMax);
            const float margin = prism.getMargin();
            btVector3 localHalfExtents = btScalar(0.5) * (localMax - localMin);
            localHalfExtents += btVector3(margin, margin, margin);
            const btVector3 localCenter = btScalar(0.5) * (localMax + localMin);
            const btMatrix3x3 abs = turn.absolute();
            offset = localCenter.dot3(turn[0], turn[1], turn[2]);
            extent = localHalfExtents.dot3(abs[0], abs[1], abs[2]);
        }
        void At(const btVector3& origin, btVector3& min, btVector3& max) const {
            const btVector3 center = offset + origin;
            min = center - extent;
            max = center + extent;
        }
        const HexPrismShape* shape = nullptr;
        btMatrix3x3 basis;
        btVector3 offset, extent;
    };

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    bool prismFirst_;
    bool childAtOrigin_ = false;
    int compoundRevision_ = 0;
    const btCompoundShape* compound_ = nullptr;  // whose only child childAtOrigin_ tells of
    btCollisionAlgorithm* fallback_ = nullptr;
    PrismBox box_;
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

const HexPrismShape* AsHexPrism(const btCollisionShape* shape) {
    return shape && shape->getUserIndex() == kHexPrismShapeTag ? static_cast<const HexPrismShape*>(shape) : nullptr;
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
