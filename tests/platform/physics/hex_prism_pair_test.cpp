// The near callback's direct path for a body's sphere or capsule against a prism leaves every
// manifold as Bullet's dispatch through the pair's algorithm does, bit for bit: the solver and
// the contact reports must see the same numbers either way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <btBulletCollisionCommon.h>

#include "platform/physics/hex_prism_shape.h"

namespace {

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
    bool bodyFirst;  // the body comes first in the pair
    bool trigger;    // the prism has no contact response
    float turn;      // of the body about its upright axis
    float childY;    // the child's place in the body
};

// A prism and a body (a compound holding one shape) in a collision world.
class World {
public:
    World(const Arrangement& s, bool direct) : dispatcher_(&config_) {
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
    HexPrismShape prismShape_{1.0f, 1.2f, 0.8f};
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
        World bullet(s, false), direct(s, true);
        gDirectPairs = 0;
        int touching = 0;  // steps with points
        for (int step = 0; step < 230; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // A sphere or a box walks where a capsule's lower end would.
            const float lower = s.kind == Kind::Capsule ? 0.0f : s.kind == Kind::Sphere ? 0.3f : 0.45f;
            const btVector3 at = Walk(step) - btVector3(0, s.childY + lower, 0);
            const btTransform bodyPose(btQuaternion(btVector3(0, 1, 0), s.turn), prismPose(at));
            bullet.Step(prismPose, bodyPose, step);
            direct.Step(prismPose, bodyPose, step);
            ExpectSameManifolds(bullet, direct);
            if (HasFailure()) return;
            if (direct.Points() > 0) ++touching;
        }
        EXPECT_GT(gDirectPairs, 100);
        EXPECT_GT(touching, 100);
    }
}

}  // namespace
