// The built game, headless, plays the first level from a committed input script made of
// joystick drags only, as a person would, and wins it: the victory screen shows and the
// saved level index moves on by exactly one.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/player_prefs.h"
#include "tests/gameplay/support/game_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300;
const char* const kScript = HEX_SOURCE_DIR "/tests/gameplay/scripts/win_level_01.txt";
const char* const kLevelKey = "Core.PlayerData.PlayerCurrentGameLevelComponent";

using gameplay_test::GameRun;

// Everything but where the game runs.
std::string Arguments(const fs::path& prefs) {
    return " --seed 1 --frames " + std::to_string(kFrames) + " --prefs '" + prefs.string() + "' --assets '" +
           HEX_SOURCE_DIR + "/assets' --script '" + kScript + "' --trace world,ui";
}

GameRun Play(const fs::path& prefs) { return gameplay_test::RunGame(HEXISLAND_EXE, "--headless" + Arguments(prefs)); }

int SavedLevelIndex(const fs::path& prefs) {
    auto store = platform::prefs::MakeSqliteStore(prefs.string());
    const std::string data = store->GetString("playerData").value_or("");
    if (data.empty()) return -1;
    const auto json = nlohmann::json::parse(data, nullptr, false);
    return json.is_object() && json.contains(kLevelKey) ? json[kLevelKey].get<int>() : -1;
}

// The script plays as a person would: only touches, no debug keys and no button clicks.
TEST(WinLevelScript, UsesJoystickDragsOnly) {
    ASSERT_TRUE(std::ifstream(kScript)) << kScript;
    int events = 0;
    EXPECT_EQ(gameplay_test::NonTouchEvents(kScript, events), std::vector<std::string>{});
    EXPECT_GT(events, 0);
}

TEST(WinLevelE2E, TheFirstLevelIsWonByJoystickAlone) {
    const fs::path prefs = fs::temp_directory_path() / ("hexisland-win-" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(prefs);
    const GameRun run = Play(prefs);
    ASSERT_EQ(run.status, 0) << run.Tail();
    EXPECT_EQ(run.Count("\tException\t"), 0) << run.Tail();
    // The player gathered pieces and built across to the next island.
    EXPECT_GT(run.Count("Trace.world\tpiece-picked\tPlayer\t"), 0) << run.Tail();
    EXPECT_GT(run.Count("Trace.world\ttile-taken\t"), 0) << run.Tail();
    EXPECT_GT(run.Count("Trace.world\tvibrate\t25"), 0) << "the player side vibrates";
    // Won: by the goal building or the finish, and the victory screen shows.
    const int won = run.FirstFrame("Trace.world\tlevel\twon\t");
    ASSERT_GT(won, 0) << run.Tail();
    const int shown = run.FirstFrame("Trace.ui\tVictoryScreen\tshown");
    EXPECT_GE(shown, won) << run.Tail();
    EXPECT_EQ(run.FirstFrame("Trace.world\tlevel\tlost\t"), -1) << run.Tail();
    EXPECT_EQ(SavedLevelIndex(prefs), 1) << "the saved level index moves on by exactly one";
    fs::remove(prefs);
}

// A script counts frames, so in a window the game steps by the fixed step too: the same
// touches win at the same frame as headless, however long a real frame takes.
TEST(WinLevelE2E, TheScriptWinsAtTheSameFrameInAWindow) {
    const fs::path dir = fs::temp_directory_path() / ("hexisland-win-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const GameRun headless = Play(dir / "headless.sqlite");
    // The GL driver keeps a few blocks to the end of the process, which a sanitizer tree's
    // leak check would count against the game.
    const GameRun window = gameplay_test::RunCommand(
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(HEXISLAND_EXE) +
        "' --window 720x1280" + Arguments(dir / "window.sqlite") + " 2>&1");
    ASSERT_EQ(window.status, 0) << window.Tail();
    const int won = headless.FirstFrame("Trace.world\tlevel\twon\t");
    ASSERT_GT(won, 0) << headless.Tail();
    EXPECT_EQ(window.FirstFrame("Trace.world\tlevel\twon\t"), won) << window.Tail();
    EXPECT_EQ(window.FirstFrame("Trace.world\tlevel\tlost\t"), -1) << window.Tail();
    fs::remove_all(dir);
}

}  // namespace
