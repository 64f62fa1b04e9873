/*
 * Checks the rotation helpers on bare vectors first, and then transforms inside a live scene. The
 * expected values fix the conventions: +z is forward, +y is up, angles are in degrees, and a
 * parent applies scale, then rotation, then position to what lies below it. The scene tests
 * alternate writes and reads on the same small hierarchy, so a world pose that was kept after an
 * earlier read and not renewed shows up as a wrong position. Steps within such a test build on one
 * another, so moving or removing one changes the numbers after it.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>

#include "platform/scene/scene.h"
#include "platform/scene/vector_math.h"
#include "tests/platform/scene/test_support.h"

using namespace platform::scene;
using platform::log::LogType;
using scene_test::LogCapture;

namespace {

// Compares the distance between the points, not each component. Failures are reported at the line
// in here, so the printed vectors are what tells the calls apart.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, eps)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(VectorMathTest, EulerAnglesTurnAxesTheWayTheSceneExpects) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;  // where +z goes
        glm::vec3 up;       // where +y goes
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},    {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},  // turning right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},                                       // pitching down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},                                       // rolling left
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},                                      // z, then x, then y
    };
    for (const Case& c : cases) {
        const glm::quat q = Euler(c.euler);
        ExpectNear(q * glm::vec3(0, 0, 1), c.forward);
        ExpectNear(q * glm::vec3(0, 1, 0), c.up);
    }
}

TEST(VectorMathTest, EulerAnglesRoundTrip) {
    for (const glm::vec3 e :
         {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(350, 5, 180), glm::vec3(45, 0, 0)}) {
        const glm::vec3 back = EulerAngles(Euler(e));
        // Compare the rotations, not the numbers: several angle sets name one rotation.
        const glm::quat a = Euler(e), b = Euler(back);
        // A quaternion and its negation are the same rotation, so a dot product of -1 is as good
        // as 1.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
        // Angles come back in [0, 360), never as negative numbers such as -10 for 350.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Here the numbers themselves must return: all three are in range and the pitch is far from 90
    // degrees, where yaw and roll can no longer be told apart.
    const glm::vec3 e = EulerAngles(Euler(10, 20, 30));
    ExpectNear(e, {10, 20, 30}, 1e-3f);
}

TEST(VectorMathTest, Helpers) {
    ExpectNear(MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The target is only 1 away, so a step of 3 stops there instead of overshooting.
    ExpectNear(MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    // Direction and length are blended separately: halfway between +x and +z is 45 degrees, and
    // halfway between lengths 1 and 2 is 1.5.
    ExpectNear(Slerp({1, 0, 0}, {0, 0, 2}, 0.5f), glm::vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 1.5f);
    // A fraction above 1 is held at 1, which gives the end vector.
    ExpectNear(Slerp({1, 0, 0}, {0, 0, 2}, 2.0f), {0, 0, 2});
    EXPECT_NEAR(glm::length(Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f)), 1.0f, 1e-5f);  // opposite vectors still turn
    // A zero vector has no direction; the result leaves +z where it is instead of producing NaN.
    ExpectNear(LookRotation({0, 0, 0}) * glm::vec3(0, 0, 1), {0, 0, 1});
    ExpectNear(LookRotation({0, 5, 0}) * glm::vec3(0, 0, 1), {0, 1, 0});  // straight up still works
    ExpectNear(FromToRotation({1, 0, 0}, {0, 1, 0}) * glm::vec3(1, 0, 0), {0, 1, 0});
    // Opposite vectors have no single turning axis, as their cross product is zero, so the helper
    // must pick one.
    ExpectNear(FromToRotation({1, 0, 0}, {-1, 0, 0}) * glm::vec3(1, 0, 0), {-1, 0, 0});
    EXPECT_NEAR(Angle({1, 0, 0}, {0, 0, 3}), 90.0f, 1e-4f);
}

// The log is declared before the scene, so it is constructed first and destroyed last and also
// hears what the scene logs while it is torn down.
class TransformTest : public ::testing::Test {
protected:
    LogCapture log;
    Scene scene;
};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Transform* a = scene.CreateGameObject("A")->transform();
    Transform* b = scene.CreateGameObject("B", a)->transform();
    a->localPosition({10, 0, 0});
    a->localRotation(Euler(0, 90, 0));
    a->localScale({2, 2, 2});
    b->localPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by 10 to (12, 0,
    // 0).
    ExpectNear(b->position(), {12, 0, 0});
    ExpectNear(b->forward(), {1, 0, 0});
    ExpectNear(b->lossyScale(), {2, 2, 2});
    ExpectNear(a->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(a->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A point takes scale, rotation and position, a vector scale and rotation, and a direction
    // rotation only: the same input gives 12, 2 and 1 on x.
    ExpectNear(a->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(a->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(a->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    // Setting a world position solves for the local one: (10, 4, 0) less the parent's (10, 0, 0)
    // is (0, 4, 0), and the scale of 2 halves it.
    b->position({10, 4, 0});
    ExpectNear(b->localPosition(), {0, 2, 0});
    b->rotation(glm::quat(1, 0, 0, 0));
    ExpectNear(b->forward(), {0, 0, 1});
}

// World poses are kept between changes: every change of a transform, of an ancestor or of
// the parent is seen by the next query below it.
TEST_F(TransformTest, WorldPosesFollowEveryChangeAboveThem) {
    Transform* a = scene.CreateGameObject("A")->transform();
    Transform* b = scene.CreateGameObject("B", a)->transform();
    Transform* c = scene.CreateGameObject("C", b)->transform();
    c->localPosition({0, 0, 1});
    // This read matters: it gives c a world pose that the changes below have to invalidate.
    ExpectNear(c->position(), {0, 0, 1});
    a->localPosition({5, 0, 0});
    ExpectNear(c->position(), {5, 0, 1});
    b->localRotation(Euler(0, 90, 0));
    // b sits at (5, 0, 0) and its turn swings c's offset from +z to +x.
    ExpectNear(c->position(), {6, 0, 0});
    a->localScale({2, 2, 2});
    // The scale on a reaches c through b and doubles the offset: 5 + 2.
    ExpectNear(c->position(), {7, 0, 0});
    a->position({0, 0, 0});
    ExpectNear(c->position(), {2, 0, 0});
    Transform* d = scene.CreateGameObject("D")->transform();
    d->localPosition({0, 10, 0});
    // With false the local pose (0, 0, 1) is kept, so c leaves the turn and scale of its old
    // ancestors behind and lands relative to d.
    c->SetParent(d, false);
    ExpectNear(c->position(), {0, 10, 1});
    d->Translate({1, 0, 0});
    ExpectNear(c->position(), {1, 10, 1});
    ExpectNear(c->InverseTransformPoint({1, 10, 2}), {0, 0, 1});
}

// Caches of world poses (the physics syncs) compare counts of changes: every change of a
// transform, of an ancestor or of the parent counts for everything below it.
TEST_F(TransformTest, ChangeCountsGoUpWithEveryChangeAboveThem) {
    Transform* a = scene.CreateGameObject("A")->transform();
    Transform* b = scene.CreateGameObject("B", a)->transform();
    Transform* c = scene.CreateGameObject("C")->transform();
    // One change and which of the three counts it must move. The steps run in order on the same
    // objects, so the flags follow the hierarchy as it stands at that point.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool a, b, c;  // whose counts go up
    };
    const Step steps[] = {
        {"a moves",
         [&] {
             a->localPosition({1, 0, 0});
         },
         true, true, false},
        {"b turns", [&] { b->localRotation(Euler(0, 30, 0)); }, false, true, false},
        {"a grows",
         [&] {
             a->localScale({2, 2, 2});
         },
         true, true, false},
        {"a moves in the world",
         [&] {
             a->position({0, 1, 0});
         },
         true, true, false},
        {"b turns in the world", [&] { b->rotation(Euler(0, 60, 0)); }, false, true, false},
        {"c moves",
         [&] {
             c->Translate({0, 0, 1});
         },
         false, false, true},
        {"b goes under c", [&] { b->SetParent(c); }, false, true, false},
        {"c turns and moves",
         [&] {
             c->SetPositionAndRotation({1, 1, 1}, Euler(10, 0, 0));
         },
         false, true, true},
        {"a is set to where it is", [&] { a->localPosition(a->localPosition()); }, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint32_t ca = a->changeCount(), cb = b->changeCount(), cc = c->changeCount();
        // This count is shared by all transforms, so it must rise whichever one a step touches.
        const std::uint64_t any = Transform::changesAnywhere();
        step.change();
        EXPECT_EQ(a->changeCount() != ca, step.a);
        EXPECT_EQ(b->changeCount() != cb, step.b);
        EXPECT_EQ(c->changeCount() != cc, step.c);
        EXPECT_GT(Transform::changesAnywhere(), any);
    }
    const std::uint64_t any = Transform::changesAnywhere();
    (void)b->position();
    (void)b->localToWorldMatrix();
    EXPECT_EQ(Transform::changesAnywhere(), any) << "reading changes nothing";
}

// The combined setter must match the two separate ones to the last bit, hence EXPECT_EQ on
// positions and rotations. A turned parent with uneven scale and a quaternion of length 2 make
// sure that the conversion to local space and the normalising are the same on both paths.
TEST_F(TransformTest, SetPositionAndRotationIsPositionThenRotation) {
    Transform* parent = scene.CreateGameObject("Parent")->transform();
    parent->localPosition({1, 2, 3});
    parent->localRotation(Euler(10, 40, -20));
    parent->localScale({2, 0.5f, 1});
    Transform* a = scene.CreateGameObject("A", parent)->transform();
    Transform* b = scene.CreateGameObject("B", parent)->transform();
    const glm::vec3 p(4, -1, 7);
    const glm::quat r = Euler(30, -60, 5) * 2.0f;  // not normalised
    a->position(p);
    a->rotation(r);
    const std::uint32_t before = b->changeCount();
    b->SetPositionAndRotation(p, r);
    EXPECT_EQ(b->localPosition(), a->localPosition());
    EXPECT_EQ(b->localRotation(), a->localRotation());
    EXPECT_EQ(b->changeCount(), before + 1) << "marked once";
    ExpectNear(b->position(), p);
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    Transform* p = scene.CreateGameObject("P")->transform();
    p->position({5, 0, 0});
    p->rotation(Euler(0, 180, 0));
    Transform* c = scene.CreateGameObject("C")->transform();
    c->position({6, 1, 0});
    c->SetParent(p, true);
    ExpectNear(c->position(), {6, 1, 0});
    // The world offset from the parent is (1, 1, 0), and undoing its half turn about y flips x.
    ExpectNear(c->localPosition(), {-1, 1, 0});
    ExpectNear(c->forward(), {0, 0, 1});
    c->SetParent(nullptr, false);
    // Without a parent the kept local pose is now the world pose. The detached object also goes to
    // the end of the root list.
    ExpectNear(c->position(), {-1, 1, 0});
    EXPECT_EQ(scene.rootObjects().back(), c->gameObject());

    // No cycles: a parent cannot go under its own child.
    c->SetParent(p);
    // The refused call leaves the hierarchy as it was and logs an error.
    p->SetParent(c);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "SetParent"));
}

TEST_F(TransformTest, MovesAndTurns) {
    Transform* t = scene.CreateGameObject("T")->transform();
    t->rotation(Euler(0, 90, 0));
    t->Translate({0, 0, 2});  // along its own forward
    ExpectNear(t->position(), {2, 0, 0});
    t->Translate({0, 0, 2}, Space::World);
    ExpectNear(t->position(), {2, 0, 2});
    t->LookAt(glm::vec3(2, 0, 10));
    ExpectNear(t->forward(), {0, 0, 1});
    // The target is straight above, in line with the usual up direction, so the look rotation has
    // to manage without it.
    t->LookAt(glm::vec3(2, 10, 2));
    ExpectNear(t->forward(), {0, 1, 0});
    t->position({1, 0, 0});
    t->rotation(glm::quat(1, 0, 0, 0));
    // A quarter turn about y takes +x to -z and +z to +x. The position circles the given point and
    // the object turns by the same angle.
    t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(t->position(), {0, 0, -1});
    ExpectNear(t->forward(), {1, 0, 0});
    t->Rotate({0, 90, 0});
    ExpectNear(t->forward(), {0, 0, -1});
}

TEST_F(TransformTest, SiblingOrder) {
    Transform* p = scene.CreateGameObject("P")->transform();
    Transform* a = scene.CreateGameObject("A", p)->transform();
    Transform* b = scene.CreateGameObject("B", p)->transform();
    Transform* c = scene.CreateGameObject("C", p)->transform();
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    c->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), c);
    a->SetAsLastSibling();
    // From a, b, c the first move gives c, a, b and the second c, b, a.
    EXPECT_EQ(p->children(), (std::vector<Transform*>{c, b, a}));
    EXPECT_EQ(p->GetChild(3), nullptr);
    EXPECT_TRUE(a->IsChildOf(*p));
    EXPECT_FALSE(p->IsChildOf(*a));
    EXPECT_EQ(a->root(), p);
    // The flag stays set until someone clears it, so both are cleared before the move under test.
    p->hasChanged = false;
    a->hasChanged = false;
    p->localPosition({1, 0, 0});
    EXPECT_TRUE(a->hasChanged) << "children hear of their parent's moves";
}

}  // namespace
