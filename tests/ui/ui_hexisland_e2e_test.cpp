// The built game, headless, with scripted input and the audio and ui traces.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/support/shell_command.h"

namespace {

namespace fs = std::filesystem;

// One parsed trace row: "5\tTrace.ui\tGameScreen\tshown" gives frame 5, type "Trace.ui" and text
// "GameScreen\tshown".
struct Line {
    int frame = 0;
    std::string type;
    std::string text;  // the rest of the line, tabs kept
};

class HexislandRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name in the path keeps tests from sharing a script or prefs.db, and
        // clearing the directory first means that leftovers of an aborted run can't become saved
        // prefs.
        dir = fs::temp_directory_path() / (std::string("hexisland-screens-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed delete from throwing out of the teardown.
        fs::remove_all(dir, ec);
    }

    // Runs the game to its end and returns the rows that parse as traces. It also sets status and
    // output, so tests assert status before they trust the rows.
    std::vector<Line> Run(const std::string& script, int frames) {
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the game starts.
        std::ofstream(dir / "input.script") << script;
        // A fixed step and seed make frame numbers repeatable. 2>&1 folds the error stream into
        // output, which the failed expectations print.
        const std::string command = std::string("\"") + HEXISLAND_EXE + "\" --headless --frames " +
                                    std::to_string(frames) + " --dt 0.0166667 --seed 7 --assets \"" + HEX_SOURCE_DIR +
                                    "/assets\" --prefs \"" + (dir / "prefs.db").string() + "\" --script \"" +
                                    (dir / "input.script").string() + "\" --trace audio,ui 2>&1";
        std::vector<Line> lines;
        const test_support::ShellOutput run = test_support::RunShell(command);
        status = run.status;
        for (const std::string& row : run.Lines()) {
            const auto a = row.find('\t');
            // With no first tab b becomes npos too, so a row with fewer than two tabs is dropped
            // by the next check.
            const auto b = a == std::string::npos ? a : row.find('\t', a + 1);
            if (b == std::string::npos) continue;
            Line l;
            // stoi throws when the first column is no number, which drops ordinary log lines that
            // happen to contain tabs.
            try {
                l.frame = std::stoi(row.substr(0, a));
            } catch (...) {
                continue;
            }
            l.type = row.substr(a + 1, b - a - 1);
            l.text = row.substr(b + 1);
            lines.push_back(l);
        }
        output = run.text;
        return lines;
    }

    // Keeps the rows in order. rfind from position 0 can match only at the start, and an empty
    // prefix accepts each row of the type.
    static std::vector<Line> Where(const std::vector<Line>& lines, const std::string& type, const std::string& prefix) {
        std::vector<Line> out;
        for (const auto& l : lines)
            if (l.type == type && l.text.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    fs::path dir;
    int status = -1;
    std::string output;
};

TEST_F(HexislandRun, StartUpShowsOnlyTheMainMenuAndThemeFromFrameTwo) {
    const auto lines = Run("", 4);
    ASSERT_EQ(status, 0) << output;
    const auto shown = Where(lines, "Trace.ui", "");
    std::vector<std::string> shownTexts;
    for (const auto& l : shown)
        if (l.text.find("\tshown") != std::string::npos) shownTexts.push_back(std::to_string(l.frame) + " " + l.text);
    EXPECT_EQ(shownTexts, std::vector<std::string>{"1 MainMenuScreen\tshown"}) << output;
    const auto plays = Where(lines, "Trace.audio", "-music\tPlay\t");
    ASSERT_EQ(plays.size(), 1u) << output;
    EXPECT_EQ(plays[0].frame, 2);
    EXPECT_EQ(plays[0].text, "-music\tPlay\tmain_theme\t1\t1\ttrue");
}

TEST_F(HexislandRun, TwoStartPressesOpenTheGameOnceAndSoundTwiceNextFrame) {
    const auto lines = Run("5 click ButtonStart\n5 click ButtonStart\n", 7);
    ASSERT_EQ(status, 0) << output;
    const auto game = Where(lines, "Trace.ui", "GameScreen\tshown");
    ASSERT_EQ(game.size(), 1u) << output;
    EXPECT_EQ(game[0].frame, 5);
    const auto sounds = Where(lines, "Trace.audio", "-sounds\tPlay\tbutton_click");
    ASSERT_EQ(sounds.size(), 2u) << output;
    EXPECT_EQ(sounds[0].frame, 6);
    EXPECT_EQ(sounds[1].frame, 6);
}

TEST_F(HexislandRun, TwoRestartPressesReloadTheLevelOnce) {
    const auto lines = Run("5 key 3\n8 click ButtonRestart\n8 click ButtonRestart\n", 12);
    ASSERT_EQ(status, 0) << output;
    const auto defeat = Where(lines, "Trace.ui", "DefeatScreen\tshown");
    ASSERT_EQ(defeat.size(), 1u) << output;
    EXPECT_EQ(defeat[0].frame, 5);
    const auto fail = Where(lines, "Trace.audio", "-music\tPlay\tfail");
    ASSERT_EQ(fail.size(), 1u) << output;
    EXPECT_EQ(fail[0].frame, 5) << "the debug key runs before the audio group";
    int menus = 0, cleaned = 0;
    for (const auto& l : lines) {
        // Counting starts at the frame of the clicks, as the menu shown at start-up would
        // otherwise add one.
        if (l.frame >= 8 && l.type == "Trace.ui" && l.text == "MainMenuScreen\tshown") ++menus;
        // Matches on text alone, whatever type the row carries.
        if (l.frame >= 8 && l.text.find("Level is cleaned") != std::string::npos) ++cleaned;
    }
    EXPECT_EQ(menus, 1) << output;
    EXPECT_EQ(cleaned, 1) << output;
}

}  // namespace
