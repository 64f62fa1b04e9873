// The touch entity, swipe recognition and the joystick direction, driven by scripted input
// frame by frame.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entity/contexts.h"
#include "entity/input/input_event_systems.h"
#include "input/swipe_direction.h"
#include "input/touch_systems.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/scripted_source.h"

namespace {

using Core::Input::SwipeDirection;
using platform::input::Input;
using platform::input::TouchPhase;

// Keeps every notification in order, so a test can count events; the component on the entity shows
// just the latest value.
class SwipeRecorder : public ITouchSwipeDirectionListener {
public:
    void OnTouchSwipeDirection(InputEntity*, SwipeDirection value) override { seen.push_back(value); }
    std::vector<SwipeDirection> seen;
};

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Contexts::DestroySharedInstance();
        contexts = Contexts::sharedInstance();
        Input::Reset();
        // The order carries a touch through one pass: detection records it on the touch entity,
        // the swipe system judges it, and the event systems come last to notify listeners. With
        // the events earlier, a swipe would reach the recorder a frame late.
        systems.Add<Core::Input::TouchDetectSystem>(contexts);
        systems.Add<Core::Input::InputSwipeSystem>(contexts);
        systems.Add<Core::Input::JoystickListenerSystem>(contexts);
        systems.Add<InputEventSystems>(contexts);
        touch = contexts->input()->touchDataEntity();
        // The listener is registered by address. The recorder is a fixture member, so it is still
        // alive when TearDown destroys the contexts.
        touch->AddTouchSwipeDirectionListener(&recorder);
        systems.Initialize();
    }
    void TearDown() override {
        Input::Reset();
        Contexts::DestroySharedInstance();
    }

    // Each script line starts with the number of the poll in which it takes effect, counted from 1
    // for a newly set source.
    void Script(const std::string& text) {
        Input::SetSource(std::make_shared<platform::input::ScriptedInputSource>(
            platform::input::ParseInputScript(text, "test.script")));
    }
    // One frame is poll, execute, cleanup. The poll comes first because the systems read the input
    // state it publishes.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Input::Poll();
            systems.Execute();
            systems.Cleanup();
        }
    }

    Contexts* contexts = nullptr;
    platform::ecs::Systems systems;
    InputEntity* touch = nullptr;
    SwipeRecorder recorder;
};

TEST_F(TouchTest, TouchEntityStartsWithZeroPositionsAndNoPhase) {
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(contexts->input()->isTouchData());
    // The three positions exist before the first touch, so they can be read without a check, while
    // phase and joystick direction are absent until a system writes them.
    EXPECT_EQ(touch->touchDownPosition()->value, glm::vec2(0, 0));
    EXPECT_EQ(touch->touchMovePosition()->value, glm::vec2(0, 0));
    EXPECT_EQ(touch->touchUpPosition()->value, glm::vec2(0, 0));
    EXPECT_FALSE(touch->hasTouchPhase());
    EXPECT_FALSE(touch->hasTouchJoystickDirection());
    Frames(3);  // no touch at all: nothing but the joystick direction
    EXPECT_FALSE(touch->hasTouchPhase());
    EXPECT_EQ(touch->touchDownPosition()->value, glm::vec2(0, 0));
    ASSERT_TRUE(touch->hasTouchJoystickDirection());
    EXPECT_EQ(touch->touchJoystickDirection()->value, glm::vec2(0, 0));
}

TEST_F(TouchTest, GestureRecordsPhasesAndPositionsFrameByFrame) {
    // Frame 3 has no entry, so the finger stays down without moving. The whole travel is 20 on
    // each axis, too short for a swipe.
    Script("1 touch-began 400 300\n2 touch-moved 410 310\n4 touch-ended 420 320\n");
    Frames(1);
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Began);
    EXPECT_EQ(touch->touchDownPosition()->value, glm::vec2(400, 300));
    Frames(1);
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Moved);
    EXPECT_EQ(touch->touchMovePosition()->value, glm::vec2(410, 310));
    Frames(1);  // the finger rests: stationary is recorded as moved
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Moved);
    Frames(1);
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Ended);
    EXPECT_EQ(touch->touchUpPosition()->value, glm::vec2(420, 320));
    Frames(3);  // the released touch keeps its last values
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Ended);
    EXPECT_EQ(touch->touchDownPosition()->value, glm::vec2(400, 300));
    EXPECT_TRUE(recorder.seen.empty());
}

// An empty expected value means that the release must produce no swipe at all.
struct SwipeCase {
    const char* name;
    float dx, dy;  // the finger's travel
    std::optional<SwipeDirection> expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes.
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

// TouchTest already derives from Test, so the parameter is mixed in through the interface;
// TestWithParam would bring in a second Test base.
class SwipeTableTest : public TouchTest, public ::testing::WithParamInterface<SwipeCase> {};

// The longer axis decides and its travel must exceed 100: 100 gives nothing, 100.5 gives Left. On
// a tie the horizontal axis wins, so (-120, 120) is Right and not Down.
TEST_P(SwipeTableTest, ReleaseIsJudgedInItsOwnFrame) {
    const SwipeCase& c = GetParam();
    // These must match the start point written out in the script below, since the end point is
    // computed from them.
    const float x0 = 500, y0 = 500;
    Script("1 touch-began 500 500\n3 touch-ended " + std::to_string(x0 + c.dx) + " " + std::to_string(y0 + c.dy) +
           "\n");
    // Frame 1 is the press and frame 2 a rest, so no event may have come before the release in
    // frame 3.
    Frames(2);
    EXPECT_TRUE(recorder.seen.empty());
    Frames(1);
    if (c.expected) {
        ASSERT_EQ(recorder.seen.size(), 1u);
        EXPECT_EQ(recorder.seen[0], *c.expected) << Core::Input::ToString(recorder.seen[0]);
        EXPECT_EQ(touch->touchSwipeDirection()->value, *c.expected);
    } else {
        EXPECT_TRUE(recorder.seen.empty());
        // Besides the missing event, the component must not have been added to the entity either.
        EXPECT_FALSE(touch->hasTouchSwipeDirection());
    }
}

// Directions are named opposite to the finger's travel; y grows upward.
INSTANTIATE_TEST_SUITE_P(Swipes, SwipeTableTest,
                         ::testing::Values(SwipeCase{"FingerUpGivesDown", 20, 150, SwipeDirection::Down},
                                           SwipeCase{"FingerDownGivesUp", 0, -150, SwipeDirection::Up},
                                           SwipeCase{"FingerRightGivesLeft", 150, 0, SwipeDirection::Left},
                                           SwipeCase{"FingerLeftGivesRight", -150, 0, SwipeDirection::Right},
                                           SwipeCase{"ExactlyHundredIsNoSwipe", 100, 0, std::nullopt},
                                           SwipeCase{"ExactlyHundredVerticalIsNoSwipe", 0, -100, std::nullopt},
                                           SwipeCase{"HundredAndAHalfIsASwipe", 100.5f, 0, SwipeDirection::Left},
                                           SwipeCase{"TieCountsHorizontalRight", -120, 120, SwipeDirection::Right},
                                           SwipeCase{"TieCountsHorizontalLeft", 120, -120, SwipeDirection::Left},
                                           SwipeCase{"SmallMoveOnBothAxesIsNoSwipe", 99, 99, std::nullopt},
                                           SwipeCase{"TapWithoutMoveIsNoSwipe", 0, 0, std::nullopt}),
                         [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.name); });

TEST_F(TouchTest, TwoIdenticalSwipesFireTheEventTwice) {
    // Both gestures travel 200 to the left and give Right. The second writes a value equal to the
    // stored one and must still notify, so events may not depend on the value changing.
    Script("1 touch-began 500 500\n2 touch-ended 300 500\n4 touch-began 500 500\n5 touch-ended 300 500\n");
    Frames(6);
    EXPECT_EQ(recorder.seen, (std::vector<SwipeDirection>{SwipeDirection::Right, SwipeDirection::Right}));
}

TEST_F(TouchTest, TapWithinOneFrameEndsWithUpEqualToDown) {
    // Press and release in one polled frame arrive as Began, then Ended, in consecutive frames.
    platform::input::InputState state;
    state.touches.push_back({0, TouchPhase::Began, {321, 123}, {0, 0}});
    state.mousePosition = {321, 123, 0};
    // SetState hands over a finished frame without a source, so no Poll is made and the systems
    // are run directly.
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    state.touches[0].phase = TouchPhase::Ended;
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Ended);
    // The release comes at the point of the press, so the travel is zero and no swipe may follow.
    EXPECT_EQ(touch->touchUpPosition()->value, touch->touchDownPosition()->value);
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(TouchTest, SeveralFingersChangeNothingAndCancelledTouchesAreNeverJudged) {
    platform::input::InputState state;
    state.touches.push_back({0, TouchPhase::Began, {100, 100}, {0, 0}});
    state.mousePosition = {100, 100, 0};
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    ASSERT_EQ(touch->touchPhase()->value, TouchPhase::Began);

    // A second finger: the frame is ignored whole.
    state.touches[0].phase = TouchPhase::Moved;
    state.touches.push_back({1, TouchPhase::Began, {900, 900}, {0, 0}});
    state.mousePosition = {900, 900, 0};
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Began);
    EXPECT_EQ(touch->touchMovePosition()->value, glm::vec2(0, 0));

    // A cancelled touch leaves everything as it was.
    state.touches.resize(1);
    state.touches[0].phase = TouchPhase::Canceled;
    // The pointer is now 600 to the right of the press. Judged as a release, this would give a
    // Left swipe.
    state.mousePosition = {700, 100, 0};
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Began);
    // Still the initial zero: a cancelled touch is not recorded as a release.
    EXPECT_EQ(touch->touchUpPosition()->value, glm::vec2(0, 0));
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(TouchTest, FingerLeftAfterOthersIsJudgedAgainstTheEarlierDownPosition) {
    platform::input::InputState state;
    state.touches.push_back({0, TouchPhase::Began, {500, 500}, {0, 0}});
    state.mousePosition = {500, 500, 0};
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    // Another finger stays after the first lifts; it is tracked as moved from then on.
    state.touches[0] = {1, TouchPhase::Stationary, {200, 500}, {0, 0}};
    // The new finger has no began phase, so the recorded down position stays at (500, 500).
    state.mousePosition = {200, 500, 0};
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    EXPECT_EQ(touch->touchPhase()->value, TouchPhase::Moved);
    // The release at (200, 500) is measured from that older position: 200 - 500 = -300, a finger
    // moving left, which gives Right. Measured from the second finger's own start there would be
    // no travel and no swipe.
    state.touches[0].phase = TouchPhase::Ended;
    Input::SetState(state);
    systems.Execute();
    systems.Cleanup();
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], SwipeDirection::Right);
}

}  // namespace
