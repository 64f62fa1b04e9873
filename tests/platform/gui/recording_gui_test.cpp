/*
 * Drives a GUI that needs no window: a test queues keys, text, clicks or scrolling, lets RunGui
 * call the drawing code, then reads back the returned values and the recorded draw calls. The
 * drawing code runs once for each queued key and once more to draw, so whatever it counts or
 * appends adds up over all passes. Input must be queued before the run it is meant for. Fields are
 * found by name, so SetNextControlName has to come just before the field it names. The last two
 * tests cover the current GUI pointer and the style lookup by name.
 */
#include "platform/gui/recording_gui.h"

#include <gtest/gtest.h>

namespace platform::gui {
namespace {

using input::KeyCode;
using Kind = RecordingGui::DrawKind;

GuiStyle StyleOf(int fontSize) {
    GuiStyle s;
    s.name = "s";
    s.fontSize = fontSize;
    return s;
}

TEST(RecordingGui, OnePassPerKeyPressThenTheMainPass) {
    RecordingGui gui;
    gui.PressKey(KeyCode::A, 'a');
    gui.PressKey(KeyCode::Return);
    std::vector<std::pair<EventType, KeyCode>> seen;
    gui.RunGui([&] {
        seen.emplace_back(gui.currentEvent().type, gui.currentEvent().keyCode);
        // Called in all three passes, yet recorded once, as the check on Labels() below shows.
        gui.Label({0, 0, 10, 10}, "x", gui.skin().label);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(EventType::KeyDown, KeyCode::A));
    EXPECT_EQ(seen[1], std::make_pair(EventType::KeyDown, KeyCode::Return));
    EXPECT_EQ(seen[2].first, EventType::Repaint);
    // Only the main pass draws.
    EXPECT_EQ(gui.Labels(), std::vector<std::string>{"x"});
    // A run uses up its keys, so the next one does not replay them.
    EXPECT_TRUE(gui.queuedKeys().empty());
}

// A field draws and keeps the name "f" focused from the start of the frame on.
struct FieldHarness {
    RecordingGui gui;
    std::string text;
    bool consumeReturn = true;
    void Frame() {
        gui.RunGui([&] {
            // Must come before the field is called: the field sees the Return only if it has not
            // been used yet.
            if (consumeReturn && gui.currentEvent().type == EventType::KeyDown &&
                gui.currentEvent().keyCode == KeyCode::Return)
                gui.currentEvent().Use();
            gui.SetNextControlName("f");
            // The result is stored back in each pass, so every key works on the text left by the
            // key before it and several keys can build up a word within one frame.
            text = gui.TextField({0, 0, 100, 20}, text, gui.skin().textField);
        });
    }
};

TEST(RecordingGui, TypingReachesTheFocusedFieldButNotConsumedKeys) {
    FieldHarness h;
    h.gui.FocusControl("f");
    h.gui.TypeText("ab");
    h.gui.PressKey(KeyCode::Return, '\r');
    h.gui.TypeText("Жc");
    h.gui.PressKey(KeyCode::Backspace);
    h.Frame();
    // "ab", then a Return that was used up, then "Жc" less its last letter. The '\r' that came
    // with the Return must not reach the text either.
    EXPECT_EQ(h.text, "abЖ");
    h.gui.PressKey(KeyCode::LeftArrow);
    h.gui.TypeText("-");
    h.Frame();
    // The caret stood behind three letters; one step left puts it at 2, so the dash goes before
    // the Ж and leaves the caret at 3.
    EXPECT_EQ(h.text, "ab-Ж");
    EXPECT_EQ(h.gui.caret("f"), 3);
    // From 3 to the end at 4, so the next character is appended.
    h.gui.MoveFocusedCaretToEnd();
    h.gui.TypeText("!");
    h.Frame();
    EXPECT_EQ(h.text, "ab-Ж!");
}

TEST(RecordingGui, KeyPressesReachTheFieldInOrderWithinAFrame) {
    RecordingGui gui;
    gui.FocusControl("f");
    std::string text;
    std::vector<std::string> submitted;
    gui.TypeText("ab");
    gui.PressKey(KeyCode::Return);
    gui.TypeText("c");
    // Five passes: a, b, Return, c and the drawing one. By the Return pass the field has already
    // taken "ab", so that is what gets submitted.
    gui.RunGui([&] {
        if (gui.currentEvent().type == EventType::KeyDown && gui.currentEvent().keyCode == KeyCode::Return) {
            gui.currentEvent().Use();
            submitted.push_back(text);
            // The caller shortens the text behind the field's back. The caret stood at 2, and the
            // next letter must still land in the empty text.
            text.clear();
        }
        gui.SetNextControlName("f");
        text = gui.TextField({0, 0, 100, 20}, text, gui.skin().textField);
    });
    EXPECT_EQ(submitted, std::vector<std::string>{"ab"});
    EXPECT_EQ(text, "c");
}

TEST(RecordingGui, FocusGivenDuringAFrameTakesEffectNextFrame) {
    FieldHarness h;
    h.gui.TypeText("x");
    h.gui.RunGui([&] {
        h.gui.SetNextControlName("f");
        h.text = h.gui.TextField({0, 0, 100, 20}, h.text, h.gui.skin().textField);
        // Comes after the field has handled its key, so "x" finds nothing focused and is lost
        // rather than kept for the next frame.
        h.gui.FocusControl("f");
    });
    EXPECT_EQ(h.text, "");
    EXPECT_EQ(h.gui.NameOfFocusedControl(), "f");
    h.gui.TypeText("y");
    h.Frame();
    EXPECT_EQ(h.text, "y");
    // The harness goes on naming the field, but without focus "z" has nowhere to go and the text
    // stays "y".
    h.gui.ClearFocus();
    h.gui.TypeText("z");
    h.Frame();
    EXPECT_EQ(h.text, "y");
}

TEST(RecordingGui, ScriptedFieldTextAndButtonClicks) {
    RecordingGui gui;
    // Scripted text replaces the field's content directly; no focus and no key presses are needed.
    gui.SetFieldText("f", "console.list");
    gui.ClickButton("OK");
    gui.ClickButton("missing");
    std::string text;
    int presses = 0;
    gui.RunGui([&] {
        gui.SetNextControlName("f");
        text = gui.TextField({0, 0, 100, 20}, text, gui.skin().textField);
        if (gui.Button({0, 30, 50, 20}, "OK", gui.skin().button)) ++presses;
        // Both buttons carry the clicked label, and the first one drawn takes the click.
        if (gui.Button({0, 60, 50, 20}, "OK", gui.skin().button)) ++presses;  // one click, one press
    });
    EXPECT_EQ(text, "console.list");
    EXPECT_EQ(presses, 1);
    // A click that no button claims is reported, so a misspelt label in a test does not pass
    // unnoticed.
    EXPECT_EQ(gui.unmatchedClicks(), std::vector<std::string>{"missing"});
    ASSERT_NE(gui.FindButton("OK"), nullptr);
    EXPECT_TRUE(gui.FindButton("OK")->pressed);
}

TEST(RecordingGui, FixedMetrics) {
    // The pair gives width per character and line height as shares of the font size: at size 20,
    // "abcd" is 4 * 20 * 0.5 = 40 wide and 20 high.
    RecordingGui gui({800, 600}, {0.5f, 1.0f});
    GuiStyle s = StyleOf(20);
    EXPECT_EQ(gui.CalcSize(s, "abcd"), (Vec2{40, 20}));
    // Colour tags take no room.
    EXPECT_EQ(gui.CalcSize(s, "<color=#FFFFFF>abcd</color>"), (Vec2{40, 20}));
    // Empty text still has the height of one line.
    EXPECT_EQ(gui.CalcSize(s, ""), (Vec2{0, 20}));
    // Three letters in six bytes: width goes by code points, 3 * 10 = 30.
    EXPECT_EQ(gui.CalcSize(s, "Жук"), (Vec2{30, 20}));
    s.padding = {1, 2, 3, 4};
    // The first two paddings widen, the last two heighten: 20 + 1 + 2 = 23 and 20 + 3 + 4 = 27.
    EXPECT_EQ(gui.CalcSize(s, "ab"), (Vec2{23, 27}));
    s.padding = {};
    s.wordWrap = true;
    // Room for five characters of 10, while the whole text needs 90, so it breaks at the blank
    // into two lines of 20.
    EXPECT_FLOAT_EQ(gui.CalcHeight(s, "aaaa bbbb", 50), 40.0f);
    s.wordWrap = false;
    EXPECT_FLOAT_EQ(gui.CalcHeight(s, "aaaa bbbb", 50), 20.0f);
    GuiStyle defaultSize = StyleOf(0);
    gui.skin().defaultFontSize = 10;
    // A font size of 0 falls back to the skin's default of 10, giving 2 * 5 = 10 wide and 10 high.
    EXPECT_EQ(gui.CalcSize(defaultSize, "ab"), (Vec2{10, 10}));
}

TEST(RecordingGui, ScrollViewPlacesContentAndClampsTheScroll) {
    RecordingGui gui({800, 600});
    Vec2 scroll{0, 1e9f};
    gui.RunGui([&] {
        scroll = gui.BeginScrollView({0, 100, 400, 200}, scroll, {0, 100, 390, 500});
        gui.Label({0, 300, 100, 20}, "row", gui.skin().label);
        gui.EndScrollView();
    });
    // The furthest scroll is content height less view height, 500 - 200 = 300, however large the
    // value passed in.
    EXPECT_EQ(scroll, (Vec2{0, 300}));
    const auto* row = gui.FindLabel("row");
    ASSERT_NE(row, nullptr);
    // Content y 300 is 200 below the content's top, shown at 100 + 200 - 300.
    EXPECT_FLOAT_EQ(row->screenRect.y, 0.0f);
    ASSERT_EQ(gui.Calls(Kind::ScrollViewBegin).size(), 1u);

    gui.ScrollBy({0, -50});
    gui.RunGui([&] {
        scroll = gui.BeginScrollView({0, 100, 400, 200}, scroll, {0, 100, 390, 500});
        gui.EndScrollView();
    });
    // The queued scroll is added to the position the caller passes in: 300 - 50 = 250.
    EXPECT_EQ(scroll, (Vec2{0, 250}));

    // Content smaller than the view cannot scroll.
    gui.RunGui([&] {
        scroll = gui.BeginScrollView({0, 0, 400, 200}, Vec2{0, 80}, {0, 0, 390, 50});
        gui.EndScrollView();
    });
    // Here 50 - 200 would be negative, so the limit is held at zero.
    EXPECT_EQ(scroll, (Vec2{0, 0}));
}

TEST(RecordingGui, TintAndTexturesAreRecorded) {
    RecordingGui gui;
    const Texture tex = MakeSolidTexture("box", Color{0, 0, 0, 0.5f}, 2, 2);
    ASSERT_TRUE(tex.valid());
    // 2 * 2 pixels of four bytes each.
    EXPECT_EQ(tex.image->rgba.size(), 16u);
    // The fourth byte is alpha: 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(tex.image->rgba[3], 128);
    gui.RunGui([&] {
        gui.SetColor({1, 1, 1, 0.5f});
        gui.DrawTexture({0, 0, 5, 5}, tex);
        gui.SetColor({1, 1, 1, 1});
        gui.Label({0, 0, 5, 5}, "a", gui.skin().label);
    });
    // Setting the colour leaves no entry of its own; each draw call records the tint in force at
    // that moment.
    ASSERT_EQ(gui.frame().size(), 2u);
    EXPECT_EQ(gui.frame()[0].text, "box");
    EXPECT_FLOAT_EQ(gui.frame()[0].tint.a, 0.5f);
    EXPECT_FLOAT_EQ(gui.frame()[1].tint.a, 1.0f);
}

TEST(RecordingGui, EveryPassStartsWithTheHostsSkinAndTint) {
    RecordingGui gui;
    auto host = std::make_shared<GuiSkin>();
    host->name = "host";
    gui.SetSkin(host);
    auto own = std::make_shared<GuiSkin>();
    own->name = "own";
    std::vector<std::string> seen;
    // The queued key gives the frame two passes, so a skin or tint left over from the first would
    // show in the second.
    gui.PressKey(KeyCode::A, 'a');
    gui.RunGui([&] {
        seen.push_back(gui.skin().name + "/" + std::to_string(gui.color().a));
        gui.SetSkin(own);
        gui.SetColor({1, 1, 1, 0.5f});
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"host/1.000000", "host/1.000000"}));
    EXPECT_EQ(gui.skin().name, "host");
}

TEST(Gui, CurrentIsWhatTheHostSet) {
    EXPECT_EQ(Gui::current(), nullptr);
    RecordingGui gui;
    Gui::SetCurrent(&gui);
    EXPECT_EQ(Gui::current(), &gui);
    // The pointer is not owning and `gui` is about to go out of scope, so it must be reset; the
    // null check at the top also relies on nobody leaving one behind.
    Gui::SetCurrent(nullptr);
}

TEST(GuiSkin, FindStyleReturnsTheFirstOfThatName) {
    GuiSkin skin;
    GuiStyle a = StyleOf(1);
    a.name = "suggestion";
    GuiStyle b = StyleOf(2);
    b.name = "suggestion";
    skin.customStyles = {a, b};
    ASSERT_NE(skin.FindStyle("suggestion"), nullptr);
    EXPECT_EQ(skin.FindStyle("suggestion")->fontSize, 1);
    // An unknown name gives null, so callers have to check before use.
    EXPECT_EQ(skin.FindStyle("img_box"), nullptr);
}

}  // namespace
}  // namespace platform::gui
