#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/input/input.h"
#include "platform/input/scripted_source.h"
#include "platform/log/engine_log.h"

namespace platform::input {
namespace {

TEST(InputScriptParse, ReadsEveryEventKind) {
    const auto script = ParseInputScript(
        "# a swipe\n"
        "1 touch-began 10 20.5\n"
        "  2\ttouch-moved -3 4   # trailing comment\n"
        "\n"
        "2 touch-ended 5 6\r\n"
        "4 key backquote\n"
        "7 click Button Start Game  \n",
        "s.txt");
    ASSERT_EQ(script.events.size(), 5u);
    EXPECT_EQ(script.events[0].kind, ScriptEventKind::TouchBegan);
    EXPECT_EQ(script.events[0].position, glm::vec2(10, 20.5f));
    EXPECT_EQ(script.events[1].position, glm::vec2(-3, 4));
    EXPECT_EQ(script.events[1].line, 3);
    EXPECT_EQ(script.events[3].key, KeyCode::BackQuote);
    EXPECT_EQ(script.events[4].object, "Button Start Game");
    EXPECT_EQ(script.events[4].frame, 7);
    EXPECT_EQ(script.lastFrame(), 7);
    EXPECT_EQ(script.Where(script.events[2]), "s.txt:5");
}

TEST(InputScriptParse, EmptyScript) {
    EXPECT_TRUE(ParseInputScript("", "e").events.empty());
    EXPECT_TRUE(ParseInputScript("# nothing\n\n   \n", "e").events.empty());
}

TEST(InputScriptParse, ErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"x touch-began 1 2", "f.txt:1: frame \"x\" is not a whole number"},
        {"\n0 key 1", "f.txt:2: frame 0: frames count from 1"},
        {"-1 key 1", "f.txt:1: frame \"-1\" is not a whole number"},
        {"+1 key 1", "f.txt:1: frame \"+1\" is not a whole number"},
        {"1.5 key 1", "f.txt:1: frame \"1.5\" is not a whole number"},
        {"99999999999999999999 key 1", "f.txt:1: frame \"99999999999999999999\" is not a whole number"},
        {"3", "f.txt:1: missing event after frame 3"},
        {"3 tap 1 2", "f.txt:1: unknown event \"tap\" (expected touch-began, touch-moved, touch-ended, key or click)"},
        {"1 touch-began 1", "f.txt:1: touch-began needs 2 arguments (X Y), got 1"},
        {"1 touch-began 1 2 3", "f.txt:1: touch-began needs 2 arguments (X Y), got 3"},
        {"1 touch-began 1 y", "f.txt:1: touch-began: Y \"y\" is not a number"},
        {"1 touch-began 1e999 2", "f.txt:1: touch-began: X \"1e999\" is not a number"},
        {"1 touch-began nan 2", "f.txt:1: touch-began: X \"nan\" is not a number"},
        {"1 touch-moved 1 2", "f.txt:1: touch-moved without a touch down (no touch-began before it)"},
        {"1 touch-ended 1 2", "f.txt:1: touch-ended without a touch down (no touch-began before it)"},
        {"1 touch-began 1 2\n2 touch-began 1 2", "f.txt:2: touch-began while the touch begun on line 1 is still down"},
        {"1 key", "f.txt:1: key needs 1 argument (NAME), got 0"},
        {"1 key 1 2", "f.txt:1: key needs 1 argument (NAME), got 2"},
        {"1 key F1",
         "f.txt:1: key: unknown key name \"F1\" (names are lower case: 1, 2, 3, backquote, a, return, "
         "escape, up, f1, ...)"},
        {"1 click", "f.txt:1: click needs the name of a scene object"},
        {"1 click # only a comment", "f.txt:1: click needs the name of a scene object"},
        {"5 key 1\n\n4 key 2", "f.txt:3: frame 4 comes after frame 5 (line 1); frames must not go down"},
    };
    for (const Case& c : cases) {
        try {
            ParseInputScript(c.text, "f.txt");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << "for: " << c.text;
        }
    }
}

TEST(InputScriptParse, MissingFileIsAnError) {
    try {
        LoadInputScript("/nonexistent/dir/script.txt");
        FAIL();
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/dir/script.txt: cannot open the input script");
    }
}

TEST(InputScriptParse, LoadsAFile) {
    const auto path = std::filesystem::temp_directory_path() / "io_input_script_test.txt";
    { std::ofstream(path) << "2 key 2\n"; }
    const auto script = LoadInputScript(path);
    std::filesystem::remove(path);
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.fileName, path.string());
}

class ScriptedSourceTest : public ::testing::Test {
protected:
    void TearDown() override { Input::Reset(); }
    std::shared_ptr<ScriptedInputSource> Start(const char* text) {
        auto s = std::make_shared<ScriptedInputSource>(ParseInputScript(text, "t.txt"));
        Input::SetSource(s);
        return s;
    }
};

TEST_F(ScriptedSourceTest, EventsArriveAtTheStartOfTheirFrame) {
    auto s = Start(
        "3 touch-began 100 100\n"
        "3 touch-ended 100 300\n"
        "5 key 1\n");
    for (int frame = 1; frame <= 2; ++frame) {
        Input::Poll();
        EXPECT_EQ(Input::touchCount(), 0) << frame;
    }
    Input::Poll();  // 3
    EXPECT_EQ(s->frame(), 3);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Input::Poll();  // 4: the release held back from frame 3
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 300));
    EXPECT_FALSE(s->finished());
    Input::Poll();  // 5
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Alpha1));
    Input::Poll();  // 6
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Alpha1));
    EXPECT_FALSE(Input::GetKey(KeyCode::Alpha1));
    EXPECT_TRUE(s->finished());
}

TEST_F(ScriptedSourceTest, SameKeyTwiceInOneFramePressesTwice) {
    Start("1 key 2\n1 key 2\n");
    int presses = 0;
    for (int i = 0; i < 4; ++i) {
        Input::Poll();
        presses += Input::GetKeyDown(KeyCode::Alpha2);
    }
    EXPECT_EQ(presses, 2);
}

TEST_F(ScriptedSourceTest, ClicksGoToTheHandlerAndRefusalsAreLogged) {
    auto s = Start("1 click Play\n2 click Nowhere\n");
    std::vector<std::string> clicked;
    s->SetClickHandler([&](const std::string& name) {
        clicked.push_back(name);
        return name == "Play";
    });
    std::vector<std::string> errors;
    const auto sub = log::EngineLog::Subscribe([&](const std::string& text, const std::string&, log::LogType type) {
        if (type == log::LogType::Error) errors.push_back(text);
    });
    Input::Poll();
    Input::Poll();
    log::EngineLog::Unsubscribe(sub);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Play", "Nowhere"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "t.txt:2: click: no UI element on a scene object named \"Nowhere\"");
    EXPECT_EQ(s->failedClicks(), 1);
}

}  // namespace
}  // namespace platform::input
