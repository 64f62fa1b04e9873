// The built game, headless, on an authored level with one press at the start and no further
// input: the opponents gather pieces, bridge from island to island ("Перешли на след
// остров" at each crossing) and one of them reaches the finish, so the player loses and the
// defeat screen shows, within 40 s of game time.
//
// The finish covers the last island's centre and ring, so the winner enters it as it steps
// onto the last island, a little before its arrival on the bridge's end tile logs that last
// crossing; the crossing is therefore looked for by the end of the run.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/prefs/player_prefs.h"
#include "tests/platform/support/shell_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 2400;  // 40 s at the headless 1/60 s step
const std::string kCrossing = "<color=#FFFFFF>Перешли на след остров</color>";

struct Line {
    int frame = 0;
    std::vector<std::string> fields;  // after the frame
};

struct Race {
    int status = -1;
    std::vector<Line> lines;
    std::string tail;

    bool Has(const Line& l, std::initializer_list<const char*> fields) const {
        std::size_t i = 0;
        for (const char* f : fields) {
            if (i >= l.fields.size() || l.fields[i] != f) return false;
            ++i;
        }
        return true;
    }
    int FirstFrame(std::initializer_list<const char*> fields) const {
        for (const Line& l : lines)
            if (Has(l, fields)) return l.frame;
        return -1;
    }
    int Count(std::initializer_list<const char*> fields) const {
        int n = 0;
        for (const Line& l : lines) n += Has(l, fields) ? 1 : 0;
        return n;
    }
    // Crossings per opponent up to a frame (inclusive): the crossing line names nobody, but
    // the crossing opponent starts its next mission right after it, in the same frame.
    std::map<std::string, int> Crossings(int untilFrame) const {
        std::map<std::string, int> out;
        int pending = -1;
        for (const Line& l : lines) {
            if (l.frame > untilFrame) break;
            if (l.fields.size() >= 2 && l.fields[0] == "Log" && l.fields[1] == kCrossing) {
                pending = l.frame;
            } else if (pending == l.frame && Has(l, {"Trace.world", "mission"}) && l.fields.size() >= 3) {
                ++out[l.fields[2]];
                pending = -1;
            }
        }
        return out;
    }
};

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

// The saved player data with the level index, as the game stores it.
void SelectLevel(const fs::path& prefs, int levelIndex) {
    auto store = platform::prefs::MakeSqliteStore(prefs.string());
    store->SetString("playerData",
                     "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" + std::to_string(levelIndex) +
                         ",\"Core.PlayerData.PlayerGameLevelCountComponent\":0,"
                         "\"Core.PlayerData.PlayerMoneyComponent\":0,"
                         "\"Core.PlayerData.PlayerTotalScoreComponent\":0}");
}

Race RunRace(int level, int seed) {
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(level) + "-" + std::to_string(seed);
    const fs::path prefs = fs::temp_directory_path() / ("hexisland-race-" + tag + ".sqlite");
    const fs::path script = fs::temp_directory_path() / ("hexisland-race-" + tag + ".txt");
    fs::remove(prefs);
    SelectLevel(prefs, level - 1);
    {
        std::ofstream out(script);
        out << "# One press launches the opponents; nothing else happens.\n"
               "10 touch-began 400 300\n"
               "11 touch-ended 400 300\n";
    }
    const std::string command = std::string("'") + HEXISLAND_EXE + "' --headless --seed " + std::to_string(seed) +
                                " --frames " + std::to_string(kFrames) + " --prefs '" + prefs.string() +
                                "' --assets '" + HEX_SOURCE_DIR + "/assets' --script '" + script.string() +
                                "' --trace world,ui 2>&1";
    Race race;
    const test_support::ShellOutput run = test_support::RunShell(command);
    race.status = run.status;
    const std::vector<std::string> raw = run.Lines();
    for (const std::string& text : raw) {
        std::vector<std::string> fields = Split(text);
        if (fields.empty()) continue;
        Line line;
        line.frame = std::atoi(fields[0].c_str());
        line.fields.assign(fields.begin() + 1, fields.end());
        race.lines.push_back(line);
    }
    for (std::size_t i = raw.size() > 80 ? raw.size() - 80 : 0; i < raw.size(); ++i) race.tail += raw[i] + "\n";
    fs::remove(prefs);
    fs::remove(script);
    return race;
}

class AiRace : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(AiRace, AnOpponentCrossesEveryIslandAndReachesTheFinish) {
    const auto [level, seed] = GetParam();
    const Race race = RunRace(level, seed);
    ASSERT_EQ(race.status, 0) << race.tail;
    EXPECT_EQ(race.Count({"Exception"}), 0) << race.tail;
    const int islands = race.Count({"Trace.world", "island"});
    ASSERT_GE(islands, 2) << race.tail;

    // The opponents gather and build.
    int gathered = 0;
    for (const Line& l : race.lines)
        if (race.Has(l, {"Trace.world", "piece-picked"}) && l.fields.size() >= 3 && l.fields[2] != "Player") ++gathered;
    EXPECT_GT(gathered, 0) << race.tail;
    EXPECT_GT(race.Count({"Trace.world", "tile-taken"}), 0) << race.tail;

    // An opponent reaches the finish and the player loses.
    int lost = -1;
    std::string winner;
    for (const Line& l : race.lines)
        if (race.Has(l, {"Trace.world", "level", "lost", "finish"}) && l.fields.size() >= 5) {
            lost = l.frame;
            winner = l.fields[4];
            break;
        }
    ASSERT_GT(lost, 0) << "no opponent reached the finish within " << kFrames << " frames\n" << race.tail;
    EXPECT_NE(winner, "Player");
    EXPECT_EQ(race.FirstFrame({"Trace.world", "level", "won"}), -1) << race.tail;
    const int defeat = race.FirstFrame({"Trace.ui", "DefeatScreen", "shown"});
    EXPECT_GE(defeat, lost) << race.tail;
    std::printf("level %d seed %d: lost at frame %d to %s\n", level, seed, lost, winner.c_str());

    // It got there island by island: every crossing but the last one before the finish, and
    // the last one as it arrives on the last island.
    EXPECT_GE(race.Crossings(lost)[winner], islands - 2) << winner << "\n" << race.tail;
    EXPECT_GE(race.Crossings(kFrames)[winner], islands - 1) << winner << "\n" << race.tail;
}

INSTANTIATE_TEST_SUITE_P(Levels, AiRace, ::testing::Combine(::testing::Values(1, 2), ::testing::Range(1, 6)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
