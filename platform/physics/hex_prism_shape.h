#pragma once
// The Bullet side of HexPrismCollider: a convex hull of the prism pulled in by its margin
// (so that the rounded faces stay where the prism's are), and exact contact tests of
// spheres, upright capsules and boxes resting upright on it. Bullet's general convex test (GJK)
// dominated the step with bodies walking over a level of tiles; these give the same points.

#include <btBulletCollisionCommon.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::physics::detail {

class HexPrismShape final : public btConvexHullShape {
public:
    // Circumradii along x and z (corners on the x axis) and the height, already scaled.
    HexPrismShape(float rx, float rz, float height);

    // The core (the hull before its margin): corners in the x-z plane, counter-clockwise
    // from +x, and its bottom and top.
    const btVector3& corner(int i) const { return corners_[i]; }
    float bottom() const { return bottom_; }
    float top() const { return top_; }
    // The outward normal of the core's side from corner i to corner i+1, and its distance
    // from the axis.
    const btVector3& outward(int i) const { return outward_[i]; }
    float offset(int i) const { return offset_[i]; }

    // The closest point of the core to a point in the prism's frame; inside tells whether
    // the point's projection on the x-z plane is inside the core's hexagon.
    btVector3 ClosestInPlane(const btVector3& p, bool& inside) const;
    // How far a point of the x-z plane, given by its distances from the two axes, lies
    // outside the core's hexagon as far as one side's line tells (at most its distance from
    // the hexagon; not above 0 inside it).
    float BeyondSides(float x, float z) const;
    // The box of the hull in its own frame (before the margin).
    void localBox(btVector3& min, btVector3& max) const { getCachedLocalAabb(min, max); }
    // The box Bullet gives the prism at that pose, without the virtual call.
    void getAabb(const btTransform& t, btVector3& min, btVector3& max) const override {
        getNonvirtualAabb(t, min, max, getMargin());
    }

private:
    btVector3 corners_[6];
    btVector3 outward_[6];  // edge i runs from corner i to corner i+1
    float offset_[6];       // outward_[i] . corner(i)
    float bottom_ = 0.0f, top_ = 0.0f;
    bool regular_ = false;  // equal radii: the closest point is found by folding
    float apothem_ = 0.0f, halfSide_ = 0.0f;
};

// Bit for bit the same (the unused fourth floats of Bullet's vectors too).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// TestAabbAgainstAabb2's answer (whether the boxes overlap or touch) with the three axes
// compared at once: it mispredicts on boxes that come in no order. A comparison with a NaN is
// false either way.
#if defined(__SSE2__)
inline bool BoxesOverlap(__m128 min1, __m128 max1, __m128 min2, __m128 max2) {
    const __m128 apart = _mm_or_ps(_mm_cmpgt_ps(min1, max2), _mm_cmplt_ps(max1, min2));
    return (_mm_movemask_ps(apart) & 7) == 0;  // the fourth floats are not the boxes'
}
#endif
inline bool BoxesOverlap(const btVector3& min1, const btVector3& max1, const btVector3& min2, const btVector3& max2) {
#if defined(__SSE2__)
    return BoxesOverlap(_mm_loadu_ps(min1.m_floats), _mm_loadu_ps(max1.m_floats), _mm_loadu_ps(min2.m_floats),
                        _mm_loadu_ps(max2.m_floats));
#else
    return TestAabbAgainstAabb2(min1, max1, min2, max2);
#endif
}

// The parts of a shape's box that its turn decides, from its local box's centre and half
// extents, as Bullet's getAabb works them out: the box at any origin with that turn is then
// the same, bit for bit, without turning the local box again.
struct TurnedBox {
    TurnedBox() = default;
    TurnedBox(const btMatrix3x3& turn, const btVector3& localCenter, const btVector3& localHalfExtents) {
        const btMatrix3x3 abs = turn.absolute();
        offset = localCenter.dot3(turn[0], turn[1], turn[2]);
        extent = localHalfExtents.dot3(abs[0], abs[1], abs[2]);
    }
    void At(const btVector3& origin, btVector3& min, btVector3& max) const {
        const btVector3 center = offset + origin;
        min = center - extent;
        max = center + extent;
    }
    btVector3 offset, extent;
};

// The prism a shape stands for, or nullptr.
const HexPrismShape* AsHexPrism(const btCollisionShape* shape);

// Makes the dispatcher use the exact tests for spheres, capsules and boxes against hex
// prisms; other pairs (tilted capsules and boxes, boxes beside a prism) keep Bullet's
// algorithms from the configuration.
void UseHexPrismAlgorithms(btCollisionDispatcher& dispatcher);

// The narrow phase of a pair whose algorithm is the exact test, for a near callback that
// would otherwise go through Bullet's dispatch: a body's sole sphere or upright capsule at its
// origin against a prism, with the points written directly. False, having done nothing, for
// any other pair. It does what processCollision does: the callback keeps what Bullet's
// dispatch decides before it (needsCollision, a discrete query).
bool ProcessHexPrismPair(btBroadphasePair& pair);

}  // namespace platform::physics::detail

// ---- Ray casts against a prism ----------------------------------------------------------

namespace platform::physics::detail {

enum class PrismRay {
    Miss,    // misses it, or starts inside it (or on its surface)
    Hit,     // meets one of its flat faces first
    Unsure,  // may first meet a rounded edge or start near one: ask Bullet's general test
};
// The ray from `from` to `to` in the prism's frame against the prism as Bullet sees it (its
// core grown by the margin). On a hit, the fraction along the ray (above 0) and the outward
// normal of the face it meets.
PrismRay RayTestHexPrism(const HexPrismShape& prism, const btVector3& from, const btVector3& to, float& fraction,
                         btVector3& normal);

}  // namespace platform::physics::detail
