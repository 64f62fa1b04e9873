#pragma once
// Routines: timed steps written as C++20 coroutines. A routine belongs to a scene component
// (Component::StartCoroutine) and ends with its scene object.
//
//   platform::time::Routine Blink() {
//       while (blinking_) {
//           co_await platform::time::WaitForSeconds{0.1f};
//           Toggle();
//       }
//   }
//   ... StartCoroutine(Blink());
//
// When they run:
//   - StartCoroutine runs the routine at once, up to its first wait.
//   - A waiting routine is resumed in the routine phase of the frame (after every Update,
//     before LateUpdate; see platform/scene/scene.h), never in the frame in which its wait
//     began:
//       NextFrame               the next frame
//       WaitForSeconds{s}       the first later frame whose game time (Time::time) is at
//                               least the time of the wait plus s
//       WaitForSecondsRealtime  the same against Time::realtimeSinceStartup (ignores the
//                               time scale)
//   - `co_await OtherRoutine()` runs the child at once up to its first wait; the parent goes
//     on right after the child has ended.
//   - A routine ends when it returns, when StopCoroutine/StopAllCoroutines is called, when
//     its owner's scene object is destroyed or deactivated, or when its owner is removed.
//     Disabling the owning component alone does not end it. An ended routine is destroyed
//     (its locals run their destructors) and never resumed.
//   - An exception that escapes a routine ends it (with its children and parents) and is
//     written to the engine log as an exception; the frame goes on.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform::time {

class Routine;

namespace detail {
// Coroutine frames by size class; freed frames are kept for reuse.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
enum class WaitKind { None, NextFrame, GameTime, RealTime, Child };
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::WaitKind wait = detail::WaitKind::None;
        double waitUntil = 0;  // seconds of the clock the wait refers to
        int waitFrame = 0;     // frame in which the wait began
        Handle child;          // owned while the parent waits for it
        Handle parent;
        std::exception_ptr error;

        ~promise_type() {
            if (child) child.destroy();
        }
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        // Suspended until the scheduler takes it (StartCoroutine or a parent's co_await).
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames come from a pool: objects start short routines every few frames.
        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeFrame(frame, size); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over (the scheduler owns it from then on).
    Handle release() { return std::exchange(handle_, {}); }

    // co_await on a child routine inside a routine.
    struct ChildAwaiter {
        Handle child;
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child; }
        void await_suspend(Handle parent) noexcept {
            child.promise().parent = parent;
            parent.promise().child = std::exchange(child, {});
            parent.promise().wait = detail::WaitKind::Child;
        }
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
// Records the wait in the routine's promise; the scheduler reads it after the suspension.
void BeginWait(Routine::promise_type& promise, WaitKind kind, double seconds);
}  // namespace detail

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), detail::WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled by Time::timeScale).
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), detail::WaitKind::GameTime, seconds); }
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time (Time::realtimeSinceStartup; not scaled).
struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), detail::WaitKind::RealTime, seconds); }
    void await_resume() const noexcept {}
};

// Names a started routine (StopCoroutine, Scene::IsRoutineRunning). 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    bool valid() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace platform::time
