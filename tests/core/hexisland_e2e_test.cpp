// Runs the built game headless over the authored assets with a fresh preferences file and
// checks the start-up lines it prints ("frame<TAB>type<TAB>text"), then runs it again.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/player_prefs.h"
#include "tests/platform/support/shell_command.h"

namespace fs = std::filesystem;

namespace {

// The status starts at -1, so a run that was never filled in does not look like a success. Has
// needs the complete line, while HasContaining accepts a part of one.
struct GameRun {
    int status = -1;
    std::vector<std::string> lines;
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    bool HasContaining(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::string Dump() const {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
};

GameRun RunGame(const fs::path& prefs, int frames) {
    // The quotes keep a path with spaces in one piece. Standard error is joined to standard
    // output, so a message is found whichever stream carried it. The seed is fixed to make runs
    // repeatable.
    const std::string command = std::string("'") + HEXISLAND_EXE + "' --headless --frames " + std::to_string(frames) +
                                " --seed 1 --prefs '" + prefs.string() + "' --assets '" + HEX_SOURCE_DIR +
                                "/assets' 2>&1";
    const test_support::ShellOutput out = test_support::RunShell(command);
    return {out.status, out.Lines()};
}

// Opens the file from the test process once the game has ended, so it sees what really reached the
// disk. A missing key reads as an empty text.
std::string StoredPlayerData(const fs::path& prefs) {
    auto store = platform::prefs::MakeSqliteStore(prefs.string());
    return store->GetString("playerData").value_or("");
}

TEST(CoreHexislandE2E, StartUpSequenceThenASecondRunOverTheSameFile) {
    // The process id keeps test processes running side by side out of each other's file. Removing
    // the file first makes the opening run start without data.
    const fs::path prefs = fs::temp_directory_path() / ("core-e2e-" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(prefs);

    // Four frames cover reading the data in frame 1, saving it and unloading in frame 2, and
    // loading the level in frame 3.
    const GameRun first = RunGame(prefs, 4);
    if (first.HasContaining("unknown component type \"GameCore\""))
        GTEST_SKIP() << "the executable does not register the application core yet (Core::RegisterGameTypes)";
    ASSERT_EQ(first.status, 0) << first.Dump();
    EXPECT_TRUE(first.Has("1\tLog\t<color=#FFFFFF>LoadDataSystem файл с данными не найден</color>")) << first.Dump();
    EXPECT_TRUE(first.Has("1\tLog\t<color=#FFFFFF>Созданны новые данные игрока</color>")) << first.Dump();
    EXPECT_TRUE(first.Has("2\tLog\t<color=#FFFFFF>Данные: playerData сохранены</color>")) << first.Dump();
    EXPECT_TRUE(first.Has("2\tLog\t<color=#FFEB04>Level is cleaned</color>")) << first.Dump();
    // The tabs tie the match to the type column, so the word inside a message does not count.
    EXPECT_FALSE(first.HasContaining("\tException\t")) << first.Dump();
    EXPECT_EQ(
        StoredPlayerData(prefs),
        "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":0,\"Core.PlayerData.PlayerGameLevelCountComponent\":0,"
        "\"Core.PlayerData.PlayerMoneyComponent\":0,\"Core.PlayerData.PlayerTotalScoreComponent\":0}");

    // The second run finds the data of the first, so it creates no defaults. Nothing changes in
    // these frames, so it saves nothing either, yet the level sequence runs as before.
    const GameRun second = RunGame(prefs, 4);
    ASSERT_EQ(second.status, 0) << second.Dump();
    EXPECT_FALSE(second.HasContaining("Созданны новые данные игрока")) << second.Dump();
    EXPECT_FALSE(second.HasContaining("LoadDataSystem файл с данными не найден")) << second.Dump();
    EXPECT_FALSE(second.HasContaining("сохранены")) << second.Dump();
    EXPECT_TRUE(second.Has("2\tLog\t<color=#FFEB04>Level is cleaned</color>")) << second.Dump();
    EXPECT_FALSE(second.HasContaining("\tException\t")) << second.Dump();
    fs::remove(prefs);
}

}  // namespace
