// The start-up frame sequence and the player data across two runs, over the real assets.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "core/application_start/game_core.h"
#include "core/common/ui_helper.h"
#include "core/configs/game_configs.h"
#include "entity/contexts.h"
#include "entity/game/game_matcher.h"
#include "platform/prefs/player_prefs.h"
#include "tests/core/core_harness.h"

namespace {

using core_test::CoreHarness;
using core_test::White;
using core_test::Yellow;
using platform::prefs::PlayerPrefs;

// The exact text a save writes for a fresh player: the four savable components in index order,
// without spaces. The tests compare it as a whole, so a change in member order or formatting fails
// them too.
constexpr const char* kDefaultsJson =
    "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":0,\"Core.PlayerData.PlayerGameLevelCountComponent\":0,"
    "\"Core.PlayerData.PlayerMoneyComponent\":0,\"Core.PlayerData.PlayerTotalScoreComponent\":0}";

// Reduces matching log lines to the frames they were logged in. Comparing the result with {1}
// checks two things at once: the line appeared exactly once, and it did so in frame 1. No match
// gives an empty vector, a repeat gives a longer one.
std::vector<int> framesOf(const std::vector<core_test::LogLine>& lines) {
    std::vector<int> frames;
    for (const auto& l : lines) frames.push_back(l.frame);
    return frames;
}

// Exact match against the names of the scene's root objects. Level names count from 1 while the
// saved index counts from 0, so a saved index of 3 is expected as Level_04.
bool hasRoot(CoreHarness& h, const std::string& name) {
    for (const auto& n : h.RootNames())
        if (n == name) return true;
    return false;
}

// Walks through the first three frames one at a time: defaults are created in frame 1, saved in
// frame 2, and the level appears in frame 3. Each block of checks depends on the frame count at
// that point, so an extra RunFrame between them would shift every later expectation.
TEST(CoreStartup, FirstRunCreatesDefaultsSavesThemAndLoadsTheFirstLevelInFrameThree) {
    CoreHarness h;
    h.LoadScene();
    ASSERT_NE(Core::GameCore::_colorConfig, nullptr);
    ASSERT_NE(UIHelper::_instance, nullptr);
    auto* state = h.contexts()->state();
    auto* game = h.contexts()->game();
    ASSERT_NE(state->appStateEntity(), nullptr);
    ASSERT_NE(game->currentGameEntity(), nullptr);
    ASSERT_NE(game->currentPlayerDataEntity(), nullptr);
    ASSERT_NE(game->currentGameLevelEntity(), nullptr);

    bool mainMenuInFrame1 = false;
    // A local struct cannot use the test's local variables directly, so the flag is reached
    // through a pointer. The listener is registered by address and has to outlive the frames run
    // below.
    struct Listener : IAnyMainMenuListener {
        bool* seen;
        void OnAnyMainMenu(StateEntity*) override { *seen = true; }
    } listener;
    listener.seen = &mainMenuInFrame1;
    // Registered after the scene has loaded, when the contexts exist, but before the first frame,
    // which is the one that announces the main menu.
    state->CreateEntity()->AddAnyMainMenuListener(&listener);

    h.RunFrame();
    EXPECT_TRUE(mainMenuInFrame1);
    EXPECT_EQ(framesOf(h.log().Find(White("LoadDataSystem файл с данными не найден"))), std::vector<int>{1});
    EXPECT_EQ(framesOf(h.log().Find(White("Созданны новые данные игрока"))), std::vector<int>{1});
    // The defaults already sit on the player entity, but the store is written only in frame 2, so
    // the key must still be absent here.
    EXPECT_FALSE(PlayerPrefs::HasKey("playerData"));
    EXPECT_FALSE(state->appStateEntity()->transitionMainMenu()) << "removed in frame 1's cleanup";
    GameEntity* player = game->currentPlayerDataEntity();
    EXPECT_EQ(player->playerMoney()->value, 0);
    EXPECT_EQ(player->playerCurrentScore()->value, 0);
    EXPECT_EQ(player->playerTotalScore()->value, 0);
    EXPECT_EQ(player->playerCurrentGameLevel()->value, 0);
    EXPECT_EQ(player->playerGameLevelCount()->value, 0);
    // The loop starts at 1, not 0. It is not part of the saved text, so the second-run test
    // expects the same 1 after a load.
    EXPECT_EQ(player->playerGameLevelLoop()->value, 1);
    EXPECT_EQ(player->playerGameLevelProgress()->value, 0.0f);
    EXPECT_EQ(player->playerGameLevelPlayTime()->value, 0);

    h.RunFrame();
    EXPECT_EQ(framesOf(h.log().Find(White("Данные: playerData сохранены"))), std::vector<int>{2});
    EXPECT_EQ(framesOf(h.log().Find(Yellow("Level is cleaned"))), std::vector<int>{2});
    EXPECT_EQ(PlayerPrefs::GetString("playerData"), kDefaultsJson);
    EXPECT_FALSE(hasRoot(h, "Level_01")) << "never before frame 3";

    h.RunFrame();
    EXPECT_TRUE(hasRoot(h, "Level_01"));
    // Exactly one entity may be marked for level cleanup: the level just loaded. A second one
    // would mean that two levels were loaded.
    auto roots = game->GetGroup(GameMatcher::GameLevelCleanup())->GetEntities();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(roots[0]->hasTransform());
    EXPECT_TRUE(roots[0]->hasHashCode());

    // Three more frames give a save request that was not removed the chance to fire again; the
    // count below must stay at one.
    h.RunFrames(3);
    EXPECT_EQ(h.log().Find(White("Данные: playerData сохранены")).size(), 1u) << "nothing else saves";
    EXPECT_EQ(h.log().FindContaining("Exception").size(), 0u);
    // Checks the type as well, because an exception's text need not contain the word searched for
    // above.
    for (const auto& l : h.log().lines()) EXPECT_NE(l.type, platform::log::LogType::Exception) << l.text;
}

// The saved numbers 3, 5, 7 and 11 all differ, so a value restored into the wrong component shows
// up.
TEST(CoreStartup, SecondRunRestoresTheSavedValuesAndLoadsTheSavedLevel) {
    auto store = platform::prefs::MakeMemoryStore();
    store->SetString(
        "playerData",
        "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":3,\"Core.PlayerData.PlayerGameLevelCountComponent\":5,"
        "\"Core.PlayerData.PlayerMoneyComponent\":7,\"Core.PlayerData.PlayerTotalScoreComponent\":11}");
    CoreHarness h(core_test::SourceAssets(), std::move(store));
    h.LoadScene();
    struct Listener : IAnyMainMenuListener {
        int frame = 0;
        void OnAnyMainMenu(StateEntity*) override { frame = platform::time::Time::frameCount(); }
    } listener;
    h.contexts()->state()->CreateEntity()->AddAnyMainMenuListener(&listener);
    h.RunFrame();
    EXPECT_EQ(listener.frame, 1) << "the main menu opens in frame 1 with saved data too";
    EXPECT_TRUE(h.log().Find(White("Созданны новые данные игрока")).empty());
    EXPECT_TRUE(h.log().Find(White("LoadDataSystem файл с данными не найден")).empty());
    GameEntity* player = h.contexts()->game()->currentPlayerDataEntity();
    EXPECT_EQ(player->playerCurrentGameLevel()->value, 3);
    EXPECT_EQ(player->playerGameLevelCount()->value, 5);
    EXPECT_EQ(player->playerMoney()->value, 7);
    EXPECT_EQ(player->playerTotalScore()->value, 11);
    EXPECT_EQ(player->playerGameLevelLoop()->value, 1);
    EXPECT_EQ(player->playerGameLevelProgress()->value, 0.0f);
    EXPECT_EQ(player->playerGameLevelPlayTime()->value, 0);
    // The current score is not savable. Creating defaults adds it with 0, but a load does not, so
    // after a successful load the component is missing altogether rather than zero.
    EXPECT_FALSE(player->hasPlayerCurrentScore());

    // Brings the total to three frames, the point at which the level is expected in a first run
    // too.
    h.RunFrames(2);
    EXPECT_TRUE(h.log().Find(White("Данные: playerData сохранены")).empty()) << "a successful load saves nothing";
    EXPECT_TRUE(hasRoot(h, "Level_04"));
}

TEST(CoreStartup, TwoRunsOverOneSqliteFile) {
    const auto file =
        std::filesystem::temp_directory_path() / ("core-startup-" + std::to_string(::getpid()) + ".sqlite");
    // Clears a leftover from an earlier process with the same id; otherwise the first run would
    // find saved data and not start at Level_01.
    std::filesystem::remove(file);
    {
        // The harness and its store are destroyed at the end of this block, so the second run has
        // to get its values from the file and not from memory.
        CoreHarness h(core_test::SourceAssets(), platform::prefs::MakeSqliteStore(file.string()));
        h.LoadScene();
        h.RunFrames(3);
        EXPECT_TRUE(hasRoot(h, "Level_01"));
        // Win the level: the next index is saved one pass after the victory is handled.
        h.contexts()->state()->appStateEntity()->transitionVictory(true);
        h.RunFrames(2);
        // One save is that of the defaults in frame 2, the other follows the victory.
        EXPECT_EQ(h.log().Find(White("Данные: playerData сохранены")).size(), 2u);
    }
    {
        CoreHarness h(core_test::SourceAssets(), platform::prefs::MakeSqliteStore(file.string()));
        h.LoadScene();
        h.RunFrames(3);
        EXPECT_TRUE(h.log().Find(White("Созданны новые данные игрока")).empty());
        // The victory moved the index from 0 to 1, which is Level_02.
        EXPECT_EQ(h.contexts()->game()->currentPlayerDataEntity()->playerCurrentGameLevel()->value, 1);
        EXPECT_TRUE(hasRoot(h, "Level_02"));
    }
    std::filesystem::remove(file);
}

// The text breaks off after the colon, so a value exists but does not parse. That gives an error
// instead of the not-found line, and from there the defaults path is the same as in a first run,
// including the save that overwrites the broken text.
TEST(CoreStartup, CorruptedPlayerDataIsLoggedAndReplacedByDefaults) {
    auto store = platform::prefs::MakeMemoryStore();
    store->SetString("playerData", "{\"Core.PlayerData.PlayerMoneyComponent\":");
    CoreHarness h(core_test::SourceAssets(), std::move(store));
    h.LoadScene();
    h.RunFrames(3);
    auto errors = h.log().FindContaining("cannot be read");
    ASSERT_EQ(errors.size(), 1u) << h.log().Dump();
    EXPECT_EQ(errors[0].frame, 1);
    EXPECT_EQ(errors[0].type, platform::log::LogType::Error);
    EXPECT_EQ(framesOf(h.log().Find(White("Созданны новые данные игрока"))), std::vector<int>{1});
    EXPECT_EQ(PlayerPrefs::GetString("playerData"), kDefaultsJson);
    EXPECT_TRUE(hasRoot(h, "Level_01"));
}

TEST(CoreStartup, CorruptedPreferencesFileStillStartsWithDefaultsAndLeavesTheFileAlone) {
    const auto file =
        std::filesystem::temp_directory_path() / ("core-corrupt-" + std::to_string(::getpid()) + ".sqlite");
    const std::string garbage = "this is not a database\n\x01\x02\x03 at all";
    {
        // The block closes the stream, so the bytes are written out before the store opens the
        // file. Binary mode keeps the newline unchanged for the later comparison.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << garbage;
    }
    {
        CoreHarness h(core_test::SourceAssets(), platform::prefs::MakeSqliteStore(file.string()));
        h.LoadScene();
        h.RunFrames(3);
        EXPECT_EQ(framesOf(h.log().Find(White("Созданны новые данные игрока"))), std::vector<int>{1});
        // The saved text can be read back in this session although the file itself must stay as it
        // was.
        EXPECT_EQ(PlayerPrefs::GetString("playerData"), kDefaultsJson);
        EXPECT_TRUE(hasRoot(h, "Level_01"));
    }
    // Read only after the harness is gone, so that anything written on shutdown would be noticed
    // as well.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, garbage);
    std::filesystem::remove(file);
}

TEST(CoreStartup, FocusAndPauseWithoutSubscribersDoNothing) {
    CoreHarness h;
    h.LoadScene();
    h.RunFrame();
    // The log length stands in for any visible effect: with nobody subscribed, neither call may
    // add a line.
    const auto before = h.log().lines().size();
    h.scene().SendApplicationFocus(false);
    h.scene().SendApplicationPause(true);
    EXPECT_EQ(h.log().lines().size(), before);

    // The letter tells which event fired, so one list checks the values, the order, and that
    // neither event triggers the other.
    std::vector<std::pair<char, bool>> calls;
    Core::GameCore::AppFocus.Subscribe([&](bool v) { calls.push_back({'f', v}); });
    Core::GameCore::AppPause.Subscribe([&](bool v) { calls.push_back({'p', v}); });
    h.scene().SendApplicationFocus(true);
    h.scene().SendApplicationPause(false);
    EXPECT_EQ(calls, (std::vector<std::pair<char, bool>>{{'f', true}, {'p', false}}));
}

}  // namespace
