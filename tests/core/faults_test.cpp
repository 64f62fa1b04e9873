// Failures the application core lives with: broken authored data, lost scene references
// and stored player data of the wrong form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/application_start/game_core.h"
#include "core/player_data/player_data_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_matcher.h"
#include "entity/level/level_matcher.h"
#include "platform/prefs/player_prefs.h"
#include "tests/core/core_harness.h"

namespace {

using core_test::AssetsCopy;
using core_test::CoreHarness;
using core_test::White;
using core_test::Yellow;
using platform::log::LogType;

// Comparing the result with a list checks the number of lines and their frames in one step.
std::vector<int> framesOf(const std::vector<core_test::LogLine>& lines) {
    std::vector<int> frames;
    for (const auto& l : lines) frames.push_back(l.frame);
    return frames;
}

// Looks at root objects alone and needs the whole name to match, so a child of a level is not
// found.
bool hasRoot(CoreHarness& h, const std::string& name) {
    for (const auto& n : h.RootNames())
        if (n == name) return true;
    return false;
}

// Entry 0 has no template and entry 1 is usable, so moving the player's index from 0 to 1 is
// enough to turn a failing load into a working one.
const char* kLevelsWithEmptyFirstEntry = R"({
  "type": "GameLevelsConfig",
  "fields": {"gameLevels": [
    {"levelSchema": null, "reusable": false},
    {"levelSchema": "levels/level_02.json", "reusable": true}
  ]}
})";

// With no stored data the player starts at index 0, which is the broken entry. The test follows
// the failed load over two frames, then repairs the index and checks that the waiting request is
// served.
TEST(CoreFaults, EmptyTemplateThrowsSkipsTheFramesCleanupAndTheProgramKeepsRunning) {
    AssetsCopy assets;
    assets.Write("Resources/Configs/GameLevelsConfig.json", kLevelsWithEmptyFirstEntry);
    CoreHarness h(assets.root());
    h.LoadScene();
    // Stops after the start-up unload of frame 2, so the load itself falls into the next pass.
    h.RunFrames(2);
    auto* appState = h.contexts()->state()->appStateEntity();
    ASSERT_NE(appState, nullptr) << h.log().Dump();
    // The cleanup pass normally drops this flag in the same frame, so finding it still set later
    // shows that the pass was cut short.
    appState->transitionStore(true);  // a one-frame signal raised before frame 3
    h.RunFrame();                     // frame 3: the instantiation throws
    auto thrown = h.log().Find("GameLevel does not contain reference to LevelSchema!");
    ASSERT_EQ(framesOf(thrown), std::vector<int>{3}) << h.log().Dump();
    EXPECT_EQ(thrown[0].type, LogType::Exception);
    EXPECT_TRUE(appState->transitionStore()) << "the cleanup pass of frame 3 did not run";
    // The entity that asks for the load outlives the exception. Were it destroyed before the load
    // succeeded, no later pass would try again.
    EXPECT_EQ(h.contexts()->level()->GetGroup(LevelMatcher::CleanUpGameLevelCompleted())->count(), 1)
        << "kept for the next try";

    h.RunFrame();  // tried again, fails again
    // Find searches the whole log, so frame 3 is listed again beside the new frame 4.
    EXPECT_EQ(framesOf(h.log().Find("GameLevel does not contain reference to LevelSchema!")), (std::vector<int>{3, 4}));

    // Once the index names a usable entry the next pass loads it and cleans up again.
    h.contexts()->game()->currentPlayerDataEntity()->ReplacePlayerCurrentGameLevel(1);
    // Frame 5: index 1 leads to level_02.json. The pass now reaches its end, so the flag held
    // since frame 3 is dropped and the request entity is removed.
    h.RunFrame();
    EXPECT_TRUE(hasRoot(h, "Level_02"));
    EXPECT_FALSE(appState->transitionStore());
    EXPECT_EQ(h.contexts()->level()->count(), 0);
}

// The catalog leaves out the ColorConfig entry, so the lookup fails while the scene is being
// loaded, at frame 0. The GameCore object stays in the scene without a system tree, and its later
// passes must cope with that.
TEST(CoreFaults, AFailedCreationStepLeavesNoSystemTreeAndThePassesDoNothing) {
    AssetsCopy assets;
    assets.Remove("Resources/Configs/ColorConfig.json");
    assets.Write("Resources/GameConfigsCatalog.json", R"({"type": "GameConfigsCatalog", "fields": {
        "selected": true, "gameLevelsConfig": "Resources/Configs/GameLevelsConfig.json"}})");
    CoreHarness h(assets.root());
    h.LoadScene();
    auto errors = h.log().Find("Requested config with type   ColorConfig   does not exists in any configs catalogs!");
    ASSERT_EQ(errors.size(), 1u) << h.log().Dump();
    EXPECT_EQ(errors[0].frame, 0);
    auto* core = h.scene().FindObjectOfType<Core::GameCore>();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->gameCoreSystems(), nullptr);
    // The count is taken after the load error, so one further line from the four idle frames would
    // fail the comparison.
    const auto logged = h.log().lines().size();
    h.RunFrames(4);
    EXPECT_EQ(h.log().lines().size(), logged) << h.log().Dump();
}

// The colorConfig field points to a file that holds a GameConfig. The message has to carry the
// catalog file, the field, the wanted type and the type found, so that whoever edits the data can
// locate the mistake.
TEST(CoreFaults, BrokenCatalogFileNamesTheFileAndField) {
    AssetsCopy assets;
    assets.Write("Resources/GameConfigsCatalog.json", R"({"type": "GameConfigsCatalog", "fields": {
        "selected": true, "colorConfig": "Resources/Configs/GameConfig.json",
        "gameLevelsConfig": "Resources/Configs/GameLevelsConfig.json"}})");
    CoreHarness h(assets.root());
    h.LoadScene();
    auto lines = h.log().FindContaining("GameConfigsCatalog.json");
    ASSERT_FALSE(lines.empty()) << h.log().Dump();
    EXPECT_NE(lines[0].text.find("colorConfig"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("expected a ColorConfig, got GameConfig"), std::string::npos) << lines[0].text;
}

// The scene is cut down to the GameCore object. Start-up, restart and level completion each reach
// for something UIHelper would supply, and each must log an error and carry on.
TEST(CoreFaults, WithoutUIHelperTheLostReferencesAreLoggedAndNothingBreaks) {
    AssetsCopy assets;
    assets.Write("scenes/start.json", R"({"objects": [{"name": "GameCore", "components": [{"type": "GameCore"}]}]})");
    CoreHarness h(assets.root());
    h.LoadScene();
    h.RunFrames(3);
    EXPECT_TRUE(hasRoot(h, "Level_01"));
    auto missingImage = h.log().FindContaining("no UIHelper in the scene, _tImage");
    // Frame 2 is the start-up unload, which reaches for the touch image; the level itself loads in
    // frame 3.
    ASSERT_EQ(framesOf(missingImage), std::vector<int>{2});
    EXPECT_EQ(missingImage[0].type, LogType::Error);

    auto* appState = h.contexts()->state()->appStateEntity();
    ASSERT_NE(appState, nullptr) << h.log().Dump();
    appState->transitionRestartLevel(true);
    h.RunFrame();
    EXPECT_EQ(framesOf(h.log().FindContaining("no UIHelper in the scene, _ScreenLoading")), std::vector<int>{4});
    // Completion unloads in frame 5 and loads in frame 6. No victory was raised, so the index is
    // still 0 and Level_01 comes back.
    appState->transitionCompleteLevelAndGetReward(true);
    h.RunFrames(2);
    EXPECT_TRUE(hasRoot(h, "Level_01"));
    // Error lines are expected here; an exception would mean that a pass was cut short.
    for (const auto& l : h.log().lines()) EXPECT_NE(l.type, LogType::Exception) << l.text;
}

// Neither entry has a reusable field, which counts as not reusable. The rule then falls back to
// drawing from the whole list and logs that it did.
TEST(CoreFaults, ALevelListWithoutReusableEntriesReusesEveryEntry) {
    AssetsCopy assets;
    assets.Write("Resources/Configs/GameLevelsConfig.json", R"({"type": "GameLevelsConfig", "fields": {"gameLevels": [
        {"levelSchema": "levels/level_01.json"}, {"levelSchema": "levels/level_03.json"}]}})");
    // The store is filled before it is moved into the harness, which owns it from then on.
    auto store = platform::prefs::MakeMemoryStore();
    // The list has indexes 0 and 1, so 9 lies past its end and forces a draw. Either level may
    // come out, hence the either-or check at the end.
    store->SetString("playerData", R"({"Core.PlayerData.PlayerCurrentGameLevelComponent":9})");
    CoreHarness h(assets.root(), std::move(store));
    h.LoadScene();
    h.RunFrames(3);
    EXPECT_EQ(h.log().FindContaining("no level is marked reusable").size(), 1u) << h.log().Dump();
    EXPECT_TRUE(hasRoot(h, "Level_01") || hasRoot(h, "Level_03"));
}

// The exception comes in the first frame, not while the scene is loaded. The test reads the first
// matching line and leaves open whether later frames repeat it.
TEST(CoreFaults, AnEmptyLevelListFailsWithAClearMessage) {
    AssetsCopy assets;
    assets.Write("Resources/Configs/GameLevelsConfig.json",
                 R"({"type": "GameLevelsConfig", "fields": {"gameLevels": []}})");
    CoreHarness h(assets.root());
    h.LoadScene();
    h.RunFrames(3);
    auto lines = h.log().FindContaining("the level list is empty");
    ASSERT_FALSE(lines.empty()) << h.log().Dump();
    EXPECT_EQ(lines[0].frame, 1);
    EXPECT_EQ(lines[0].type, LogType::Exception);
}

// The stored object has two of the four saved members. Those two must survive, and each missing
// one starts at 0 with its own warning.
TEST(CoreFaults, StoredDataThatLacksAMemberStartsItAtZeroWithAWarning) {
    auto store = platform::prefs::MakeMemoryStore();
    store->SetString(
        "playerData",
        R"({"Core.PlayerData.PlayerCurrentGameLevelComponent":2,"Core.PlayerData.PlayerMoneyComponent":5})");
    CoreHarness h(core_test::SourceAssets(), std::move(store));
    h.LoadScene();
    h.RunFrames(3);
    GameEntity* player = h.contexts()->game()->currentPlayerDataEntity();
    EXPECT_EQ(player->playerCurrentGameLevel()->value, 2);
    EXPECT_EQ(player->playerMoney()->value, 5);
    EXPECT_EQ(player->playerGameLevelCount()->value, 0);
    EXPECT_EQ(player->playerTotalScore()->value, 0);
    auto warnings = h.log().FindContaining("PlayerDataLoadCompleteSystem: playerData has no");
    // One warning for the level count and one for the total score.
    ASSERT_EQ(warnings.size(), 2u) << h.log().Dump();
    EXPECT_EQ(warnings[0].type, LogType::Warning);
    // The stored index counts from 0 while level names count from 1, so 2 is Level_03.
    EXPECT_TRUE(hasRoot(h, "Level_03"));
}

TEST(CoreFaults, StoredTextOfTheWrongFormIsReplacedByDefaults) {
    // Covers text that is not JSON, valid JSON that is not an object, an object cut off in the
    // middle, and bytes that are not valid UTF-8. Each takes the same path to default data.
    for (const char* text : {"not json", "[1,2,3]", "42", "\"playerData\"", "null", "{\"a\":", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        auto store = platform::prefs::MakeMemoryStore();
        store->SetString("playerData", text);
        CoreHarness h(core_test::SourceAssets(), std::move(store));
        h.LoadScene();
        h.RunFrames(3);
        EXPECT_EQ(framesOf(h.log().Find(White("Созданны новые данные игрока"))), std::vector<int>{1});
        EXPECT_EQ(h.log().FindContaining("LoadDataSystem: the data under playerData cannot be read").size(), 1u);
        EXPECT_TRUE(hasRoot(h, "Level_01"));
        // rfind with position 0 tests for a prefix. By frame 3 the unreadable text has been
        // overwritten by the saved defaults.
        EXPECT_EQ(platform::prefs::PlayerPrefs::GetString("playerData").rfind("{\"Core.PlayerData.", 0), 0u);
    }
}

// Gives the members in the order and spacing in which the game saves them, because the tests
// compare the stored text as a whole string.
std::string PlayerDataText(long long level, int count, int money, int total) {
    return "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" + std::to_string(level) +
           ",\"Core.PlayerData.PlayerGameLevelCountComponent\":" + std::to_string(count) +
           ",\"Core.PlayerData.PlayerMoneyComponent\":" + std::to_string(money) +
           ",\"Core.PlayerData.PlayerTotalScoreComponent\":" + std::to_string(total) + "}";
}

// Covers -1, a middle value and the lowest int. Only the level index is put right; count, money
// and total score keep their stored values.
TEST(CoreFaults, AStoredLevelIndexBelowZeroIsReportedOnceAndLevelZeroIsPlayed) {
    for (long long level : {-1LL, -5LL, -2147483648LL}) {
        SCOPED_TRACE(level);
        const std::string stored = PlayerDataText(level, 3, 7, 2);
        auto store = platform::prefs::MakeMemoryStore();
        store->SetString("playerData", stored);
        CoreHarness h(core_test::SourceAssets(), std::move(store));
        h.LoadScene();
        // Six frames go well past the load in frame 3, so a report repeated in later passes would
        // show up in the count.
        h.RunFrames(6);
        auto reports = h.log().FindContaining("holds the level index " + std::to_string(level));
        ASSERT_EQ(reports.size(), 1u) << h.log().Dump();
        EXPECT_EQ(reports[0].type, LogType::Error);
        EXPECT_EQ(reports[0].frame, 1);
        // The load rule throws this text for a negative index, so its absence shows that the index
        // was corrected before the rule was asked.
        EXPECT_TRUE(h.log().FindContaining("out of bounds").empty()) << h.log().Dump();
        EXPECT_TRUE(hasRoot(h, "Level_01"));
        GameEntity* player = h.contexts()->game()->currentPlayerDataEntity();
        EXPECT_EQ(player->playerCurrentGameLevel()->value, 0);
        EXPECT_EQ(player->playerGameLevelCount()->value, 3);
        EXPECT_EQ(player->playerMoney()->value, 7);
        EXPECT_EQ(player->playerTotalScore()->value, 2);
        // The correction lives in the player entity alone. The store keeps the negative index
        // until something requests a save.
        EXPECT_EQ(platform::prefs::PlayerPrefs::GetString("playerData"), stored) << "nothing is written back yet";
    }
}

// Checks the index step by itself and then through a real victory. Adding 1 to 2147483647 would
// overflow an int, so the step goes to 0 instead, as it does from a negative index.
TEST(CoreFaults, AVictoryAtTheLargestLevelIndexStartsOverAtTheFirstLevel) {
    using Core::PlayerData::NextGameLevelIndex;
    EXPECT_EQ(NextGameLevelIndex(0), 1);
    EXPECT_EQ(NextGameLevelIndex(2147483646), 2147483647);
    EXPECT_EQ(NextGameLevelIndex(2147483647), 0);
    EXPECT_EQ(NextGameLevelIndex(-4), 0);

    auto store = platform::prefs::MakeMemoryStore();
    // An index this large is past the authored list, so start-up serves it with a drawn reusable
    // level.
    store->SetString("playerData", PlayerDataText(2147483647, 0, 0, 0));
    CoreHarness h(core_test::SourceAssets(), std::move(store));
    h.LoadScene();
    h.RunFrames(3);
    h.contexts()->state()->appStateEntity()->transitionVictory(true);
    // The first of these frames changes the index and the second writes it to the store.
    h.RunFrames(2);
    EXPECT_EQ(h.contexts()->game()->currentPlayerDataEntity()->playerCurrentGameLevel()->value, 0);
    EXPECT_EQ(platform::prefs::PlayerPrefs::GetString("playerData"), PlayerDataText(0, 0, 0, 0));
    // The largest index is valid, so the report for indexes below zero must not appear.
    EXPECT_TRUE(h.log().FindContaining("holds the level index").empty()) << h.log().Dump();
}

}  // namespace
