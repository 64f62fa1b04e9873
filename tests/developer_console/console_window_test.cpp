/*
 * Checks the console's window frame by frame: the slide, panel height, fonts, rows, history and
 * the two ways of suggesting names, then the component and its static calls. Typically a test
 * opens the console, queues events through the fixture, runs a frame and compares the recorded
 * draw calls or the window's state. Within a frame the scene's step handles polled keys and the
 * slide first, and the GUI passes then draw the panel and run submitted lines, so some effects are
 * read one frame later.
 */
#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/log/engine_log.h"
#include "tests/developer_console/console_test_support.h"

namespace developer_console::testing {
namespace {

using platform::gui::Rect;
using platform::prefs::PlayerPrefs;
using Kind = RecordingGui::DrawKind;
using Strings = std::vector<std::string>;

constexpr float kPanel1 = kScreenHeight / 3.0f;  // 300

TEST(ConsoleWindow, OpensWithTheToggleKeyAndSlidesDown) {
    ConsoleScene s;
    s.Create();
    std::vector<bool> states;
    Console::OnStateChanged().Add([&](bool open) { states.push_back(open); });
    s.Frame();
    EXPECT_FALSE(s.window().drawConsole());
    EXPECT_FLOAT_EQ(s.window().currentPosition(), -(kPanel1 + 20.0f));
    EXPECT_TRUE(s.gui().frame().empty());

    s.window().SetConsoleInput("left over");
    s.Toggle();
    EXPECT_TRUE(s.window().consoleShown());
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(s.Input(), "");  // opening empties the input, and the key is not typed
    // Each frame covers the elapsed share of the remaining way: 0.1 s of 0.4 s.
    std::vector<float> positions{s.window().currentPosition()};
    // The closed panel rests at -(300 + 20) = -320. The toggle frame covers a quarter of that, to
    // -240; the next covers half of the rest, to -120, then three quarters, to -30, and the fourth
    // step lands on 0.
    for (int i = 0; i < 4; ++i) {
        s.Frame();
        positions.push_back(s.window().currentPosition());
    }
    EXPECT_FLOAT_EQ(positions[0], -240.0f);
    EXPECT_FLOAT_EQ(positions[1], -120.0f);
    EXPECT_FLOAT_EQ(positions[2], -30.0f);
    EXPECT_FLOAT_EQ(positions[3], 0.0f);
    EXPECT_FLOAT_EQ(positions[4], 0.0f);
    EXPECT_EQ(s.window().rectConsole(), (Rect{0, 0, kScreenWidth, kPanel1}));
    EXPECT_EQ(s.gui().NameOfFocusedControl(), "ifield");
    EXPECT_EQ(states, std::vector<bool>{true});
}

TEST(ConsoleWindow, PanelSlidesWithinTheFrames) {
    ConsoleScene s;
    s.Create();
    s.Toggle();
    // The scroll view covers the panel where it is in this frame.
    const auto views = s.gui().Calls(Kind::ScrollViewBegin);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].screenRect, (Rect{0, -240, kScreenWidth, kPanel1}));
    const auto fields = s.gui().Calls(Kind::TextField);
    ASSERT_EQ(fields.size(), 1u);
    // y is -240 + 300 + 5 = 65, so the field hangs 5 below the moving panel, and the width leaves
    // room at the right for the DEL button.
    EXPECT_EQ(fields[0].rect, (Rect{5, -240 + kPanel1 + 5, kScreenWidth - 110, 50}));
    EXPECT_EQ(fields[0].controlName, "ifield");
}

TEST(ConsoleWindow, ClosingHidesThePanelAtOnce) {
    ConsoleScene s;
    s.Create();
    std::vector<bool> states;
    Console::OnStateChanged().Add([&](bool open) { states.push_back(open); });
    s.Open();
    s.Type("abc");
    // The scene's step sees the polled key and hides the panel before the GUI passes run, so the
    // queued backquote finds no field to type into.
    s.Toggle();  // pressed while typing
    EXPECT_FALSE(s.window().consoleShown());
    EXPECT_TRUE(s.window().drawConsole());  // still sliding up
    EXPECT_TRUE(s.gui().frame().empty());   // but nothing is drawn
    EXPECT_EQ(s.Input(), "abc");            // the key did not reach the field
    // The toggle frame and these four make 0.5 s, enough for the 0.4 s slide back to rest.
    for (int i = 0; i < 4; ++i) s.Frame();
    EXPECT_FALSE(s.window().drawConsole());
    EXPECT_FLOAT_EQ(s.window().currentPosition(), -(kPanel1 + 20.0f));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    s.Toggle();
    EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
}

TEST(ConsoleWindow, OpeningAgainAfterClosingWithTheToggleKeyStartsWithAnEmptyInput) {
    ConsoleScene s;
    s.Create();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        s.Open();
        EXPECT_EQ(s.Input(), "");
        s.Type("abc");
        EXPECT_EQ(s.Input(), "abc");
        s.Toggle();  // closed by the polled key, with the field still holding the keyboard
        EXPECT_FALSE(s.window().consoleShown());
        EXPECT_EQ(s.gui().NameOfFocusedControl(), "");
        for (int i = 0; i < 4; ++i) s.Frame();
    }
    s.Open();
    // console.clr also removes its own echo row. Leftover text in the field would turn the line
    // into an unknown command, whose error row would remain.
    s.Submit("console.clr");
    EXPECT_EQ(s.Input(), "");
    EXPECT_TRUE(s.Rows().empty()) << "the first line typed after opening runs";
}

TEST(ConsoleWindow, TheToggleKeyAsAGuiEventClosesInTheNextFrame) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.gui().PressKey(KeyCode::BackQuote, U'`');  // not seen by the polled input this time
    s.Frame();
    // The GUI event only drops the focus, without typing the backquote; the closing follows in the
    // next frame.
    EXPECT_TRUE(s.window().consoleShown());
    EXPECT_EQ(s.gui().NameOfFocusedControl(), "");
    EXPECT_EQ(s.Input(), "");
    s.Frame();
    EXPECT_FALSE(s.window().consoleShown());
}

TEST(ConsoleWindow, ShortTweenTimesOpenAndCloseAtOnce) {
    // These times are shorter than one 0.1 s step, zero and negative ones included, so the first
    // step after the key already ends the slide in either direction.
    for (float tween : {0.0f, 0.01f, -1.0f}) {
        ConsoleScene s;
        ConsoleOptions options;
        options.TweenTime = tween;
        s.Create(options);
        s.Frame();
        EXPECT_FALSE(s.window().drawConsole());
        s.Toggle();
        EXPECT_FLOAT_EQ(s.window().currentPosition(), 0.0f) << tween;
        EXPECT_TRUE(s.window().drawConsole());
        EXPECT_FALSE(s.gui().Calls(Kind::TextField).empty());
        s.Toggle();
        EXPECT_FALSE(s.window().drawConsole()) << tween;
    }
}

TEST(ConsoleWindow, HeightModesFollowConsoleSize) {
    struct Case {
        const char* value;
        int mode;
        float height;
    };
    // Modes are clamped to 1 to 3, so 7 acts as 3 and -4 as 1; the heights are 675, 450 and 300 of
    // the 900 high screen.
    const Case cases[] = {
        {"3", 3, kScreenHeight * 0.75f},
        {"2", 2, kScreenHeight * 0.5f},
        {"1", 1, kPanel1},
        {"7", 3, kScreenHeight * 0.75f},
        {"0", 1, kPanel1},
        {"-4", 1, kPanel1},
    };
    ConsoleScene s;
    s.Create();
    s.Open();
    for (const auto& c : cases) {
        s.Submit(std::string("console.size ") + c.value);
        EXPECT_EQ(s.window().consoleSize(), c.mode) << c.value;
        // The stored preference keeps the value as typed.
        EXPECT_EQ(PlayerPrefs::GetInt("tulvoconsole.size"), std::stoi(c.value));
        s.Frame();
        EXPECT_FLOAT_EQ(s.window().rectConsole().height, c.height) << c.value;
    }
}

TEST(ConsoleWindow, TheSizePreferenceIsReadAtStartAndWrittenBack) {
    struct Case {
        std::optional<int> stored;
        int mode;
        int written;
    };
    // With nothing stored the mode is 1 and 0 is written. Out-of-range values are clamped for the
    // mode but not in the store: 7 gives mode 3 and remains 7.
    const Case cases[] = {{std::nullopt, 1, 0}, {7, 3, 7}, {2, 2, 2}, {0, 1, 0}, {-3, 1, -3}};
    for (const auto& c : cases) {
        ConsoleScene s;
        // Must precede Create, because the console reads the key when it starts. The fixture's new
        // store leaves the key absent in the first case.
        if (c.stored) PlayerPrefs::SetInt("tulvoconsole.size", *c.stored);
        s.Create();
        EXPECT_EQ(s.window().consoleSize(), c.mode);
        EXPECT_TRUE(PlayerPrefs::HasKey("tulvoconsole.size"));
        EXPECT_EQ(PlayerPrefs::GetInt("tulvoconsole.size", 99), c.written);
    }
}

TEST(ConsoleWindow, SizeSurvivesARestart) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.Submit("console.size 7");
    // Both consoles use the same store, so the second one finds the 7 and clamps it to mode 3
    // again.
    s.Destroy();
    s.Create();
    EXPECT_EQ(s.window().consoleSize(), 3);
    s.Frame();
    EXPECT_FLOAT_EQ(s.window().rectConsole().height, kScreenHeight * 0.75f);
}

// The sizes that console.fontSize sets together, gathered so that one comparison covers them; the
// brace lists below follow this field order.
struct Fonts {
    int suggestion, active, label, button, field;
    bool operator==(const Fonts&) const = default;
};

Fonts FontsOf(const ConsoleScene& s) {
    const auto& w = s.window();
    return {w.suggestionStyle().fontSize, w.suggestionActiveStyle().fontSize, w.skin()->label.fontSize,
            w.skin()->button.fontSize, w.skin()->textField.fontSize};
}

TEST(ConsoleWindow, FontSizes) {
    ConsoleScene s;
    s.Create();
    s.Open();
    // From the default 30, both suggestion styles get 30 + 5 = 35, label and button 30, and the
    // text field 30 * 1.4 = 42.
    EXPECT_EQ(FontsOf(s), (Fonts{35, 35, 30, 30, 42}));
    s.Submit("console.fontSize 20");
    EXPECT_EQ(FontsOf(s), (Fonts{25, 25, 20, 20, 28}));
    s.Submit("console.fontSize 30");
    s.Submit("console.btnScale 1.5");
    EXPECT_EQ(FontsOf(s).suggestion, 52);
    // Scaling builds on the current size, not on the base: 35 became 52, and 52 * 1.5 = 78. The
    // other styles keep their sizes.
    s.Submit("console.btnScale 1.5");
    EXPECT_EQ(FontsOf(s), (Fonts{78, 35, 30, 30, 42}));
    s.Submit("console.fontSize 30");  // resets the scale
    EXPECT_EQ(FontsOf(s).suggestion, 35);
}

TEST(ConsoleWindow, FontSizesAreClampedWithoutOverflow) {
    struct Case {
        const char* line;
        Fonts fonts;
    };
    const int lo = gui::ConsoleGui::kMinFontSize, hi = gui::ConsoleGui::kMaxFontSize;
    // The limits apply after each style's own offset or factor. From 1, the suggestion styles get
    // 1 + 5 = 6 while the others stop at lo; from 200, only the field, at 280, is cut to hi. At
    // the ends of int, the sum or product must not wrap round.
    const Case cases[] = {
        {"console.fontSize 2147483647", {hi, hi, hi, hi, hi}},
        {"console.fontSize -2147483648", {lo, lo, lo, lo, lo}},
        {"console.fontSize 1", {6, 6, lo, lo, lo}},
        {"console.fontSize 200", {205, 205, 200, 200, hi}},
    };
    for (const auto& c : cases) {
        ConsoleScene s;
        s.Create();
        s.Open();
        s.Submit(c.line);
        EXPECT_EQ(FontsOf(s), c.fonts) << c.line;
    }
    ConsoleScene s;
    s.Create();
    s.Open();
    // The product is far beyond int and ends at hi; the negative factor then ends at lo.
    s.Submit("console.btnScale 1e30");
    EXPECT_EQ(FontsOf(s).suggestion, hi);
    s.Submit("console.btnScale -2");
    EXPECT_EQ(FontsOf(s).suggestion, lo);
}

TEST(ConsoleWindow, ABadValueShowsOneErrorRowAndClearsTheInput) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.Submit("console.fontSize abc");
    EXPECT_EQ(FontsOf(s), (Fonts{35, 35, 30, 30, 42}));
    EXPECT_EQ(s.Rows(), (Strings{kCmd + "console.fontSize abc</color>",
                                 kErr + "console.fontSize: \"abc\" is not a valid int</color>"}));
    EXPECT_EQ(s.Input(), "");
    EXPECT_EQ(s.backend().commandHistory().back(), "console.fontSize abc");
}

TEST(ConsoleWindow, TypedLinesAndTheirRows) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.Submit("console.list");
    EXPECT_EQ(s.Rows(), (Strings{kCmd + "console.list</color>", "All Commands : ",
                                 "console.btnScale - <color=#FFFFFF></color>\n"
                                 "console.clr - <color=#FFFFFF></color>\n"
                                 "console.fontSize - <color=#FFFFFF></color>\n"
                                 "console.list - <color=#FFFFFF></color>\n"
                                 "console.size - <color=#FFFFFF>Only 1,2,3</color>\n"
                                 "quit - <color=#FFFFFF></color>\n"}));
    s.Submit("console.clr");
    EXPECT_TRUE(s.Rows().empty());

    // Spaces around and between the words are ignored when the line runs but kept in its echo.
    // Extra arguments are dropped with a warning, and a missing one changes nothing. Names must
    // match in case and full length; an unknown name gives an error row without an echo.
    s.Submit("  console.size   3 ");
    s.Submit("console.size 2 3");
    s.Submit("console.size");
    s.Submit("Console.size 2");
    s.Submit("console.si");
    EXPECT_EQ(s.Rows(), (Strings{kCmd + "  console.size   3 </color>", "console.size has been set to 3",
                                 kCmd + "console.size 2 3</color>", "Warning: 1additional parameters will be dropped:",
                                 "\"3\"", "console.size is set to 2", kCmd + "console.size</color>",
                                 "<color=red>Unrecognised command or variable name: Console.size</color>",
                                 "<color=red>Unrecognised command or variable name: console.si</color>"}));
    EXPECT_EQ(s.window().consoleSize(), 2);

    // The quit request is a process-wide flag: it is cleared before, so the check proves that this
    // line set it, and after, so later tests start without it.
    platform::app::Application::ResetQuitRequest();
    s.Submit("quit");
    EXPECT_EQ(s.Rows().back(), kCmd + "quit</color>");
    EXPECT_TRUE(platform::app::Application::quitRequested());
    platform::app::Application::ResetQuitRequest();
}

TEST(ConsoleWindow, RepeatedLinesAreCountedOnOneRow) {
    ConsoleScene s;
    s.Create();
    s.Open();
    for (int i = 0; i < 5; ++i) platform::log::EngineLog::Warning("low memory");
    platform::log::EngineLog::Info("<color=#00FF00>green</color>");
    platform::log::EngineLog::Error("broken");
    // Exceptions share the ERR prefix with errors, and assertions the WNG one with warnings; the
    // stack text does not appear in the row.
    platform::log::EngineLog::Exception("thrown", "stack");
    platform::log::EngineLog::Assertion("assumed");
    // Only the latest row is compared, so the same text after other rows starts a new row with no
    // count.
    platform::log::EngineLog::Warning("low memory");
    EXPECT_EQ(s.Rows(), (Strings{kWng + "low memory</color>   x4", kLog + "<color=#00FF00>green</color></color>",
                                 kErr + "broken</color>", kErr + "thrown</color>", kWng + "assumed</color>",
                                 kWng + "low memory</color>"}));
    s.Frame();
    EXPECT_NE(s.gui().FindLabel(kWng + "low memory</color>   x4"), nullptr);
}

TEST(ConsoleWindow, RowsAreDrawnNewestAtTheBottom) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.backend().WriteLine("first");
    s.backend().WriteLine("second");
    s.Frame();
    const auto labels = s.gui().Calls(Kind::Label);
    ASSERT_GE(labels.size(), 2u);
    // Row height: the 30 px label font plus its padding of 2 + 2.
    EXPECT_EQ(labels[0].text, "second");
    // Rows are stacked upward from the panel's bottom edge: y is 300 - 34 = 266 for the newest and
    // 300 - 68 = 232 for the one before.
    EXPECT_EQ(labels[0].rect, (Rect{0, kPanel1 - 34, kScreenWidth - 10, 34}));
    EXPECT_EQ(labels[1].text, "first");
    EXPECT_EQ(labels[1].rect, (Rect{0, kPanel1 - 68, kScreenWidth - 10, 34}));
    const auto boxes = s.gui().Calls(Kind::Texture);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "img_box");
    EXPECT_EQ(boxes[0].rect, (Rect{0, kPanel1 - 34, kScreenWidth, 34}));
}

TEST(ConsoleWindow, ManyRowsScrollToTheBottomAndAreCapped) {
    ConsoleScene s;
    ConsoleOptions options;
    options.MaxConsoleLines = 20;
    s.Create(options);
    s.Open();
    for (int i = 0; i < 30; ++i) s.backend().WriteLine("line " + std::to_string(i));
    s.Frame();
    ASSERT_EQ(s.window().msgHistory().size(), 20u);
    EXPECT_EQ(s.window().msgHistory().front().msg, "line 10");
    const auto view = s.gui().Calls(Kind::ScrollViewBegin).at(0);
    EXPECT_FLOAT_EQ(view.content.height, 20 * 34.0f);
    EXPECT_FLOAT_EQ(view.scroll.y, 20 * 34.0f - kPanel1);  // the newest row shows at the bottom
    const auto* newest = s.gui().FindLabel("line 29");
    ASSERT_NE(newest, nullptr);
    EXPECT_FLOAT_EQ(newest->screenRect.y + newest->screenRect.height, kPanel1);

    s.Submit("console.clr");
    // With no rows the content has no height, so the scroll offset must also fall back from 380 to
    // 0.
    s.Frame();
    EXPECT_FLOAT_EQ(s.gui().Calls(Kind::ScrollViewBegin).at(0).scroll.y, 0.0f);
    EXPECT_FLOAT_EQ(s.gui().Calls(Kind::ScrollViewBegin).at(0).content.height, 0.0f);
}

TEST(ConsoleWindow, ClearEmptiesTheRowsOnly) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.Submit("console.list");
    s.Submit("console.clr");
    EXPECT_TRUE(s.Rows().empty());
    s.backend().WriteLine("after");
    EXPECT_EQ(s.Rows(), Strings{"after"});
    s.Press(KeyCode::UpArrow);
    EXPECT_EQ(s.Input(), "console.clr");
    // Five lines: the echo, heading and body of console.list, the echo of console.clr, and the
    // last line written. The output history keeps what the clear took off the window.
    EXPECT_EQ(s.backend().outputHistory().size(), 5u);
}

TEST(ConsoleWindow, HistoryRecall) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.Type("draft");
    s.Press(KeyCode::UpArrow);  // nothing executed yet
    EXPECT_EQ(s.Input(), "draft");
    // Empties the field, since the next Submit would otherwise be typed behind the draft.
    s.gui().SetFieldText("ifield", "");
    s.Frame();
    s.Submit("console.size 2");
    s.Submit("console.list");
    s.Press(KeyCode::UpArrow);
    EXPECT_EQ(s.Input(), "console.list");
    s.Press(KeyCode::UpArrow);
    EXPECT_EQ(s.Input(), "console.size 2");
    s.Press(KeyCode::UpArrow);
    EXPECT_EQ(s.Input(), "console.size 2");
    EXPECT_EQ(s.gui().caret("ifield"), -1);  // the caret is at the end
    s.Press(KeyCode::DownArrow);
    EXPECT_EQ(s.Input(), "console.list");
    // The x lands at the end because recall put the caret there; the recalled text stays while the
    // index falls back to -1.
    s.Type("x");  // typing leaves the history
    EXPECT_EQ(s.window().currentCommandHistoryIndex(), -1);
    EXPECT_EQ(s.Input(), "console.listx");
}

TEST(ConsoleWindow, ReturnWithAnEmptyInputDoesNothing) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.backend().WriteLine("row");
    s.Press(KeyCode::Return);
    EXPECT_EQ(s.Rows(), Strings{"row"});
    EXPECT_TRUE(s.backend().commandHistory().empty());
}

TEST(ConsoleWindow, TypingAndReturnInOneFrameRunInOrder) {
    ConsoleScene s;
    s.Create();
    s.Open();
    // The events are handled in queue order, so Return runs the first text and empties the field
    // before the last two letters are typed into it.
    s.gui().TypeText("console.size 3");
    s.gui().PressKey(KeyCode::Return);
    s.gui().TypeText("qu");
    s.Frame();
    EXPECT_EQ(s.window().consoleSize(), 3);
    EXPECT_EQ(s.Input(), "qu");
}

// --- classic mode ---

ConsoleOptions Classic() {
    // classicRegim turns on the list of full names drawn as labels below the field; with the
    // default options the window offers buttons for one name segment at a time.
    ConsoleOptions options;
    options.classicRegim = true;
    return options;
}

TEST(ConsoleWindowClassic, TabCompletes) {
    struct Case {
        const char* input;
        const char* completed;
    };
    // Tab replaces the whole input, arguments included, so console.size 3 loses its 3. The input
    // con stops at the dot that five names share, text that begins no name still becomes quit, and
    // empty input stays empty.
    const Case cases[] = {
        {"console.f", "console.fontSize"},
        {"con", "console."},
        {"cz", "quit"},
        {"zz", "quit"},
        {"console.size 3", "console.size"},
        {"console.list extra words", "console.list"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ConsoleScene s;
        s.Create(Classic());
        s.Open();
        s.Type(c.input);
        s.Press(KeyCode::Tab);
        EXPECT_EQ(s.Input(), c.completed) << c.input;
    }
}

TEST(ConsoleWindowClassic, SuggestionListShowsTheTypedPartGreyed) {
    ConsoleScene s;
    s.Create(Classic());
    s.Open();
    s.Type("console.s");
    const Strings labels = s.gui().Labels();
    // The tag wraps the nine typed characters and the rest of the name follows plain, so the
    // label's text differs from the command name.
    const std::string shown = "<color=#FFFFFF>console.s</color>ize";
    const auto* row = s.gui().FindLabel(shown);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->style, "suggestion");
    EXPECT_EQ(row->fontSize, 35);
    // Anchor: the field's y (300 + 5) plus the field text's height (42 + 4) plus 5.
    EXPECT_EQ(row->rect, (Rect{5, 356, 12 * 17.5f + 12, 39}));  // "console.size" without its tags
    const auto* description = s.gui().FindLabel("Only 1,2,3");
    ASSERT_NE(description, nullptr);
    EXPECT_FLOAT_EQ(description->rect.x, row->rect.x + row->rect.width + 5);
    EXPECT_FLOAT_EQ(description->tint.a, 0.5f);
}

TEST(ConsoleWindowClassic, DownCyclesThroughTheMatches) {
    ConsoleScene s;
    s.Create(Classic());
    int owner = 0;
    s.Open();
    Console::AddCommand("console.sa", "", &owner, [](const auto&) {});
    Console::AddCommand("console.sb", "", &owner, [](const auto&) {});
    s.Type("console.s");
    std::vector<int> selected;
    std::vector<std::string> suggestions;
    for (int i = 0; i < 4; ++i) {
        // Three names match, so the fourth press wraps from index 2 to 0.
        s.Press(KeyCode::DownArrow);
        selected.push_back(s.window().currentSuggestionIndex());
        suggestions.push_back(s.window().currentSuggestion().value_or(""));
    }
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(suggestions, (Strings{"console.size", "console.sa", "console.sb", "console.size"}));
    // The selected row shows the plain name without colour tags, so it is found by the name alone.
    const auto* active = s.gui().FindLabel("console.size");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->style, "suggestionActive");

    s.Press(KeyCode::DownArrow);
    s.Press(KeyCode::Tab);  // takes the selected name
    EXPECT_EQ(s.Input(), "console.sa");
    s.Press(KeyCode::UpArrow);  // from the first row back to none
    EXPECT_EQ(s.window().currentSuggestionIndex(), -1);
    // With no row selected, Return runs the text in the field. The command's handler writes
    // nothing, so the echo is the last row.
    s.Press(KeyCode::Return);
    EXPECT_EQ(s.Rows().back(), kCmd + "console.sa</color>");
    EXPECT_EQ(s.Input(), "");
    EXPECT_EQ(s.window().currentSuggestionIndex(), -1);
}

// --- touch (group) mode ---

TEST(ConsoleWindowTouch, SegmentButtonsWalkDownTheNames) {
    ConsoleScene s;
    s.Create();
    s.Open();
    // Names are cut at the dots: the five console names collapse into one button whose trailing
    // dot marks a further level, while quit is already complete.
    EXPECT_EQ(s.gui().Buttons(), (Strings{"DEL", "console.", "quit"}));
    EXPECT_EQ(s.window().currentSuggestion(), std::optional<std::string>("console."));
    const auto* del = s.gui().FindButton("DEL");
    EXPECT_EQ(del->rect, (Rect{kScreenWidth - 100, kPanel1 + 5, 90, 50}));
    const auto* console = s.gui().FindButton("console.");
    EXPECT_EQ(console->style, "suggestion");
    // Rows 1.3 times the measured height apart.
    EXPECT_FLOAT_EQ(s.gui().FindButton("quit")->rect.y - console->rect.y, 39 * 1.3f);

    s.Click("console.");
    EXPECT_EQ(s.Input(), "console.");
    // The click was handled in a frame that still drew the old buttons; this frame shows the next
    // level, without the part already in the field.
    s.Frame();
    EXPECT_EQ(s.gui().Buttons(), (Strings{"DEL", "list", "fontSize", "btnScale", "size", "clr"}));
    s.Click("size");
    EXPECT_EQ(s.Input(), "console.size");
    s.Frame();
    EXPECT_EQ(s.gui().Buttons(), (Strings{"DEL", "ENTER"}));
    const auto* enter = s.gui().FindButton("ENTER");
    EXPECT_FLOAT_EQ(enter->rect.width, enter->rect.height);
    EXPECT_FLOAT_EQ(enter->rect.width, 5 * 17.5f + 12);  // ENTER measured in the suggestion style
    s.Click("ENTER");
    EXPECT_EQ(s.Rows().back(), kCmd + "console.size</color>");
    EXPECT_EQ(s.Input(), "");
}

TEST(ConsoleWindowTouch, TabCompletesTheSegment) {
    struct Case {
        const char* input;
        const char* completed;
    };
    // Only the last segment is completed: co gains the rest of its segment with the dot, and an
    // input ending in a dot takes the first name of the next level, list.
    const Case cases[] = {{"console.s", "console.size"}, {"co", "console."}, {"console.", "console.list"}};
    for (const auto& c : cases) {
        ConsoleScene s;
        s.Create();
        s.Open();
        s.Type(c.input);
        s.Press(KeyCode::Tab);
        EXPECT_EQ(s.Input(), c.completed) << c.input;
        EXPECT_EQ(s.gui().caret("ifield"), -1);
    }
}

TEST(ConsoleWindowTouch, TabWithoutACurrentSuggestionTakesTheEmptyText) {
    ConsoleScene s;
    s.Create();
    s.Open();
    s.Click("quit");  // the completion clears the suggestion; only ENTER is drawn after it
    EXPECT_EQ(s.Input(), "quit");
    // Tab swaps the last dot-separated piece for the current suggestion, and at this point there
    // is none.
    s.Press(KeyCode::Tab);
    EXPECT_EQ(s.Input(), "");  // one piece becomes empty
    s.Click("console.");
    s.Click("size");
    s.Press(KeyCode::Tab);
    EXPECT_EQ(s.Input(), "console.");  // several pieces end in a dot
}

TEST(ConsoleWindowTouch, AWholeNameShowsOnlyEnterEvenWithLongerNames) {
    ConsoleScene s;
    s.Create();
    int owner = 0;
    s.Open();
    Console::AddCommand("quit.now", "", &owner, [](const auto&) {});
    // An exact match wins over the longer quit.now, which gets no button while the input is quit.
    s.Type("quit");
    EXPECT_EQ(s.gui().Buttons(), (Strings{"DEL", "ENTER"}));
    s.Click("DEL");
    EXPECT_EQ(s.Input(), "");
}

TEST(ConsoleWindowTouch, DownSelectsASegmentRow) {
    ConsoleScene s;
    s.Create();
    s.Open();
    // The field is still empty here. Selecting a segment draws it as a label in the active style
    // instead of a button.
    s.Press(KeyCode::DownArrow);
    EXPECT_EQ(s.window().currentSuggestionIndex(), 0);
    const auto* row = s.gui().FindLabel("console.");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->style, "suggestionActive");
    s.Press(KeyCode::DownArrow);
    EXPECT_EQ(s.window().currentSuggestion(), std::optional<std::string>("quit"));
    // Return takes the selected row although the field is empty; with nothing selected it would do
    // nothing.
    s.Press(KeyCode::Return);
    EXPECT_EQ(s.Rows().back(), kCmd + "quit</color>");
    platform::app::Application::ResetQuitRequest();
}

// --- the component and its facade ---

TEST(Console, FacadeDoesNothingWithoutAConsole) {
    // Holds only if no earlier test left a console alive. The calls below must then return without
    // touching one.
    EXPECT_EQ(Console::instance(), nullptr);
    int owner = 0;
    Console::AddCommand("x", "", &owner, [](const auto&) {});
    Console::AddVariable<float>(
        "y", "", [](float) {}, &owner);
    Console::ExecuteLine("x");
    Console::WriteLine("nobody");
    Console::RemoveCommand("x", &owner);
    Console::RemoveVariable<float>("y", &owner);
}

TEST(Console, FacadeReachesTheLiveConsole) {
    ConsoleScene s;
    Console& console = s.Create();
    EXPECT_EQ(Console::instance(), &console);
    int owner = 0;
    float value = 0;
    Console::AddVariable<float>(
        "game.speed", "how fast", [&](float v) { value = v; }, &owner);
    // The argument text is turned into a float before the setter gets it, so a variable is set
    // with the same line syntax as a command.
    Console::ExecuteLine("game.speed 2.5");
    EXPECT_FLOAT_EQ(value, 2.5f);
    Console::WriteLine("hello");
    EXPECT_EQ(s.Rows().back(), "hello");
    Console::RemoveVariable<float>("game.speed", &owner);
    EXPECT_FALSE(s.backend().masterDictionary().ContainsKey("game.speed"));
    s.Destroy();
    EXPECT_EQ(Console::instance(), nullptr);
}

TEST(Console, RunsOutsideAScene) {
    RecordingGui gui({800, 600});
    platform::gui::Gui::SetCurrent(&gui);
    platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    {
        Console console;
        // Without a scene the test itself makes the calls, in order: Awake, Tick, then OnGUI.
        console.Awake();
        platform::input::InputState state;
        state.keyDown.set(static_cast<std::size_t>(KeyCode::BackQuote));
        platform::input::Input::SetState(state);
        // One step of 0.5 s exceeds the default 0.4 s slide, so the panel is fully open at once.
        console.Tick(0.5f);
        // Input state is static, so the key would still read as down in a later test.
        platform::input::Input::SetState({});
        gui.RunGui([&] { console.OnGUI(); });
        EXPECT_FLOAT_EQ(console.window()->currentPosition(), 0.0f);
        EXPECT_FALSE(gui.Calls(Kind::TextField).empty());
    }
    platform::gui::Gui::SetCurrent(nullptr);
}

TEST(Console, WithoutAGuiNothingIsDrawnAndNothingFails) {
    platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    // No GUI is current here, because the tests that set one put the pointer back to null when
    // they end.
    Console console;
    console.Awake();
    console.backend()->WriteLine("row");
    console.Tick(0.1f);
    console.OnGUI();
    // The row is stored when it is written, not when it is drawn, so it is there without a GUI.
    EXPECT_EQ(console.window()->msgHistory().size(), 1u);
}

}  // namespace
}  // namespace developer_console::testing
