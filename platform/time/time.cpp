/*
 * Keeps the game clocks in one shared state that the getters read and the frame driver advances.
 * BeginFrame moves game time first; BeginFixedStep then lets fixed time catch up in whole steps,
 * each closed by EndFixedStep. Totals are held as doubles and narrowed to float only on return, so
 * long sessions don't accumulate float error. Routine waits take their deadlines from the same
 * clocks.
 */
#include "platform/time/time.h"

#include <algorithm>

#include "platform/time/routine.h"

namespace platform::time {
namespace {

struct State {
    int frameCount = 0;
    double time = 0;       // game time at the start of this frame
    double deltaTime = 0;  // scaled
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double fixedTime = 0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double timeScale = 1;
    bool inFixedStep = false;
    double manualRealtime = 0;
    std::function<double()> realtimeSource;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    const State& s = state();
    // Inside a fixed step this is the time of that step, which may lie behind the frame's game
    // time.
    return s.inFixedStep ? s.fixedTime : s.time;
}
float Time::deltaTime() {
    const State& s = state();
    return static_cast<float>(s.inFixedStep ? s.fixedDeltaTime : s.deltaTime);
}
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(state().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
    const State& s = state();
    return s.realtimeSource ? s.realtimeSource() : s.manualRealtime;
}
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
float Time::fixedDeltaTime() { return static_cast<float>(state().fixedDeltaTime); }
// The positive minimum makes every fixed step advance, so a loop over BeginFixedStep comes to an
// end.
void Time::fixedDeltaTime(float seconds) { state().fixedDeltaTime = std::max(0.0001, static_cast<double>(seconds)); }
float Time::maximumDeltaTime() { return static_cast<float>(state().maximumDeltaTime); }
void Time::maximumDeltaTime(float seconds) {
    state().maximumDeltaTime = std::max(0.0001, static_cast<double>(seconds));
}
float Time::timeScale() { return static_cast<float>(state().timeScale); }
// A new scale affects deltaTime from the next BeginFrame on; at 0 game time stands still and no
// new fixed steps become due.
void Time::timeScale(float scale) { state().timeScale = std::max(0.0, static_cast<double>(scale)); }
int Time::frameCount() { return state().frameCount; }
bool Time::inFixedTimeStep() { return state().inFixedStep; }

void Time::Reset() { state() = State{}; }

void Time::BeginFrame(double realDeltaSeconds) {
    State& s = state();
    if (realDeltaSeconds < 0) realDeltaSeconds = 0;
    s.inFixedStep = false;
    s.frameCount += 1;
    // Uses the delta before clamping, so real time still counts a stall in full. The manual clock
    // pauses while a source is installed and goes on from its old value afterwards.
    if (!s.realtimeSource) s.manualRealtime += realDeltaSeconds;
    const double clamped = std::min(realDeltaSeconds, s.maximumDeltaTime);
    s.unscaledDeltaTime = clamped;
    s.unscaledTime += clamped;
    s.deltaTime = clamped * s.timeScale;
    s.time += s.deltaTime;
}

bool Time::BeginFixedStep() {
    State& s = state();
    s.inFixedStep = false;
    // A small tolerance keeps steps from slipping a frame through rounding (0.1 + 0.2 ...).
    if (s.fixedTime + s.fixedDeltaTime <= s.time + 1e-9) {
        s.fixedTime += s.fixedDeltaTime;
        s.inFixedStep = true;
        return true;
    }
    return false;
}

void Time::EndFixedStep() { state().inFixedStep = false; }

void Time::SetRealtimeSource(std::function<double()> secondsSinceStartup) {
    state().realtimeSource = std::move(secondsSinceStartup);
}

namespace detail {

void BeginWait(Routine::promise_type& promise, WaitKind kind, double seconds) {
    promise.wait = kind;
    promise.waitFrame = Time::frameCount();
    switch (kind) {
        // A wait begun inside a fixed step counts from that step's time, because timeAsDouble
        // switches clocks there.
        case WaitKind::GameTime: promise.waitUntil = Time::timeAsDouble() + seconds; break;
        case WaitKind::RealTime: promise.waitUntil = Time::realtimeSinceStartupAsDouble() + seconds; break;
        default: promise.waitUntil = 0; break;
    }
}

}  // namespace detail
}  // namespace platform::time
