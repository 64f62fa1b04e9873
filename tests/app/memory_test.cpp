// The game played headless over and over keeps its memory flat.
//   - A million frames of levels started, won and completed (a level every 30 frames) keep
//     their peak within 10% of a hundred thousand. The level is an empty template, so that
//     the test plays tens of thousands of levels in seconds: what grows with levels played
//     outside the world shows (a record of every audio and analytics call added 150 MB).
//   - The first authored level, world and all, played 200 times keeps the peak of 20 times
//     within 10%. (bench/app/memory_bench.cpp plays the authored levels for a million
//     frames.)

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/game_process.h"

namespace fs = std::filesystem;

namespace {

class HexislandMemory : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(HEX_SANITIZE)
        GTEST_SKIP() << "the sanitizers hold freed memory back on purpose; measured in the plain build";
#endif
        dir_ = game_process::ScratchFolder("hexisland-memory");
        fs::copy(fs::path(HEX_SOURCE_DIR) / "assets", dir_ / "assets", fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // Every level of the run is this template, again and again.
    void OnlyLevel(const std::string& templatePath) {
        std::ofstream(dir_ / "assets/Resources/Configs/GameLevelsConfig.json")
            << R"({"type": "GameLevelsConfig", "fields": {"gameLevels": [{"levelSchema": ")" << templatePath
            << R"(", "reusable": true}]}})";
    }
    // The peak memory of a short run against a run ten times as long over the same script.
    void ExpectFlat(long long shortFrames, long long period) {
        const long long longFrames = shortFrames * 10;
        game_process::WritePlayScript(dir_ / "play.txt", longFrames, period);
        auto run = [&](long long frames) {
            fs::remove(dir_ / "prefs.sqlite");
            return game_process::Run(
                HEXISLAND_EXE, {"--headless", "--frames", std::to_string(frames), "--seed", "1", "--prefs",
                                (dir_ / "prefs.sqlite").string(), "--assets", (dir_ / "assets").string(), "--script",
                                (dir_ / "play.txt").string()});
        };
        const auto shortRun = run(shortFrames);
        const auto longRun = run(longFrames);
        ASSERT_EQ(shortRun.status, 0);
        ASSERT_EQ(longRun.status, 0);
        ASSERT_GT(shortRun.peakRssKb, 0);
        EXPECT_LE(longRun.peakRssKb, shortRun.peakRssKb * 11 / 10)
            << shortFrames << " frames: " << shortRun.peakRssKb << " KB, " << longFrames
            << " frames: " << longRun.peakRssKb << " KB";
    }
    fs::path dir_;
};

TEST_F(HexislandMemory, AMillionFramesOfLevelsPlayedOverAndOverPeakWithinTenPercentOfAHundredThousand) {
    std::ofstream(dir_ / "assets/levels/empty.json")
        << R"({"object": {"name": "Level_Empty", "components": [{"type": "LevelSchema"}]}})";
    OnlyLevel("levels/empty.json");
    ExpectFlat(100000, 30);
}

TEST_F(HexislandMemory, TheFirstAuthoredLevelPlayedTwoHundredTimesPeaksWithinTenPercentOfTwentyTimes) {
    OnlyLevel("levels/level_01.json");
    ExpectFlat(20 * 12 + 10, 12);
}

}  // namespace
