/*
 * Drives the process-wide Time clock with hand-picked frame lengths and checks how game time,
 * unscaled time, real time and physics time relate. Since that state is static, each test starts
 * with Time::Reset() so that settings from an earlier one don't leak in.
 */
#include "platform/time/time.h"

#include <gtest/gtest.h>

using platform::time::FixedStepClock;
using platform::time::Time;

namespace {

TEST(TimeTest, FramesAdvanceTheClocks) {
    Time::Reset();
    EXPECT_EQ(Time::frameCount(), 0);
    FixedStepClock clock(0.25);
    clock.Tick();
    clock.Tick();
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::time(), 0.5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.5f);
}

TEST(TimeTest, TheTimeScaleSlowsGameTimeOnly) {
    Time::Reset();
    Time::timeScale(0.5f);
    Time::BeginFrame(0.2);
    // The scale applies to game time only: 0.2 * 0.5 = 0.1.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.2f);
    // A negative scale is stored as 0, so game time cannot run backwards.
    Time::timeScale(-1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(TimeTest, ALongFrameIsClampedButRealTimeIsNot) {
    Time::Reset();
    Time::maximumDeltaTime(0.1f);
    Time::BeginFrame(2.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 2.0f);
}

TEST(TimeTest, PhysicsStepsReadTheirOwnTime) {
    Time::Reset();
    Time::fixedDeltaTime(0.02f);
    Time::BeginFrame(0.05);
    std::vector<float> times;
    // A frame of 0.05 holds two steps of 0.02, and the remaining 0.01 is too short for a third.
    // Between Begin and End, time() and deltaTime() give the step's values; afterwards they give
    // the frame's again.
    while (Time::BeginFixedStep()) {
        EXPECT_TRUE(Time::inFixedTimeStep());
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
        times.push_back(Time::time());
        Time::EndFixedStep();
    }
    EXPECT_FALSE(Time::inFixedTimeStep());
    ASSERT_EQ(times.size(), 2u);
    EXPECT_FLOAT_EQ(times[0], 0.02f);
    EXPECT_FLOAT_EQ(times[1], 0.04f);
    EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

TEST(TimeTest, AnInstalledRealtimeSourceIsUsed) {
    Time::Reset();
    double now = 12.5;
    Time::SetRealtimeSource([&] { return now; });
    Time::BeginFrame(1.0);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 12.5);
    // The source refers to a local variable, so it must be removed before the test returns.
    Time::SetRealtimeSource(nullptr);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.0) << "the manual source did not run meanwhile";
}

}  // namespace
