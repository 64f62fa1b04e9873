/*
 * Feeds hand-built SDL events to an SdlInputSource and checks what the static Input class reports.
 * The fixture installs the source, and its helpers pass one event at a time to HandleEvent. The
 * getters are read after an Input::Poll, so the event tests alternate between feeding and polling.
 * A last test walks the scancode table without using Input.
 */
#include "platform/input/sdl/sdl_source.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace platform::input {
namespace {

// Events are built by hand: no window exists, so y is flipped against the fallback size.
class SdlSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = std::make_shared<SdlInputSource>();
        // SDL counts y downwards while Input counts it upwards, so with a height of 1280 an event
        // at y 980 is reported at 300.
        source_->SetFallbackScreenSize(720, 1280);
        Input::SetSource(source_);
    }
    // The source sits in static state, so without the reset it would carry over into the next
    // test.
    void TearDown() override { Input::Reset(); }
    void Button(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        EXPECT_TRUE(source_->HandleEvent(e));
    }
    void Key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        EXPECT_TRUE(source_->HandleEvent(e));
    }
    std::shared_ptr<SdlInputSource> source_;
};

TEST_F(SdlSourceTest, MouseIsTouchZeroWithYUp) {
    // Press and release both arrive before the first Poll, yet neither is lost: one Poll shows
    // Began at the pressed point and the next shows Ended at the released one.
    Button(SDL_MOUSEBUTTONDOWN, 100, 1280 - 300);
    Button(SDL_MOUSEBUTTONUP, 100, 1280 - 500);
    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), glm::vec3(100, 300, 0));
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 500));
}

TEST_F(SdlSourceTest, MouseEventsMadeFromTouchesAreIgnored) {
    // SDL sets this mouse id on events it makes from a touch. Counting them would report one
    // finger twice.
    Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID);
    Input::Poll();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(SdlSourceTest, FingersAreTouchesAndDriveThePointer) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 42;
    // Finger coordinates are fractions of the screen with y downwards: 0.5 * 720 = 360 and (1 -
    // 0.25) * 1280 = 960.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    EXPECT_TRUE(source_->HandleEvent(e));
    Input::Poll();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(360, 960));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(360, 960, 0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Input::Poll();
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Reusing the event keeps fingerId 42, which ties the release to the finger that went down.
    e.type = SDL_FINGERUP;
    EXPECT_TRUE(source_->HandleEvent(e));
    Input::Poll();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlSourceTest, KeysByPositionAndRepeatsIgnored) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE);
    Key(SDL_KEYDOWN, SDL_SCANCODE_1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER);
    Input::Poll();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::BackQuote));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Alpha1));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Keypad1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::KeypadEnter));
    // The key has not been released, so the repeat must not look like a new press, while GetKey
    // stays true.
    Key(SDL_KEYDOWN, SDL_SCANCODE_1, /*repeat=*/1);
    Input::Poll();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Alpha1));
    EXPECT_TRUE(Input::GetKey(KeyCode::Alpha1));
}

TEST_F(SdlSourceTest, FocusLossReleasesEverything) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_TAB);
    Button(SDL_MOUSEBUTTONDOWN, 5, 5);
    Input::Poll();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(source_->HandleEvent(e));
    Input::Poll();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Tab));
    // Losing focus cancels the touch instead of ending it, so it can be told from a real release.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(source_->HandleEvent(quit));
}

TEST(SdlScancodes, EveryMappedKeyIsDistinct) {
    std::vector<int> seen(kKeyCodeCount, 0);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const KeyCode k = SdlInputSource::KeyFromScancode(sc);
        if (k != KeyCode::None) ++seen[static_cast<std::size_t>(k)];
    }
    // A count of 0 is a key that no scancode reaches, and 2 is a key shared by two scancodes.
    // Index 0 is left out.
    for (int k = 1; k < kKeyCodeCount; ++k)
        EXPECT_EQ(seen[static_cast<std::size_t>(k)], 1) << KeyName(static_cast<KeyCode>(k));
}

}  // namespace
}  // namespace platform::input
