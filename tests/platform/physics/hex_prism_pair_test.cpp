// The near callback's direct path for a body's sphere or capsule against a prism leaves every
// manifold as Bullet's dispatch through the pair's algorithm does, bit for bit: the solver and
// the contact reports must see the same numbers either way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <btBulletCollisionCommon.h>

#include "platform/physics/hex_prism_shape.h"

namespace {

using platform::physics::detail::BoxesOverlap;
using platform::physics::detail::HexPrismShape;
using platform::physics::detail::ProcessHexPrismPair;
using platform::physics::detail::UseHexPrismAlgorithms;

int gDirectPairs = 0;  // pairs the direct path took

void DirectNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (pair.m_algorithm && ProcessHexPrismPair(pair)) {
        ++gDirectPairs;
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

enum class Kind { Sphere, Capsule, Box };

struct Arrangement {
    const char* name;
    Kind kind;
    bool bodyFirst;        // the body comes first in the pair
    bool trigger;          // the prism has no contact response
    float turn;            // of the body about its upright axis
    float childY;          // the child's place in the body
    float prismRz = 1.2f;  // the prism's circumradius along z (1 makes it regular)
};

// A prism and a body (a compound holding one shape) in a collision world.
class World {
public:
    World(const Arrangement& s, bool direct) : dispatcher_(&config_), prismShape_(1.0f, s.prismRz, 0.8f) {
        UseHexPrismAlgorithms(dispatcher_);
        if (direct) dispatcher_.setNearCallback(&DirectNearCallback);
        world_ = std::make_unique<btCollisionWorld>(&dispatcher_, &broadphase_, &config_);
        box_.setMargin(0.015f);  // a pickup's
        btCollisionShape* shape = s.kind == Kind::Capsule ? static_cast<btCollisionShape*>(&capsule_)
                                  : s.kind == Kind::Box   ? static_cast<btCollisionShape*>(&box_)
                                                          : &sphere_;
        compound_.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, s.childY, 0)), shape);
        prism_.setCollisionShape(&prismShape_);
        if (s.trigger) prism_.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        prism_.setFriction(0.8f);
        body_.setCollisionShape(&compound_);
        body_.setFriction(0.6f);
        body_.setRestitution(0.3f);
        body_.setRollingFriction(0.1f);
        body_.setSpinningFriction(0.05f);
        if (s.bodyFirst) world_->addCollisionObject(&body_);
        world_->addCollisionObject(&prism_);
        if (!s.bodyFirst) world_->addCollisionObject(&body_);
    }
    ~World() {
        world_->removeCollisionObject(&body_);
        world_->removeCollisionObject(&prism_);
    }
    void Step(const btTransform& prismPose, const btTransform& bodyPose, int step) {
        prism_.setWorldTransform(prismPose);
        body_.setWorldTransform(bodyPose);
        world_->performDiscreteCollisionDetection();
        // What a solver leaves in the points: a point kept by the next step keeps some of it.
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k) {
                btManifoldPoint& p = m->getContactPoint(k);
                const float mark = static_cast<float>(step * 4 + k);
                p.m_appliedImpulse = mark;
                p.m_prevRHS = mark + 0.5f;
                p.m_appliedImpulseLateral1 = mark + 0.25f;
                p.m_appliedImpulseLateral2 = mark + 0.125f;
                p.m_contactMotion1 = mark;
                p.m_lateralFrictionDir1 = btVector3(mark, 1, 2);
                p.m_contactPointFlags = 1;
            }
        }
    }
    const btCollisionDispatcher& dispatcher() const { return dispatcher_; }
    int Points() const {
        int n = 0;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i)
            n += dispatcher_.getManifoldByIndexInternal(i)->getNumContacts();
        return n;
    }
    bool IsBody(const btCollisionObject* o) const { return o == &body_; }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    HexPrismShape prismShape_;
    btSphereShape sphere_{0.3f};
    btCapsuleShape capsule_{0.3f, 0.6f};
    btBoxShape box_{btVector3(0.15f, 0.15f, 0.15f)};
    btCompoundShape compound_;
    btCollisionObject prism_;
    btCollisionObject body_;
};

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSamePoint(const btManifoldPoint& a, const btManifoldPoint& b) {
    EXPECT_TRUE(SameBits(a.m_localPointA, b.m_localPointA));
    EXPECT_TRUE(SameBits(a.m_localPointB, b.m_localPointB));
    EXPECT_TRUE(SameBits(a.m_positionWorldOnA, b.m_positionWorldOnA));
    EXPECT_TRUE(SameBits(a.m_positionWorldOnB, b.m_positionWorldOnB));
    EXPECT_TRUE(SameBits(a.m_normalWorldOnB, b.m_normalWorldOnB));
    EXPECT_TRUE(SameBits(a.m_distance1, b.m_distance1));
    EXPECT_TRUE(SameBits(a.m_combinedFriction, b.m_combinedFriction));
    EXPECT_TRUE(SameBits(a.m_combinedRollingFriction, b.m_combinedRollingFriction));
    EXPECT_TRUE(SameBits(a.m_combinedSpinningFriction, b.m_combinedSpinningFriction));
    EXPECT_TRUE(SameBits(a.m_combinedRestitution, b.m_combinedRestitution));
    EXPECT_EQ(a.m_partId0, b.m_partId0);
    EXPECT_EQ(a.m_partId1, b.m_partId1);
    EXPECT_EQ(a.m_index0, b.m_index0);
    EXPECT_EQ(a.m_index1, b.m_index1);
    EXPECT_EQ(a.m_userPersistentData, b.m_userPersistentData);
    EXPECT_EQ(a.m_contactPointFlags, b.m_contactPointFlags);
    EXPECT_TRUE(SameBits(a.m_appliedImpulse, b.m_appliedImpulse));
    EXPECT_TRUE(SameBits(a.m_prevRHS, b.m_prevRHS));
    EXPECT_TRUE(SameBits(a.m_appliedImpulseLateral1, b.m_appliedImpulseLateral1));
    EXPECT_TRUE(SameBits(a.m_appliedImpulseLateral2, b.m_appliedImpulseLateral2));
    EXPECT_TRUE(SameBits(a.m_contactMotion1, b.m_contactMotion1));
    EXPECT_TRUE(SameBits(a.m_contactMotion2, b.m_contactMotion2));
    EXPECT_TRUE(SameBits(a.m_contactCFM, b.m_contactCFM));
    EXPECT_TRUE(SameBits(a.m_contactERP, b.m_contactERP));
    EXPECT_TRUE(SameBits(a.m_frictionCFM, b.m_frictionCFM));
    EXPECT_EQ(a.m_lifeTime, b.m_lifeTime);
    EXPECT_TRUE(SameBits(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1));
    EXPECT_TRUE(SameBits(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2));
}

// The same manifolds in the same order, the bodies in the same places, with the same points.
void ExpectSameManifolds(const World& a, const World& b) {
    ASSERT_EQ(a.dispatcher().getNumManifolds(), b.dispatcher().getNumManifolds());
    for (int i = 0; i < a.dispatcher().getNumManifolds(); ++i) {
        const btPersistentManifold* ma = a.dispatcher().getManifoldByIndexInternal(i);
        const btPersistentManifold* mb = b.dispatcher().getManifoldByIndexInternal(i);
        EXPECT_EQ(a.IsBody(ma->getBody0()), b.IsBody(mb->getBody0()));
        EXPECT_TRUE(SameBits(ma->getContactBreakingThreshold(), mb->getContactBreakingThreshold()));
        ASSERT_EQ(ma->getNumContacts(), mb->getNumContacts());
        for (int k = 0; k < ma->getNumContacts(); ++k) ExpectSamePoint(ma->getContactPoint(k), mb->getContactPoint(k));
    }
}

// Runs Bullet's dispatch and the direct path with the body at place(step) in each step,
// comparing their manifolds after every step: the number of steps with points, or -1 at the
// first difference.
template <class Place>
int CompareSteps(const Arrangement& s, const btTransform& prismPose, int steps, Place place) {
    World bullet(s, false), direct(s, true);
    int touching = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const btTransform bodyPose = place(step);
        bullet.Step(prismPose, bodyPose, step);
        direct.Step(prismPose, bodyPose, step);
        ExpectSameManifolds(bullet, direct);
        if (::testing::Test::HasFailure()) return -1;
        if (direct.Points() > 0) ++touching;
    }
    return touching;
}

// The body's child walks over the prism's top, off a corner, down its side and away, a little
// up and down on the way: points are kept, replaced, added, dropped, and the boxes part.
btVector3 Walk(int step) {
    const float s = static_cast<float>(step);
    if (step < 140) return {-0.7f + 0.014f * s, 1.395f + 0.008f * std::sin(0.7f * s), 0.15f * std::sin(0.1f * s)};
    const float down = s - 140.0f;
    return {1.29f + 0.006f * std::sin(s), 1.395f - 0.012f * down, 0.05f + 0.004f * down};
}

TEST(HexPrismPair, TheDirectPathLeavesTheManifoldsAsBulletsDispatchDoes) {
    const Arrangement kArrangements[] = {
        {"capsule, body first", Kind::Capsule, true, false, 0.0f, 0.0f},
        {"capsule, prism first", Kind::Capsule, false, false, 0.0f, 0.0f},
        {"capsule over a trigger", Kind::Capsule, true, true, 0.0f, 0.0f},
        {"capsule over a trigger, prism first", Kind::Capsule, false, true, 0.0f, 0.0f},
        {"sphere", Kind::Sphere, true, false, 0.0f, 0.0f},
        {"sphere over a trigger, prism first", Kind::Sphere, false, true, 0.0f, 0.0f},
        {"turned body", Kind::Capsule, true, false, 0.5f, 0.0f},
        {"turned body over a trigger, prism first", Kind::Sphere, false, true, 0.5f, 0.0f},
        {"child above the body's origin", Kind::Capsule, false, false, 0.0f, 0.25f},
        {"box", Kind::Box, true, false, 0.0f, 0.0f},
        {"box above the origin of a turned body, prism first", Kind::Box, false, false, 0.7f, 0.25f},
        {"box over a trigger", Kind::Box, true, true, 0.3f, 0.25f},
    };
    const btTransform prismPose(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(2.0f, -1.0f, 3.0f));
    for (const Arrangement& s : kArrangements) {
        SCOPED_TRACE(s.name);
        gDirectPairs = 0;
        const int touching = CompareSteps(s, prismPose, 230, [&](int step) {
            // A sphere or a box walks where a capsule's lower end would.
            const float lower = s.kind == Kind::Capsule ? 0.0f : s.kind == Kind::Sphere ? 0.3f : 0.45f;
            const btVector3 at = Walk(step) - btVector3(0, s.childY + lower, 0);
            return btTransform(btQuaternion(btVector3(0, 1, 0), s.turn), prismPose(at));
        });
        if (touching < 0) return;
        EXPECT_GT(gDirectPairs, 100);
        EXPECT_GT(touching, 100);
    }
}

// Paths that cross the distance at which the body starts touching the prism, in small steps,
// in the prism's frame: the points come and go at the same steps as Bullet's, on both sides
// of that distance, beside a side, a corner and under or over the caps.
struct Approach {
    const char* name;
    btVector3 from, to;
};

btVector3 Along(const Approach& a, int step, int steps) {
    const float t = static_cast<float>(step) / static_cast<float>(steps - 1);
    return a.from + (a.to - a.from) * t;
}

TEST(HexPrismPair, BodiesComingWithinReachTouchAtTheSameStepsAsBulletsDispatch) {
    // The prism's core reaches 1 along x (a corner), 0.866 (times its z radius) along z (a
    // side), from 0.02 to 0.78 in height; a capsule's core is 0.3 above and below its centre
    // (a sphere's is its centre, so that it comes within reach later on the way up or down).
    const Approach kApproaches[] = {
        {"toward a side", {0.1f, 0.4f, 1.6f}, {0.1f, 0.4f, 1.0f}},
        {"toward a corner", {1.8f, 0.4f, 0.0f}, {1.2f, 0.4f, 0.0f}},
        {"toward the corner between two sides", {1.3f, 0.4f, 0.9f}, {0.8f, 0.4f, 0.6f}},
        {"down onto the top", {0.3f, 1.75f, -0.2f}, {0.3f, 0.95f, -0.2f}},
        {"up under the bottom", {-0.2f, -0.95f, 0.3f}, {-0.2f, -0.15f, 0.3f}},
        {"over the rim of the top", {1.4f, 1.4f, 0.2f}, {0.9f, 1.0f, 0.2f}},
        {"past a side, above it", {1.2f, 1.05f, 0.95f}, {0.4f, 1.05f, 1.0f}},
    };
    const Arrangement kArrangements[] = {
        {"capsule", Kind::Capsule, true, false, 0.0f, 0.0f},
        {"capsule beside a trigger, prism first", Kind::Capsule, false, true, 0.0f, 0.0f},
        {"capsule beside a regular prism", Kind::Capsule, true, false, 0.0f, 0.0f, 1.0f},
        {"capsule beside a regular trigger", Kind::Capsule, true, true, 0.0f, 0.0f, 1.0f},
        {"sphere beside a regular prism, prism first", Kind::Sphere, false, false, 0.0f, 0.0f, 1.0f},
        {"turned capsule beside a regular trigger", Kind::Capsule, true, true, 0.5f, 0.0f, 1.0f},
    };
    const btTransform prismPose(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(2.0f, -1.0f, 3.0f));
    constexpr int kSteps = 400;
    for (const Arrangement& s : kArrangements) {
        for (const Approach& a : kApproaches) {
            SCOPED_TRACE(std::string(s.name) + ", " + a.name);
            const int touching = CompareSteps(s, prismPose, kSteps, [&](int step) {
                return btTransform(btQuaternion(btVector3(0, 1, 0), s.turn), prismPose(Along(a, step, kSteps)));
            });
            if (touching < 0) return;
            // Each path starts out of reach and ends touching.
            EXPECT_GT(touching, 0);
            EXPECT_LT(touching, kSteps);
        }
    }
}

// An upright body beside a prism that leans a hair (still upright for the exact test) or
// more (the general test decides), through the same steps as Bullet's dispatch.
TEST(HexPrismPair, ALeaningPrismMeetsUprightBodiesAsInBulletsDispatch) {
    const Approach kApproaches[] = {
        {"down onto the top", {0.3f, 1.75f, -0.2f}, {0.3f, 0.95f, -0.2f}},
        {"toward a side", {0.1f, 0.4f, 1.6f}, {0.1f, 0.4f, 1.0f}},
    };
    const Arrangement kArrangements[] = {
        {"capsule", Kind::Capsule, true, false, 0.0f, 0.0f, 1.0f},
        {"capsule beside a trigger, prism first", Kind::Capsule, false, true, 0.0f, 0.0f, 1.0f},
    };
    constexpr int kSteps = 200;
    for (const float lean : {1e-7f, 0.03f}) {
        const btQuaternion turn = btQuaternion(btVector3(0, 1, 0), 0.4f) * btQuaternion(btVector3(1, 0, 0), lean);
        const btTransform prismPose(turn, btVector3(2.0f, -1.0f, 3.0f));
        for (const Arrangement& s : kArrangements)
            for (const Approach& a : kApproaches) {
                SCOPED_TRACE(std::string(s.name) + ", " + a.name + ", leaning " + std::to_string(lean));
                const int touching = CompareSteps(s, prismPose, kSteps, [&](int step) {
                    return btTransform(btQuaternion::getIdentity(), prismPose(Along(a, step, kSteps)));
                });
                if (touching < 0) return;
                EXPECT_GT(touching, 0);
            }
    }
}

// The bound that spares the nearest points never says a point is farther out than it is.
TEST(HexPrismPair, TheSidesBoundIsNoMoreThanTheDistanceFromTheHexagon) {
    for (const float rz : {1.0f, 1.2f, 0.7f}) {
        SCOPED_TRACE("z radius " + std::to_string(rz));
        const HexPrismShape prism(1.0f, rz, 0.8f);
        for (int i = 0; i <= 80; ++i)
            for (int k = 0; k <= 80; ++k) {
                const float x = 0.025f * static_cast<float>(i), z = 0.025f * static_cast<float>(k);
                bool inside = false;
                const btVector3 closest = prism.ClosestInPlane(btVector3(x, 0, z), inside);
                const float distance = inside ? 0.0f : btVector3(x - closest.x(), 0, z - closest.z()).length();
                const float bound = prism.BeyondSides(x, z);
                EXPECT_LE(bound, distance + 1e-5f) << x << ", " << z;
                if (inside) {
                    EXPECT_LE(bound, 1e-5f) << x << ", " << z;
                }
                // Beside a side's middle the bound is the distance itself.
                if (!inside && x < 0.1f) {
                    EXPECT_NEAR(bound, distance, 1e-4f) << x << ", " << z;
                }
            }
    }
}

// The overlap test of the near callback and the pairs' boxes answers as Bullet's does: boxes
// that only touch overlap, one axis apart is enough to part them, a NaN parts nothing, and the
// unused fourth floats are not looked at.
TEST(HexPrismPair, BoxesOverlapWhereBulletsTestSaysTheyDo) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        btVector3 min1, max1, min2, max2;
    };
    const Case kCases[] = {
        {"inside", {0, 0, 0}, {1, 1, 1}, {0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}},
        {"faces touching along x", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}},
        {"apart along x", {0, 0, 0}, {1, 1, 1}, {1.0001f, 0, 0}, {2, 1, 1}},
        {"apart along y", {0, 0, 0}, {1, 1, 1}, {0, -2, 0}, {1, -0.0001f, 1}},
        {"apart along z", {0, 0, 0}, {1, 1, 1}, {0, 0, 1.5f}, {1, 1, 2}},
        {"corners touching", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
        {"zero against minus zero", {-1, -1, -1}, {0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {1, 1, 1}},
        {"a NaN", {nan, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
        {"a NaN and apart along y", {nan, 0, 0}, {1, 1, 1}, {0, 2, 0}, {1, 3, 1}},
        {"endless", {-inf, -inf, -inf}, {inf, inf, inf}, {5, 5, 5}, {6, 6, 6}},
        {"endless but apart along z", {-inf, -inf, -inf}, {inf, inf, 0}, {5, 5, 5}, {6, 6, 6}},
    };
    for (Case c : kCases) {
        SCOPED_TRACE(c.name);
        // Whatever the fourth floats hold.
        for (btVector3* v : {&c.min1, &c.max1, &c.min2, &c.max2}) v->m_floats[3] = nan;
        c.min1.m_floats[3] = 5.0f, c.max1.m_floats[3] = -5.0f;
        EXPECT_EQ(BoxesOverlap(c.min1, c.max1, c.min2, c.max2), TestAabbAgainstAabb2(c.min1, c.max1, c.min2, c.max2));
        EXPECT_EQ(BoxesOverlap(c.min2, c.max2, c.min1, c.max1), TestAabbAgainstAabb2(c.min2, c.max2, c.min1, c.max1));
    }
}

}  // namespace
