// The built game, headless, plays the first level from a committed input script made of
// joystick drags only, as a person would, and wins it: the victory screen shows and the
// saved level index moves on by exactly one.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/player_prefs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300;
const char* const kScript = HEX_SOURCE_DIR "/tests/gameplay/scripts/win_level_01.txt";
const char* const kLevelKey = "Core.PlayerData.PlayerCurrentGameLevelComponent";

struct GameRun {
    int status = -1;
    std::vector<std::string> lines;
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // The frame of the first line containing `part`, or -1.
    int FirstFrame(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return std::atoi(l.c_str());
        return -1;
    }
    std::string Tail(std::size_t n = 60) const {
        std::string out;
        for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += lines[i] + "\n";
        return out;
    }
};

GameRun Play(const fs::path& prefs) {
    const std::string command = std::string("'") + HEXISLAND_EXE + "' --headless --seed 1 --frames " +
                                std::to_string(kFrames) + " --prefs '" + prefs.string() + "' --assets '" +
                                HEX_SOURCE_DIR + "/assets' --script '" + kScript + "' --trace world,ui 2>&1";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string all;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) all += buffer;
    run.status = ::pclose(pipe);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

int SavedLevelIndex(const fs::path& prefs) {
    auto store = platform::prefs::MakeSqliteStore(prefs.string());
    const std::string data = store->GetString("playerData").value_or("");
    if (data.empty()) return -1;
    const auto json = nlohmann::json::parse(data, nullptr, false);
    return json.is_object() && json.contains(kLevelKey) ? json[kLevelKey].get<int>() : -1;
}

// The script plays as a person would: only touches, no debug keys and no button clicks.
TEST(WinLevelScript, UsesJoystickDragsOnly) {
    std::ifstream in(kScript);
    ASSERT_TRUE(in) << kScript;
    int events = 0;
    for (std::string line; std::getline(in, line);) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frame, event;
        if (!(words >> frame >> event)) continue;
        EXPECT_TRUE(event == "touch-began" || event == "touch-moved" || event == "touch-ended") << line;
        ++events;
    }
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

}  // namespace
