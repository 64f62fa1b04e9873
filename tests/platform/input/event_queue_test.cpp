/*
 * Feeds raw pointer, finger and key events into an InputEventQueue and checks what the game reads
 * through Input after each Poll. One Poll stands for one frame. Changes that would hide each
 * other, such as the press and release of one button, are spread over several frames, and the
 * later events wait in order. The fixture installs a fresh queue for each test and takes it out
 * again afterwards.
 */
#include "platform/input/event_queue.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace platform::input {
namespace {

// Keeps its own pointer to the source, so that a test can push events while Input polls the same
// object.
class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = std::make_shared<QueuedInputSource>();
        Input::SetSource(source_);
    }
    // Input is static, so the source and its state would otherwise carry over into the next test.
    void TearDown() override { Input::Reset(); }
    InputEventQueue& q() { return source_->queue(); }
    std::shared_ptr<QueuedInputSource> source_;
};

// Frame 1 shows the press at (100, 200), since a release in the same frame would hide it. The move
// to (150, 260) is never seen by itself: frame 2 already shows the release at (300, 400).
TEST_F(EventQueueTest, PressAndReleaseInOneFrameArriveInConsecutiveFrames) {
    q().PointerDown(0, {100, 200});
    q().PointerMoved({150, 260});
    q().PointerUp(0, {300, 400});

    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 200));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(100, 200, 0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));

    Input::Poll();
    // The touch still counts on the frame it ends, although the button no longer reads as held. It
    // is gone one frame later.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(300, 400));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(300, 400, 0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(EventQueueTest, ReleaseInItsOwnFrameIsEndedWithCountOne) {
    q().PointerDown(0, {10, 10});
    Input::Poll();
    q().PointerMoved({50, 10});
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The difference from the position in the frame before: 50 - 10 = 40.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(40, 0));
    // Nothing was queued since the last Poll, so the touch stays down but turns from Moved to
    // Stationary.
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    q().PointerUp(0, {60, 10});
    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(60, 10));
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Down, up, down, up: each event undoes the one before, so each needs a frame of its own.
TEST_F(EventQueueTest, TwoTapsInOneFrameTakeFourFrames) {
    q().PointerDown(0, {1, 1});
    q().PointerUp(0, {1, 1});
    q().PointerDown(0, {2, 2});
    q().PointerUp(0, {2, 2});
    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended};
    for (TouchPhase phase : expected) {
        Input::Poll();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, phase);
    }
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    // Shows that the events were used up and that the queue holds nothing more for later frames.
    EXPECT_EQ(q().pending(), 0u);
}

// The move before the press fits into the press frame, but the press sets the position, (7, 7).
// The move after it has to wait, or the touch would seem to begin at (9, 9).
TEST_F(EventQueueTest, MovesBeforeThePressDoNotShiftTheDownPosition) {
    q().PointerMoved({5, 5});
    q().PointerDown(0, {7, 7});
    q().PointerMoved({9, 9});
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(7, 7));
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(9, 9));
}

// With the switch off the pointer acts as a mouse only: the button goes down and no touch appears.
TEST_F(EventQueueTest, PointerWithoutTouchModeReportsNoTouch) {
    q().SetPointerIsTouch(false);
    q().PointerDown(0, {3, 4});
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(EventQueueTest, SecondaryButtonDoesNotTouch) {
    q().PointerDown(1, {3, 4});
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Asking for a button that was never pressed gives false and does not throw.
    EXPECT_FALSE(Input::GetMouseButton(7));
}

// Only the release of Alpha1 is held back, because it follows a press of the same key. Alpha3,
// queued after that release, still goes down in the first frame, and on the second it is held but
// no longer newly pressed.
TEST_F(EventQueueTest, KeyPressAndReleaseInOneFrame) {
    q().KeyDown(KeyCode::Alpha1);
    q().KeyUp(KeyCode::Alpha1);
    q().KeyDown(KeyCode::Alpha3);
    Input::Poll();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Alpha1));
    EXPECT_TRUE(Input::GetKey(KeyCode::Alpha1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Alpha3));
    EXPECT_TRUE(Input::anyKeyDown());
    Input::Poll();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Alpha1));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Alpha1));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Alpha3));
    EXPECT_TRUE(Input::GetKey(KeyCode::Alpha3));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::None));
}

TEST_F(EventQueueTest, FingersAreTouchesAfterThePointer) {
    q().FingerDown(77, {10, 10});
    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 1);
    // The device's own number, 77, is replaced by a small one; the next finger, 78, gets 2.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);  // 0 is kept for the pointer
    q().FingerDown(78, {20, 20});
    q().FingerMoved(77, {15, 10});
    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    // Two different fingers can end in the same frame, each with its own phase. Only events of the
    // same finger need separate frames.
    q().FingerUp(77, {15, 10});
    q().FingerCanceled(78);
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
}

// The move to (2, 2) is swallowed by the release at (3, 3). The second press uses the same finger
// number, so it must wait for a third frame.
TEST_F(EventQueueTest, FingerTapInOneFrameAndOrderKeptForLaterEvents) {
    q().FingerDown(5, {1, 1});
    q().FingerMoved(5, {2, 2});
    q().FingerUp(5, {3, 3});
    q().FingerDown(5, {4, 4});
    const std::pair<TouchPhase, glm::vec2> expected[] = {
        {TouchPhase::Began, {1, 1}}, {TouchPhase::Ended, {3, 3}}, {TouchPhase::Began, {4, 4}}};
    for (const auto& [phase, position] : expected) {
        Input::Poll();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, phase);
        EXPECT_EQ(Input::GetTouch(0).position, position);
    }
}

// A touch cut off this way ends as Canceled and not as Ended, so the game can tell it from a real
// release. The mouse button and the key still report a normal release.
TEST_F(EventQueueTest, ReleaseAllCancelsTheTouchAndReleasesKeys) {
    q().PointerDown(0, {1, 1});
    q().KeyDown(KeyCode::Tab);
    Input::Poll();
    q().ReleaseAll();
    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Tab));
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Tab));
}

TEST_F(EventQueueTest, GetTouchOutOfRangeThrows) {
    Input::Poll();
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

// Puts a held button and a touch into the state by hand. A Poll with no source must clear both, or
// they would stay down for good, and leave the position as it was.
TEST(InputWithoutSource, PollReportsNothingButKeepsThePointerPosition) {
    InputState s;
    s.mousePosition = {4, 5, 0};
    s.buttonHeld[0] = true;
    s.touches.push_back({});
    Input::SetState(s);
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(4, 5, 0));
}

TEST(KeyNames, RoundTripEveryKey) {
    // Starts at 1, so the value 0 is not part of the round trip.
    for (int k = 1; k < kKeyCodeCount; ++k) {
        const auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("1"), KeyCode::Alpha1);
    EXPECT_EQ(KeyFromName("backquote"), KeyCode::BackQuote);
    // "none" is not accepted as a key name, and names with capitals such as "Return" are not
    // found.
    EXPECT_EQ(KeyFromName("none"), std::nullopt);
    EXPECT_EQ(KeyFromName("Return"), std::nullopt);
}

}  // namespace
}  // namespace platform::input
