#pragma once
// Game time. The host drives the clock once per frame (a fixed step when headless, the real
// clock in a window); game code only reads it.
//
//   frameCount      the frame being run, counted from 1; 0 before the first frame
//   time            game seconds since start, scaled by timeScale (inside a physics step:
//                   the time of that step, as fixedTime)
//   deltaTime       scaled seconds of this frame (inside a physics step: fixedDeltaTime)
//   unscaledTime    unscaled seconds since start at the beginning of this frame
//   realtimeSinceStartup  seconds of the realtime source (the fixed-step clock headless)
//
// A frame's real delta is clamped to maximumDeltaTime before scaling, so a stall (a debugger
// break, a slow load) does not turn into one huge step.

#include <cstdint>
#include <functional>

namespace platform::time {

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedTime();
    static float fixedDeltaTime();
    static void fixedDeltaTime(float seconds);  // clamped to at least 0.0001
    static float maximumDeltaTime();
    static void maximumDeltaTime(float seconds);
    static float timeScale();
    static void timeScale(float scale);  // negative values are taken as 0
    static int frameCount();
    static bool inFixedTimeStep();

    // ---- Driver side (the host, the scene's frame loop and tests) ----

    // Back to frame 0: every clock at 0, time scale 1, fixed step 0.02 s, maximum delta
    // 0.3333 s, the manual realtime source.
    static void Reset();
    // Starts the next frame: frameCount + 1, then unscaled and game time advance by the
    // (clamped) real delta. With the manual realtime source the realtime advances by the
    // unclamped delta too.
    static void BeginFrame(double realDeltaSeconds);
    // Physics steps of this frame: each call that returns true enters one step (time and
    // deltaTime read as fixedTime and fixedDeltaTime) until EndFixedStep. Steps are taken
    // while the fixed time lags the game time by a whole step.
    static bool BeginFixedStep();
    static void EndFixedStep();
    // Where realtimeSinceStartup comes from; nullptr restores the manual source (advanced
    // by BeginFrame). The desktop host installs a steady clock.
    static void SetRealtimeSource(std::function<double()> secondsSinceStartup);
};

// The headless frame clock: every frame lasts exactly `step` seconds.
class FixedStepClock {
public:
    explicit FixedStepClock(double step) : step_(step) {}
    double step() const { return step_; }
    // Begins one frame of the fixed step.
    void Tick() { Time::BeginFrame(step_); }

private:
    double step_;
};

}  // namespace platform::time
