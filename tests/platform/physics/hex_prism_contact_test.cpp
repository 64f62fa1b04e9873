// The exact sphere, capsule and box tests against hex prisms give the points Bullet's
// general convex test gives for the same shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/hex_prism_shape.h"

namespace {

using platform::physics::detail::HexPrismShape;
using platform::physics::detail::UseHexPrismAlgorithms;

struct Point {
    btVector3 onPrism;
    btVector3 normal;  // toward the round shape
    float distance;
};

// A collision world with one prism and one other shape (alone, or as the sole child of a
// compound as a body carries it).
class Pair {
public:
    Pair(bool exact, btCollisionShape* shape, bool inCompound,
         const btTransform& childPose = btTransform::getIdentity())
        : dispatcher_(&config_) {
        if (exact) UseHexPrismAlgorithms(dispatcher_);
        world_ = std::make_unique<btCollisionWorld>(&dispatcher_, &broadphase_, &config_);
        compound_.addChildShape(childPose, shape);
        prism_.setCollisionShape(&prismShape_);
        body_.setCollisionShape(inCompound ? static_cast<btCollisionShape*>(&compound_) : shape);
        world_->addCollisionObject(&prism_);
        world_->addCollisionObject(&body_);
    }
    ~Pair() {
        world_->removeCollisionObject(&body_);
        world_->removeCollisionObject(&prism_);
    }
    // The touching points after one detection pass with the two at these poses.
    std::vector<Point> Detect(const btTransform& prismPose, const btTransform& bodyPose) {
        prism_.setWorldTransform(prismPose);
        body_.setWorldTransform(bodyPose);
        world_->performDiscreteCollisionDetection();
        std::vector<Point> out;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            const bool prismFirst = m->getBody0() == &prism_;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                out.push_back({prismFirst ? p.getPositionWorldOnA() : p.getPositionWorldOnB(),
                               prismFirst ? -p.m_normalWorldOnB : p.m_normalWorldOnB, p.getDistance()});
            }
        }
        return out;
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    HexPrismShape prismShape_{1.0f, 1.2f, 0.8f};
    btCompoundShape compound_;
    btCollisionObject prism_;
    btCollisionObject body_;
};

// As many points, at the same distance, with the same normal and in the same plane (along a
// side, any point of a capsule's length or a box's face is nearest).
void ExpectTheGeneralTestsPoints(const std::vector<Point>& got, const std::vector<Point>& want, float tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].distance, want[i].distance, tolerance);
        EXPECT_LT((got[i].normal - want[i].normal).length(), 2e-3f);
        EXPECT_NEAR((got[i].onPrism - want[i].onPrism).dot(want[i].normal), 0.0f, 2e-4f);
    }
}

struct Case {
    const char* name;
    btVector3 at;  // the round shape's centre in the prism's frame
};

// Around a prism of circumradius 1 (x) and 1.2 (z), 0.8 high: over faces, edges and corners,
// beside the sides, underneath, and a little inside.
const Case kCases[] = {
    {"over the top", {0.1f, 1.05f, -0.2f}},           {"sunk into the top", {0.2f, 1.09f, 0.1f}},
    {"over a top corner", {1.05f, 1.0f, 0.0f}},       {"over a top edge", {0.8f, 1.05f, 0.6f}},
    {"beside a side", {0.0f, 0.4f, 1.35f}},           {"pressed into a side", {0.0f, 0.4f, 1.25f}},
    {"beside a corner", {-1.25f, 0.5f, 0.05f}},       {"under the bottom", {0.3f, -0.28f, 0.3f}},
    {"under a bottom edge", {0.75f, -0.25f, -0.75f}}, {"just out of reach", {0.0f, 1.4f, 0.0f}},
};

// The pair of shapes (and whether the round one is a body's compound) in a run.
struct Shapes {
    const char* name;
    bool capsule;
    bool inCompound;
    float turn;  // of the body about its upright axis
};
const Shapes kShapes[] = {{"sphere", false, false, 0.0f},
                          {"sphere in a compound", false, true, 0.0f},
                          {"capsule", true, false, 0.0f},
                          {"capsule in a compound", true, true, 0.0f},
                          {"capsule in a turned compound", true, true, 0.9f}};

TEST(HexPrismContact, ExactTestsGiveTheGeneralTestsPoints) {
    // The prism turned and moved, the round shape upright.
    const btTransform prismPose(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(2.0f, -1.0f, 3.0f));
    for (const Shapes& shapes : kShapes) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(shapes.name) + ", " + c.name);
            btSphereShape sphere(0.3f);
            btCapsuleShape capsule(0.3f, 0.6f);
            btCollisionShape* round = shapes.capsule ? static_cast<btCollisionShape*>(&capsule) : &sphere;
            btVector3 at = c.at;
            if (shapes.capsule) at += btVector3(0, at.y() > 0.4f ? 0.3f : -0.3f, 0);  // the end nearest
            const btTransform bodyPose(btQuaternion(btVector3(0, 1, 0), shapes.turn), prismPose(at));
            Pair general(false, round, shapes.inCompound), exact(true, round, shapes.inCompound);
            const std::vector<Point> want = general.Detect(prismPose, bodyPose);
            const std::vector<Point> got = exact.Detect(prismPose, bodyPose);
            ExpectTheGeneralTestsPoints(got, want, 1e-5f);
        }
    }
}

TEST(HexPrismContact, TiltedCapsulesUseTheGeneralTest) {
    const btTransform prismPose = btTransform::getIdentity();
    const btTransform bodyPose(btQuaternion(btVector3(1, 0, 0), 0.7f), btVector3(0.2f, 1.2f, 0.0f));
    btCapsuleShape capsule(0.3f, 0.6f);
    Pair general(false, &capsule, true), exact(true, &capsule, true);
    const std::vector<Point> want = general.Detect(prismPose, bodyPose);
    const std::vector<Point> got = exact.Detect(prismPose, bodyPose);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(got[0].distance, want[0].distance);
}

// The general test's points do not stay behind once the exact test takes the pair over.
TEST(HexPrismContact, ACapsuleStandingUpAgainKeepsOnlyTheExactPoints) {
    const btTransform prismPose = btTransform::getIdentity();
    btCapsuleShape capsule(0.3f, 0.6f);
    Pair exact(true, &capsule, true);
    const btTransform tilted(btQuaternion(btVector3(1, 0, 0), 0.7f), btVector3(0.2f, 1.2f, 0.0f));
    ASSERT_EQ(exact.Detect(prismPose, tilted).size(), 1u);
    const btTransform upright(btQuaternion::getIdentity(), btVector3(0.2f, 1.395f, 0.0f));
    const std::vector<Point> got = exact.Detect(prismPose, upright);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].normal.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(got[0].distance, -0.005f, 1e-5f);
}

TEST(HexPrismContact, DeepPointsLeaveThroughTheNearestFace) {
    btSphereShape sphere(0.3f);
    Pair exact(true, &sphere, false);
    // Centre inside the prism, nearest the +z side (the side faces sit at z = 1.2 * 0.866).
    const std::vector<Point> got =
        exact.Detect(btTransform::getIdentity(), btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, 0.9f)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].normal.z(), 1.0f, 1e-5f);
    EXPECT_NEAR(got[0].distance, 0.9f - 1.2f * 0.8660254f - 0.3f, 1e-4f);
}

// Boxes of a pickup's size (half 0.15, the collider's margin) over the same prism, the
// box's centre in the prism's frame and its turn about the up axis.
struct BoxCase {
    const char* name;
    btVector3 at;
    float turn;
};
const BoxCase kBoxCases[] = {
    {"resting on the top", {0.1f, 0.945f, -0.2f}, 0.0f}, {"turned on the top", {-0.3f, 0.945f, 0.4f}, 0.5f},
    {"a hair over the top", {0.0f, 0.952f, 0.0f}, 0.0f}, {"sunk into the top", {0.2f, 0.93f, 0.1f}, 0.2f},
    {"hanging over a side", {0.0f, 0.945f, 1.0f}, 0.0f}, {"hanging over a corner", {0.97f, 0.945f, 0.0f}, 0.3f},
    {"pressed into a side", {0.0f, 0.4f, 1.18f}, 0.0f},  {"beside a corner", {-1.16f, 0.5f, 0.05f}, 0.4f},
    {"just out of reach", {0.0f, 1.2f, 0.0f}, 0.0f},     {"sunk deep into the top", {0.1f, 0.81f, -0.1f}, 0.3f},
};

TEST(HexPrismContact, UprightBoxesTouchWhereTheGeneralTestFindsThem) {
    const btTransform prismPose(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(2.0f, -1.0f, 3.0f));
    const btQuaternion prismTurn = prismPose.getRotation();
    for (const bool inCompound : {false, true}) {
        for (const BoxCase& c : kBoxCases) {
            SCOPED_TRACE(std::string(inCompound ? "box in a compound, " : "box, ") + c.name);
            btBoxShape box(btVector3(0.15f, 0.15f, 0.15f));
            box.setMargin(0.015f);
            // In a compound the box sits above the body's origin, as a pickup's collider does.
            const btTransform child(btQuaternion::getIdentity(), btVector3(0, inCompound ? 0.25f : 0.0f, 0));
            const btTransform boxPose(prismTurn * btQuaternion(btVector3(0, 1, 0), c.turn), prismPose(c.at));
            const btTransform bodyPose = boxPose * child.inverse();
            Pair general(false, &box, inCompound, child), exact(true, &box, inCompound, child);
            const std::vector<Point> want = general.Detect(prismPose, bodyPose);
            const std::vector<Point> got = exact.Detect(prismPose, bodyPose);
            ExpectTheGeneralTestsPoints(got, want, 1e-4f);
            for (std::size_t i = 0; i < got.size(); ++i) {
                // Under the box's bottom face.
                const btVector3 local = boxPose.invXform(got[i].onPrism);
                EXPECT_LE(std::abs(local.x()), 0.15f + 1e-4f);
                EXPECT_LE(std::abs(local.z()), 0.15f + 1e-4f);
            }
        }
    }
}

TEST(HexPrismContact, ABoxOverAnEdgeTouchesUnderThePartOverTheTop) {
    btBoxShape box(btVector3(0.15f, 0.15f, 0.15f));
    box.setMargin(0.015f);
    Pair exact(true, &box, false);
    // The +z side face sits at z = 1.2 * 0.866 (1.039): the box reaches 0.089 over the top.
    const std::vector<Point> got =
        exact.Detect(btTransform::getIdentity(), btTransform(btQuaternion::getIdentity(), btVector3(0, 0.945f, 1.1f)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].normal.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(got[0].distance, -0.005f, 1e-5f);
    EXPECT_GT(got[0].onPrism.z(), 0.95f);
    EXPECT_LT(got[0].onPrism.z(), 1.2f * 0.8660254f);
}

}  // namespace
