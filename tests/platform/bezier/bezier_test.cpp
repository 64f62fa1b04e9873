/*
 * Checks paths that are addressed by distance travelled: their length, the point at a distance and
 * the distance closest to a given point. The BezierPath tests use shapes whose answers can be
 * worked out by hand, then degenerate input and reassignment in place. The PathObject tests put
 * the same queries behind a scene object's transform and count the change notifications that
 * setting points sends to subscribers.
 */
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "platform/bezier/bezier.h"
#include "platform/scene/vector_math.h"

namespace {

using namespace platform::bezier;

// Compares each axis separately, so eps bounds the error per coordinate and not the distance
// between the points.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(BezierPath, StraightLineIsExact) {
    BezierPath line({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    EXPECT_NEAR(line.length(), 3.0f, 1e-4f);
    ExpectNear(line.PointAtDistance(0.5f), {0.5f, 0, 0});
    ExpectNear(line.PointAtDistance(2.0f), {2, 0, 0});
    // The query point projects onto the line at x = 2.5 and its height of 4 does not matter. The
    // next two points lie beyond the ends and clamp to 0 and to the full length 3.
    EXPECT_NEAR(line.ClosestDistance({2.5f, 4, 0}), 2.5f, 1e-4f);
    EXPECT_NEAR(line.ClosestDistance({-5, 0, 0}), 0.0f, 1e-6f);
    EXPECT_NEAR(line.ClosestDistance({9, 1, 1}), 3.0f, 1e-4f);
}

TEST(BezierPath, EndOfPathBehaviours) {
    BezierPath line({{0, 0, 0}, {4, 0, 0}});
    // On a path of length 4, Stop clamps, Loop wraps and Reverse bounces back. Distance 5
    // therefore gives x = 4, 1 and 3. Loop at exactly 4 is already the start again, while Reverse
    // repeats every 8, so 9 acts like 1.
    struct Case {
        EndOfPath end;
        float distance;
        float x;
    } cases[] = {
        {EndOfPath::Stop, 5.0f, 4.0f},    {EndOfPath::Stop, -1.0f, 0.0f},    {EndOfPath::Loop, 5.0f, 1.0f},
        {EndOfPath::Loop, -1.0f, 3.0f},   {EndOfPath::Loop, 4.0f, 0.0f},     {EndOfPath::Reverse, 5.0f, 3.0f},
        {EndOfPath::Reverse, 9.0f, 1.0f}, {EndOfPath::Reverse, -1.0f, 1.0f}, {EndOfPath::Stop, 4.0f, 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(line.PointAtDistance(c.distance, c.end).x, c.x, 1e-4f)
            << "end " << int(c.end) << " at " << c.distance;
}

TEST(BezierPath, CurveGoesThroughEveryPointAndIsLongerThanItsChords) {
    const std::vector<glm::vec3> pts{{0, 0, 0}, {4, 5, 0}, {8, 0, 0}};
    BezierPath arc(pts);
    // Each chord is sqrt(41), about 6.40, so the curve must be longer than about 12.81 and shorter
    // than about 15.37.
    const float chords = 2.0f * glm::length(glm::vec3(4, 5, 0));
    EXPECT_GT(arc.length(), chords);
    EXPECT_LT(arc.length(), chords * 1.2f);
    ExpectNear(arc.PointAtDistance(0.0f), pts[0]);
    ExpectNear(arc.PointAtDistance(arc.length(), EndOfPath::Stop), pts[2]);
    // Symmetric arc: its apex is the middle point, half way along.
    ExpectNear(arc.PointAtDistance(arc.length() / 2), pts[1], 1e-3f);
    EXPECT_NEAR(arc.ClosestDistance({4, 6, 0}), arc.length() / 2, 1e-2f);
    // The closest distance gives back a point of the path.
    const glm::vec3 on = arc.PointAtDistance(3.0f);
    EXPECT_NEAR(arc.ClosestDistance(on), 3.0f, 1e-3f);
}

TEST(BezierPath, ZeroControlLengthIsThePolyline) {
    BezierPath poly({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}, 0.0f);
    // The segments measure 5 and 2. Distance 6 is therefore 1 into the second segment, which gives
    // z = 1.
    EXPECT_NEAR(poly.length(), 7.0f, 1e-4f);
    ExpectNear(poly.PointAtDistance(6.0f), {3, 4, 1});
}

TEST(BezierPath, DegeneratePaths) {
    BezierPath empty;
    EXPECT_EQ(empty.length(), 0.0f);
    ExpectNear(empty.PointAtDistance(3.0f), {0, 0, 0});
    EXPECT_EQ(empty.ClosestDistance({1, 1, 1}), 0.0f);
    BezierPath one({{1, 2, 3}});
    ExpectNear(one.PointAtDistance(5.0f), {1, 2, 3});
    // Coincident points give several points but no length, so Loop has no period to wrap by and
    // must still return the point.
    BezierPath same({{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(same.length(), 0.0f);
    ExpectNear(same.PointAtDistance(1.0f, EndOfPath::Loop), {1, 1, 1});
    BezierPath line({{0, 0, 0}, {1, 0, 0}});
    // A distance that is not a number compares false with everything, and the path answers with
    // its start.
    ExpectNear(line.PointAtDistance(NAN), {0, 0, 0});
}

TEST(PathObject, WorksInItsObjectsSpaceAndNotifiesChanges) {
    platform::scene::Scene scene;
    auto* go = scene.CreateGameObject("Path");
    go->transform()->position({10, 0, 0});
    go->transform()->rotation(platform::scene::Euler(0, 90, 0));
    auto* path = go->AddComponent<PathObject>();
    int calls = 0;
    auto id = path->Subscribe([&] { ++calls; });
    path->SetPoints({{0, 0, 0}, {0, 0, 2}}, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(path->length(), 2.0f, 1e-4f);
    // Local +z is world +x after the turn.
    ExpectNear(path->PointAtDistance(1.0f), {11, 0, 0});
    // Relative to the object the query is (1.5, 3, 0). The turn maps world x to local z, so the
    // closest distance is 1.5 and the offset of 3 is across the path.
    EXPECT_NEAR(path->ClosestDistance({11.5f, 3, 0}), 1.5f, 1e-4f);
    path->Unsubscribe(id);
    path->SetPoints({{0, 0, 0}});
    EXPECT_EQ(calls, 1);

    // A handler that unsubscribes itself during the notification.
    PathObject::SubscriptionId self = 0;
    int once = 0;
    // The handler captures self by reference because the id is assigned only after Subscribe
    // returns. The second SetPoints below shows that the removal lasted.
    self = path->Subscribe([&] {
        ++once;
        path->Unsubscribe(self);
    });
    path->SetPoints({{0, 0, 0}, {1, 0, 0}});
    path->SetPoints({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(once, 1);
}

// Setting a path again in place gives the same curve as a new path, keeps the buffers
// (their storage does not move) and takes a new control length.
TEST(BezierPath, AssignInPlaceMatchesANewPath) {
    const std::vector<glm::vec3> arc{{0, 0, 0}, {1, 2, 3}, {4, 0, 1}};
    // Starts with four points so that the three assigned later fit the existing storage. A longer
    // new path could force a reallocation and move the data.
    BezierPath path({{5, 5, 5}, {6, 6, 6}, {7, 5, 5}, {9, 9, 9}});
    const glm::vec3* storage = path.points().data();
    path.Assign(arc, 0.1f);
    const BezierPath fresh(arc, 0.1f);
    EXPECT_EQ(path.points().data(), storage);
    EXPECT_EQ(path.points(), arc);
    EXPECT_FLOAT_EQ(path.controlLength(), 0.1f);
    EXPECT_FLOAT_EQ(path.length(), fresh.length());
    for (float d : {0.0f, 1.0f, 2.5f, fresh.length()}) ExpectNear(path.PointAtDistance(d), fresh.PointAtDistance(d));
    // An empty list clears the path, and a negative control length is clamped to zero.
    path.Assign({}, -1.0f);
    EXPECT_FLOAT_EQ(path.length(), 0.0f);
    EXPECT_FLOAT_EQ(path.controlLength(), 0.0f);
}

TEST(PathObject, EverySetPointsFormNotifiesOnce) {
    platform::scene::Scene scene;
    auto* path = scene.CreateGameObject("Path")->AddComponent<PathObject>();
    int calls = 0;
    // One counter covers the span, vector and braced-list forms. The final count of 3 would be
    // higher if one form forwarded to another and both notified.
    path->Subscribe([&] { ++calls; });
    const std::array<glm::vec3, 2> points{glm::vec3(0, 0, 0), glm::vec3(0, 0, 3)};
    path->SetPoints(std::span<const glm::vec3>(points), 0.1f);
    EXPECT_NEAR(path->length(), 3.0f, 1e-4f);
    path->SetPoints(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 2}});
    EXPECT_NEAR(path->length(), 2.0f, 1e-4f);
    path->SetPoints({{0, 0, 0}, {0, 0, 1}});
    EXPECT_NEAR(path->length(), 1.0f, 1e-4f);
    EXPECT_EQ(calls, 3);
}

}  // namespace
