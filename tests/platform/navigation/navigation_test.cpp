/*
 * Steps a scene in fixed slices of 0.1 s and checks where a NavMeshAgent has walked. In most tests
 * a DestinationSetter on the same object passes its target's position on to the agent, and one
 * test calls SetDestination directly. Positions follow from speed times elapsed time, so changing
 * the frame length or a speed changes the expected numbers.
 */
#include <gtest/gtest.h>

#include "platform/navigation/navigation.h"
#include "platform/time/time.h"

namespace {

using namespace platform::navigation;
using platform::scene::Scene;
using platform::time::Time;

class NavigationTest : public ::testing::Test {
protected:
    // Time is static, so each test starts its clock afresh.
    void SetUp() override { Time::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock must advance before the scene runs, since the components move by the time
            // of the current frame.
            Time::BeginFrame(0.1);
            scene.RunFrame();
        }
    }
    Scene scene;
};

TEST_F(NavigationTest, AgentWalksToItsTargetObjectAndStops) {
    auto* goal = scene.CreateGameObject("Goal");
    // The goal is 5 units up to show that the agent covers only the horizontal distance.
    goal->transform()->position({10, 5, 0});
    auto* walker = scene.CreateGameObject("Walker");
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 2.0f;
    agent->stoppingDistance = 1.0f;
    walker->AddComponent<DestinationSetter>()->target = goal->transform();
    Frames(10);  // 1 s at 2 units per second
    EXPECT_NEAR(walker->transform()->position().x, 2.0f, 1e-4f);
    EXPECT_EQ(walker->transform()->position().y, 0.0f) << "height is not the agent's";
    EXPECT_FALSE(agent->reachedDestination());
    // Another 10 s would allow 20 units, but the agent halts at 10 - 1 = 9.
    Frames(100);
    EXPECT_NEAR(walker->transform()->position().x, 9.0f, 1e-4f) << "stops at the stopping distance";
    EXPECT_TRUE(agent->reachedDestination());
    EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
    // Facing the way it walked.
    EXPECT_NEAR(walker->transform()->forward().x, 1.0f, 1e-3f);

    // The goal moves without anyone telling the agent. It is now 6 units away along z, so the walk
    // ends at -5; 4 s at speed 2 is more than enough.
    goal->transform()->position({9, 0, -6});
    Frames(40);
    EXPECT_NEAR(walker->transform()->position().z, -5.0f, 1e-3f);
}

TEST_F(NavigationTest, ClearingTheTargetStopsTheAgentWhereItIs) {
    auto* goal = scene.CreateGameObject("Goal");
    goal->transform()->position({0, 0, 10});
    auto* walker = scene.CreateGameObject("Walker");
    auto* agent = walker->AddComponent<NavMeshAgent>();
    auto* setter = walker->AddComponent<DestinationSetter>();
    setter->target = goal->transform();
    Frames(5);
    const float z = walker->transform()->position().z;
    EXPECT_GT(z, 0.0f);
    setter->target = nullptr;
    Frames(5);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(walker->transform()->position().z, z);

    setter->target = goal->transform();
    // One frame gives the agent its destination back, so that destroying the goal has something to
    // clear.
    Frames(1);
    scene.Destroy(goal);
    Frames(5);
    EXPECT_FALSE(agent->hasPath()) << "a target that is gone is a cleared one";
}

TEST_F(NavigationTest, ASetterAddedLaterOrAReplacementIsFollowed) {
    auto* north = scene.CreateGameObject("North");
    north->transform()->position({0, 0, 10});
    auto* south = scene.CreateGameObject("South");
    south->transform()->position({0, 0, -10});
    auto* walker = scene.CreateGameObject("Walker");
    walker->AddComponent<NavMeshAgent>()->speed = 1.0f;
    Frames(2);
    EXPECT_EQ(walker->transform()->position(), glm::vec3(0.0f)) << "no setter yet";
    auto* first = walker->AddComponent<DestinationSetter>();
    first->target = north->transform();
    Frames(3);
    const float z = walker->transform()->position().z;
    EXPECT_GT(z, 0.0f);
    // The old setter is destroyed and the new one added between two frames, so the agent must not
    // cling to the first.
    scene.Destroy(first);
    walker->AddComponent<DestinationSetter>()->target = south->transform();
    Frames(5);
    EXPECT_LT(walker->transform()->position().z, z) << "the new setter leads it back south";
}

TEST_F(NavigationTest, DestinationWithoutASetterAndStoppedAgent) {
    auto* walker = scene.CreateGameObject("Walker");
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 10.0f;
    agent->SetDestination({3, 0, 4});
    // The distance is known before any frame has run: a 3-4-5 triangle.
    EXPECT_NEAR(agent->remainingDistance(), 5.0f, 1e-5f);
    agent->isStopped = true;
    Frames(3);
    EXPECT_EQ(walker->transform()->position(), glm::vec3(0.0f));
    agent->isStopped = false;
    // Five frames of 0.1 s at speed 10 make 5 units, just the length of the way.
    Frames(5);
    EXPECT_NEAR(walker->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(walker->transform()->position().z, 4.0f, 1e-4f);
    EXPECT_TRUE(agent->reachedDestination());
}

}  // namespace
