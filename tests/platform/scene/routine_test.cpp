/*
 * Steps a Scene frame by frame and checks when its coroutines run and when they are torn down. A
 * Host starts the routines and notes events in a journal with their frame number, so the order of
 * Update, resumed routines and LateUpdate can be read from the entries. For lifetimes, a Sentinel
 * inside a routine reports through a pointer when the coroutine's frame is destroyed. Such flags
 * and counters are locals of the test, so a routine that uses them has to end before the test
 * returns.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scene/scene.h"
#include "platform/time/routine.h"
#include "tests/platform/scene/test_support.h"

using namespace platform::scene;
using platform::log::LogType;
using platform::time::NextFrame;
using platform::time::Routine;
using platform::time::RoutineHandle;
using platform::time::Time;
using platform::time::WaitForSeconds;
using platform::time::WaitForSecondsRealtime;
using scene_test::Journal;
using scene_test::LogCapture;
using scene_test::Step;

namespace {

// Counts the frames at which things happen.
struct Host : Component {
    Journal* j = nullptr;
    // An entry reads "frame:text", such as "1:Update"; frame 0 means before the first Step. j has
    // to be set before the first call, as there is no null check.
    void Note(const std::string& s) { j->push_back(std::to_string(Time::frameCount()) + ":" + s); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

// Sets a flag when destroyed: tells whether a routine's frame was torn down.
struct Sentinel {
    // The flag is written from the destructor, so it has to outlive the routine that holds the
    // Sentinel.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is static and shared by all tests; the reset brings the frame count back to 0, on
        // which the expected entries rely.
        Time::Reset();
        object = scene.CreateGameObject("O");
        host = object->AddComponent<Host>();
        host->j = &journal;
    }
    Journal journal;
    LogCapture log;
    // Declared after journal and log and therefore destroyed before them, so whatever ends with
    // the scene can still write to both.
    Scene scene;
    GameObject* object = nullptr;
    Host* host = nullptr;
};

Routine Steps(Host* h) {
    h->Note("r.begin");
    co_await NextFrame{};
    h->Note("r.next");
    co_await NextFrame{};
    h->Note("r.end");
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrameAfterUpdate) {
    host->StartCoroutine(Steps(host));
    // Checked before any Step: the first part of the body ran inside StartCoroutine itself.
    EXPECT_EQ(journal, (Journal{"0:r.begin"}));
    Step(scene);
    Step(scene);
    Step(scene);
    EXPECT_EQ(journal, (Journal{"0:r.begin", "1:Update", "1:r.next", "1:LateUpdate", "2:Update", "2:r.end",
                                "2:LateUpdate", "3:Update", "3:LateUpdate"}));
    EXPECT_EQ(scene.runningRoutineCount(), 0);
}

// Starts the routine from its own Update (at frame 1) or LateUpdate (at frame 2).
struct Starter : Component {
    Host* host = nullptr;
    void Update() override {
        if (Time::frameCount() == 1) StartCoroutine(Steps(host));
    }
    void LateUpdate() override {
        if (Time::frameCount() == 2) StartCoroutine(Steps(host));
    }
};

TEST_F(RoutineTest, ARoutineStartedFromAFrameCallbackGoesOnInTheNextFrameNotTheSameOne) {
    auto* starter = scene.CreateGameObject("S")->AddComponent<Starter>();
    // The Starter owns the routines, but they note through host, so all entries land in one
    // journal.
    starter->host = host;
    for (int i = 0; i < 4; ++i) Step(scene);
    // The routine begun in Update of frame 1 is not resumed later in that frame, though routines
    // run after Update. In frame 3 "r.end" belongs to it and "r.next" to the one begun in
    // LateUpdate of frame 2: they resume in the order they were started.
    EXPECT_EQ(journal, (Journal{"1:Update", "1:r.begin", "1:LateUpdate",              //
                                "2:Update", "2:r.next", "2:LateUpdate", "2:r.begin",  //
                                "3:Update", "3:r.end", "3:r.next", "3:LateUpdate",    //
                                "4:Update", "4:r.end", "4:LateUpdate"}));
}

Routine WaitGame(Host* h, float seconds) {
    co_await WaitForSeconds{seconds};
    h->Note("game");
}
Routine WaitReal(Host* h, float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    h->Note("real");
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    struct Case {
        float timeScale;
        float seconds;
        int gameFrame;  // frame in which the game-time wait ends (0.1 s frames)
        int realFrame;
    };
    // At scale 0.5 a 0.1 s frame adds 0.05 s of game time, so 0.3 s takes six frames. At scale 2
    // it adds 0.2 s: one frame is too short, and the second passes the mark with 0.4 s.
    const Case cases[] = {
        {1.0f, 0.3f, 3, 3},  {0.5f, 0.3f, 6, 3},
        {2.0f, 0.3f, 2, 3},  {1.0f, 0.0f, 1, 1},  // a zero wait still waits for the next frame
        {0.0f, 0.2f, -1, 2},                      // paused game time never ends the wait
    };
    for (const Case& c : cases) {
        // Run by hand for each case, because the previous one cleared the scene: it makes a new
        // host and puts the frame count back to 0, so that f below equals the frame number in the
        // entries.
        SetUp();
        journal.clear();
        Time::timeScale(c.timeScale);
        host->StartCoroutine(WaitGame(host, c.seconds));
        host->StartCoroutine(WaitReal(host, c.seconds));
        // -1 stands for a wait that did not end within the eight frames, which is what the paused
        // case expects.
        int gameAt = -1, realAt = -1;
        for (int f = 1; f <= 8; ++f) {
            journal.clear();
            Step(scene, 0.1);
            for (const auto& e : journal) {
                if (e == std::to_string(f) + ":game") gameAt = f;
                if (e == std::to_string(f) + ":real") realAt = f;
            }
        }
        EXPECT_EQ(gameAt, c.gameFrame) << "scale " << c.timeScale << " wait " << c.seconds;
        EXPECT_EQ(realAt, c.realFrame) << "scale " << c.timeScale << " wait " << c.seconds;
        // Also ends the routine that paused game time leaves waiting, so it cannot note anything
        // in the next case.
        scene.Clear();
        object = nullptr;
    }
}

// The loop has no exit, so the Sentinel goes only when the suspended coroutine is destroyed from
// outside. resumes counts returns from the wait and stays 0 after the start.
Routine Forever(Host* h, bool* destroyed, int* resumes) {
    Sentinel s{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*resumes;
        h->Note("tick");
    }
}

TEST_F(RoutineTest, EndsWithItsObject) {
    bool destroyed = false;
    int resumes = 0;
    host->StartCoroutine(Forever(host, &destroyed, &resumes));
    Step(scene);
    Step(scene);
    EXPECT_EQ(resumes, 2);
    scene.Destroy(object);
    Step(scene);  // destroyed objects are not resumed in the frame of their destruction either
    EXPECT_EQ(resumes, 2);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene.runningRoutineCount(), 0);
}

TEST_F(RoutineTest, EndsWhenTheObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
    bool destroyed = false;
    int resumes = 0;
    host->StartCoroutine(Forever(host, &destroyed, &resumes));
    host->enabled(false);
    Step(scene);
    EXPECT_EQ(resumes, 1) << "a disabled component's routines go on";
    object->SetActive(false);
    // The routine is torn down inside SetActive itself, with no Step in between. Activating the
    // object again does not bring it back, so resumes stays at 1.
    EXPECT_TRUE(destroyed);
    object->SetActive(true);
    Step(scene);
    EXPECT_EQ(resumes, 1);
}

TEST_F(RoutineTest, StopCoroutineAndStopAllCoroutines) {
    bool d1 = false, d2 = false, d3 = false;
    int r1 = 0, r2 = 0, r3 = 0;
    RoutineHandle h1 = host->StartCoroutine(Forever(host, &d1, &r1));
    host->StartCoroutine(Forever(host, &d2, &r2));
    auto* other = scene.CreateGameObject("Other")->AddComponent<Host>();
    other->j = &journal;
    other->StartCoroutine(Forever(other, &d3, &r3));
    EXPECT_TRUE(scene.IsRoutineRunning(h1));
    host->StopCoroutine(h1);
    // Stopping destroys the suspended routine at once, before its first resume, which is why r1
    // ends at 0. The second routine gets one frame before StopAllCoroutines.
    EXPECT_TRUE(d1);
    EXPECT_FALSE(scene.IsRoutineRunning(h1));
    Step(scene);
    host->StopAllCoroutines();
    Step(scene);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 1);
    EXPECT_EQ(r3, 2) << "other components' routines are untouched";
    scene.Clear();  // the routines still running point at this test's locals
    EXPECT_TRUE(d3);
}

Routine Child(Host* h) {
    h->Note("child.begin");
    co_await NextFrame{};
    h->Note("child.end");
}
Routine Parent(Host* h) {
    h->Note("parent.begin");
    co_await Child(h);
    h->Note("parent.after");
    co_await NextFrame{};
    h->Note("parent.end");
}

TEST_F(RoutineTest, AwaitingAChildRunsItAtOnceAndGoesOnWhenItEnds) {
    host->StartCoroutine(Parent(host));
    Step(scene);
    Step(scene);
    // The parent goes on in the same frame in which its child ends: "1:child.end" is followed
    // directly by "1:parent.after", with no extra frame for the handover.
    EXPECT_EQ(journal, (Journal{"0:parent.begin", "0:child.begin", "1:Update", "1:child.end", "1:parent.after",
                                "1:LateUpdate", "2:Update", "2:parent.end", "2:LateUpdate"}));
}

Routine Faulty(Host* h) {
    h->Note("faulty.begin");
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
}
Routine FaultyParent(Host* h, bool* destroyed) {
    Sentinel s{destroyed};
    // The child's exception comes out of this co_await. Nothing catches it here, so it ends the
    // parent too and destroys the Sentinel.
    co_await Faulty(h);
    h->Note("never");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
    bool destroyed = false, otherDestroyed = false;
    int resumes = 0;
    host->StartCoroutine(FaultyParent(host, &destroyed));
    host->StartCoroutine(Forever(host, &otherDestroyed, &resumes));
    Step(scene);
    Step(scene);
    EXPECT_TRUE(destroyed);
    // One entry, though two routines ended: the exception is logged once for the whole chain. The
    // Forever routine of the same component runs on in both frames.
    EXPECT_EQ(log.Count(LogType::Exception), 1);
    EXPECT_TRUE(log.Contains(LogType::Exception, "routine failed"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "1:never"), 0);
    EXPECT_EQ(resumes, 2);
    // Ends the Forever routine while the locals it points at still exist.
    scene.Clear();
}

TEST_F(RoutineTest, CannotStartOnAnInactiveObject) {
    object->SetActive(false);
    bool destroyed = false;
    int resumes = 0;
    RoutineHandle h = host->StartCoroutine(Forever(host, &destroyed, &resumes));
    EXPECT_FALSE(h.valid());
    // The Sentinel is built by the body, so if the body never began there is none to set the flag,
    // even though the coroutine itself is gone.
    EXPECT_FALSE(destroyed) << "its body never began";
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot be started"));
    object->SetActive(true);
    Step(scene);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(scene.runningRoutineCount(), 0);
}

Routine StopsItself(Host* h, bool* destroyed) {
    Sentinel s{destroyed};
    // A coroutine may be destroyed only while it is suspended, so a stop from within its own body
    // has to wait until the next co_await.
    h->StopAllCoroutines();
    h->Note("goes on to its wait");
    co_await NextFrame{};
    h->Note("never");
}

TEST_F(RoutineTest, StoppingFromInsideTakesEffectAtTheNextWait) {
    bool destroyed = false;
    host->StartCoroutine(StopsItself(host, &destroyed));
    // StartCoroutine runs the body up to its first wait, where the pending stop takes hold, so the
    // routine is already gone when the call returns.
    EXPECT_TRUE(destroyed);
    Step(scene);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "1:never"), 0);
}

}  // namespace
