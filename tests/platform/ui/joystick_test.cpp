/*
 * Steers an on-screen joystick with queued pointer events and checks what it reports frame by
 * frame. An event travels from the queue through input polling and UI event processing to the
 * joystick's update, which is the order Frame() keeps. The fixture lays out a touch image over the
 * whole screen, a joystick that listens to it and a button on top, so a press can land on either.
 * Input source, event system and screen size are global and are put back after each test.
 */
#include "platform/ui/joystick.h"

#include <gtest/gtest.h>

#include "platform/input/event_queue.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"

namespace platform::ui {
namespace {

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenSizeOverride(720, 1280);
        source_ = std::make_shared<input::QueuedInputSource>();
        input::Input::SetSource(source_);
        auto* area = scene_.CreateGameObject("TouchImage");
        auto* r = area->AddComponent<RectTransform>();
        // Anchors at opposite corners with no extra size stretch the image over the full 720 x
        // 1280.
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
        touchImage_ = area->AddComponent<Image>();
        auto* js = scene_.CreateGameObject("Joystick");
        js->AddComponent<RectTransform>()->sizeDelta = {320, 320};
        joystick_ = js->AddComponent<Joystick>();
        joystick_->touchArea.reset(touchImage_);
        // A button drawn over the touch image, in the top-left corner.
        auto* button = scene_.CreateGameObject("Button");
        auto* b = button->AddComponent<RectTransform>();
        // Anchored to the top-left corner at (0, 1280), the offset leads to (100, 1180), where the
        // tests press.
        b->anchorMin = b->anchorMax = {0, 1};
        b->anchoredPosition = {100, -100};
        b->sizeDelta = {160, 80};
        button->AddComponent<Image>();
    }
    void TearDown() override {
        input::Input::Reset();
        EventSystem::Reset();
        ClearScreenSizeOverride();
    }
    // Polling has to come first and the scene last: the hit test needs this frame's pointer, and
    // the joystick's update needs its outcome.
    void Frame() {
        input::Input::Poll();
        EventSystem::Process(scene_);
        scene_.RunFrame();
    }
    input::InputEventQueue& queue() { return source_->queue(); }

    scene::Scene scene_;
    std::shared_ptr<input::QueuedInputSource> source_;
    Image* touchImage_ = nullptr;
    Joystick* joystick_ = nullptr;
};

TEST_F(JoystickTest, FollowsThePressOnTheTouchImage) {
    // Half of the 320 wide rectangle. Offsets below are divided by this.
    EXPECT_FLOAT_EQ(joystick_->Radius(), 160.0f);
    queue().PointerDown(0, {360, 400});
    Frame();
    EXPECT_TRUE(joystick_->pressed());
    EXPECT_EQ(joystick_->origin(), glm::vec2(360, 400));
    // The stick's centre is where the finger landed, so a press alone gives no deflection.
    EXPECT_EQ(joystick_->inputVector(), glm::vec2(0.0f));

    // 80 up of 160 is half deflection.
    queue().PointerMoved({360, 480});
    Frame();
    EXPECT_EQ(joystick_->handle(), glm::vec2(360, 480));
    EXPECT_NEAR(joystick_->inputVector().y, 0.5f, 1e-6f);
    EXPECT_NEAR(joystick_->Direction().y, 0.5f, 1e-6f);

    // 400 to the right would be 2.5 radii; the result is cut to length 1.
    queue().PointerMoved({760, 400});
    Frame();
    EXPECT_NEAR(joystick_->inputVector().x, 1.0f, 1e-6f) << "at most one handle range";
    EXPECT_NEAR(joystick_->Direction().x, 1.0f, 1e-6f);

    queue().PointerUp(0, {760, 400});
    Frame();
    EXPECT_FALSE(joystick_->pressed());
    EXPECT_EQ(joystick_->Direction(), glm::vec2(0.0f));
    EXPECT_EQ(joystick_->inputVector(), glm::vec2(0.0f));
}

TEST_F(JoystickTest, APressOnAButtonIsNotAJoystickPress) {
    queue().PointerDown(0, {100, 1180});
    Frame();
    EXPECT_FALSE(joystick_->pressed());
    // The finger slides off the button onto the touch image, but a press belongs to whatever it
    // started on.
    queue().PointerMoved({100, 1000});
    Frame();
    EXPECT_EQ(joystick_->Direction(), glm::vec2(0.0f));
}

TEST_F(JoystickTest, SwitchingTheTouchImagesHitTestOffStopsSteering) {
    queue().PointerDown(0, {360, 400});
    // 160 up is a full deflection, so the stick is clearly steering before the switch.
    queue().PointerMoved({360, 560});
    Frame();
    Frame();
    ASSERT_GT(joystick_->Direction().y, 0.9f);
    // The finger is still down here: the current press must end too, not just later ones.
    touchImage_->raycastTarget = false;
    Frame();
    EXPECT_FALSE(joystick_->pressed());
    EXPECT_EQ(joystick_->Direction(), glm::vec2(0.0f));
    queue().PointerUp(0, {360, 560});
    Frame();
    queue().PointerDown(0, {360, 400});
    Frame();
    EXPECT_FALSE(joystick_->pressed()) << "a new press does not steer either";
}

// 30 / 160 = 0.1875 lies below the dead zone of 0.25 and reads zero. 50 / 160 = 0.3125 lies
// outside and is passed on as it is; stretching the rest of the range to start from zero would
// give about 0.08 and fail the last check.
TEST_F(JoystickTest, InsideTheDeadZoneTheStickReadsZero) {
    joystick_->deadZone = 0.25f;
    queue().PointerDown(0, {360, 400});
    queue().PointerMoved({360, 430});
    Frame();
    Frame();
    EXPECT_EQ(joystick_->inputVector(), glm::vec2(0.0f));
    queue().PointerMoved({360, 450});
    Frame();
    EXPECT_GT(joystick_->inputVector().y, 0.3f);
}

TEST_F(JoystickTest, WithoutATouchAreaAPressThatHitsNoElementSteers) {
    joystick_->touchArea.reset();
    // The full-screen image would otherwise be hit by every press, leaving no empty spot.
    touchImage_->gameObject()->SetActive(false);
    queue().PointerDown(0, {360, 400});
    Frame();
    EXPECT_TRUE(joystick_->pressed());
    queue().PointerUp(0, {360, 400});
    Frame();
    queue().PointerDown(0, {100, 1180});
    Frame();
    EXPECT_FALSE(joystick_->pressed()) << "the button takes it";
}

}  // namespace
}  // namespace platform::ui
