/*
 * Checks the text format of input scripts and their playback. The first tests parse strings or
 * load files and compare the events or the exact error text, which names the file and, for faults
 * in the text, the line. The later ones wrap a parsed script in a ScriptedInputSource, install it
 * in Input and call Poll once for each frame, checking when touches, keys and clicks arrive.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/input/input.h"
#include "platform/input/scripted_source.h"
#include "platform/log/engine_log.h"

namespace platform::input {
namespace {

// Covers leading blanks, tabs, comments, an empty line and a Windows line end. The object name
// keeps its inner spaces and loses the trailing ones.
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

// The whole message is compared, so a change of wording in the parser has to be made here as well.
// Besides the syntax the cases cover order: a touch must begin before it moves or ends, cannot
// begin twice, and frame numbers must not go down.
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
            // Reached only when the parser accepted the text; without it a missing error would
            // pass unnoticed.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << "for: " << c.text;
        }
    }
}

TEST(InputScriptParse, ControlBytesGetTheirOwnMessageAndNeverCutOne) {
    using namespace std::string_literals;
    struct Case {
        // A std::string and not a C string, because the text holds NUL bytes and a C string would
        // end at the first one. The s suffix keeps the full length of each literal.
        std::string text;
        const char* message;
    };
    // Columns count from 1: in "2 ke" the NUL follows four characters, so it is at column 5. It is
    // reported inside a comment too. Other control bytes go through the usual errors and are shown
    // as escapes such as \x01.
    const Case cases[] = {
        {"1 key 1\n2 ke\0y 2"s, "f.txt:2: a NUL byte at column 5 (an input script is text)"},
        {"\0"s, "f.txt:1: a NUL byte at column 1 (an input script is text)"},
        {"1 click Button # \0 in a comment"s, "f.txt:1: a NUL byte at column 18 (an input script is text)"},
        {"3 ta\x01p 1 2"s,
         "f.txt:1: unknown event \"ta\\x01p\" (expected touch-began, touch-moved, touch-ended, key or click)"},
        {"1 key \x1b[A"s,
         "f.txt:1: key: unknown key name \"\\x1b[A\" (names are lower case: 1, 2, 3, backquote, a, "
         "return, escape, up, f1, ...)"},
    };
    for (const Case& c : cases) {
        try {
            ParseInputScript(c.text, "f.txt");
            ADD_FAILURE() << "no error for line " << c.message;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(std::strlen(e.what()), std::string(c.message).size()) << "the whole message is one C string";
        }
    }
}

// Returns the message of the script error, or an empty text when the file loads. Other exceptions
// pass through and fail the test.
std::string LoadError(const std::filesystem::path& path) {
    try {
        LoadInputScript(path);
    } catch (const InputScriptError& e) {
        return e.what();
    }
    return "";
}

TEST(InputScriptParse, AMissingFileAFolderAndAnUnreadableFileEachSaySo) {
    EXPECT_EQ(LoadError("/nonexistent/dir/script.txt"),
              "/nonexistent/dir/script.txt: cannot read the input script: no such file");
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("io_script_dir_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_EQ(LoadError(dir), dir.string() + ": cannot read the input script: it is a directory");

    const auto locked = dir / "locked.txt";
    std::ofstream(locked) << "1 key 1\n";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string expected = locked.string() + ": cannot read the input script: permission denied";
    // Without root the permission bits apply directly, so the file can be tried in this process.
    if (geteuid() != 0) {
        EXPECT_EQ(LoadError(locked), expected);
    } else {
        // Root reads every file: the check runs in a child that gives up root first.
        int channel[2];
        // Carries the message from the child back to the parent, since the two share no memory
        // after the fork.
        ASSERT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            // The group goes first: once the user is no longer root, the process may not change
            // its group.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            const std::string message = LoadError(locked);
            if (write(channel[1], message.data(), message.size()) < 0) _exit(3);
            // Leaves at once, so that the child does not go on with the remaining tests or write
            // out buffers copied from the parent.
            _exit(0);
        }
        // The parent's own copy of the write end must be closed, or the read loop below would
        // never see the end of the data.
        close(channel[1]);
        std::string message;
        char buffer[512];
        // Reads until the child has closed its end, and only then waits for it, so the child
        // cannot hang on a full pipe.
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(n));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Statuses 2 and 3 mean that the child could not drop root or could not write, so its
        // message would say nothing about the loader.
        ASSERT_EQ(WEXITSTATUS(status), 0) << "could not become an ordinary user";
        EXPECT_EQ(message, expected);
    }
    std::filesystem::remove_all(dir);
}

TEST(InputScriptParse, LoadsAFile) {
    const auto path = std::filesystem::temp_directory_path() / "io_input_script_test.txt";
    { std::ofstream(path) << "2 key 2\n"; }
    const auto script = LoadInputScript(path);
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.fileName, path.string());
}

class ScriptedSourceTest : public ::testing::Test {
protected:
    void TearDown() override { Input::Reset(); }
    // Parses the text and makes it the source of Input. The returned pointer lets a test ask for
    // the frame and for finished, or set a click handler.
    std::shared_ptr<ScriptedInputSource> Start(const char* text) {
        auto s = std::make_shared<ScriptedInputSource>(ParseInputScript(text, "t.txt"));
        Input::SetSource(s);
        return s;
    }
};

// Both touch events are due on frame 3, but the release waits until frame 4 so that the press can
// be seen. The key still comes on its own frame, 5.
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
    // The touch is over, but the key on frame 5 is still to come.
    EXPECT_FALSE(s->finished());
    Input::Poll();  // 5
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Alpha1));
    Input::Poll();  // 6
    // A key line is a whole tap: down on frame 5 and no longer held on frame 6, after which the
    // script counts as finished.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Alpha1));
    EXPECT_FALSE(Input::GetKey(KeyCode::Alpha1));
    EXPECT_TRUE(s->finished());
}

TEST_F(ScriptedSourceTest, SameKeyTwiceInOneFramePressesTwice) {
    Start("1 key 2\n1 key 2\n");
    int presses = 0;
    // Four polls leave room for press, release, press, release. A second press that was merged
    // into the first would give a count of 1.
    for (int i = 0; i < 4; ++i) {
        Input::Poll();
        presses += Input::GetKeyDown(KeyCode::Alpha2);
    }
    EXPECT_EQ(presses, 2);
}

TEST_F(ScriptedSourceTest, ClicksGoToTheHandlerAndRefusalsAreLogged) {
    auto s = Start("1 click Play\n2 click Nowhere\n");
    std::vector<std::string> clicked;
    // The result tells the source whether the click found its target; false leads to the logged
    // error and the count of failed clicks.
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
    // The callback writes to a local vector through a reference, so it must be gone before that
    // vector is.
    log::EngineLog::Unsubscribe(sub);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Play", "Nowhere"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "t.txt:2: click: no UI element on a scene object named \"Nowhere\"");
    EXPECT_EQ(s->failedClicks(), 1);
}

}  // namespace
}  // namespace platform::input
