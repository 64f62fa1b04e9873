// Saving and loading savable components through the storage group.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/data_storage/data_storage_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_event_systems.h"
#include "platform/prefs/player_prefs.h"
#include "tests/core/core_harness.h"

namespace {

using platform::prefs::PlayerPrefs;

// Runs the storage systems alone, without a scene or the harness. A test puts components and a
// trigger flag on entity_, whose data key is "key", runs a pass, then looks at the stored text,
// the components and the log.
class CoreStorage : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
        contexts_ = Contexts::sharedInstance();
        systems_ = std::make_unique<platform::ecs::Systems>();
        systems_->Add<Core::DataStorage::DataStorageGroupSystems>(contexts_);
        // Placed beside the storage group so that the Cleanup call takes the trigger and answer
        // flags off again, as at the end of a real frame.
        systems_->Add<GameCleanupSystems>(contexts_);
        entity_ = contexts_->game()->CreateEntity();
        // The key names the entry in the store. A request on an entity without one is dropped, so
        // the fixture's entity needs it before any trigger is set.
        entity_->AddDataKey("key");
    }
    void TearDown() override {
        // The systems were built on the contexts, so they go first. Dropping the store last means
        // no data reaches the next test.
        systems_.reset();
        Contexts::DestroySharedInstance();
        PlayerPrefs::SetStore(nullptr);
    }
    // One frame's worth of work: Execute handles the requests, Cleanup removes their flags.
    // Answers to a load are gone afterwards, which is why Load does not use this.
    void Pass() {
        systems_->Execute();
        systems_->Cleanup();
    }
    // Loads `text` stored under the key; returns whether the load answered with success.
    bool Load(const std::string& text) {
        PlayerPrefs::SetString("key", text);
        entity_->systemTriggerLoadData(true);
        systems_->Execute();
        // The answer has to be read between Execute and Cleanup, because the flag lasts for one
        // frame only.
        const bool ok = entity_->systemTriggerLoadingDatasuccessful();
        // Unequal flags mean exactly one is set; both set or neither set fails.
        EXPECT_NE(ok, entity_->systemTriggerLoadingDataFailed()) << "exactly one answer";
        systems_->Cleanup();
        return ok;
    }
    // Fills all four savable player values plus two that must not reach the stored text, the
    // current score and the level loop. The savable ones go in with the total score first, so
    // correct output cannot come from the order of adding.
    void FillPlayerData(int level, int count, int money, int total) {
        entity_->ReplacePlayerTotalScore(total);  // added out of order on purpose
        entity_->ReplacePlayerMoney(money);
        entity_->ReplacePlayerGameLevelCount(count);
        entity_->ReplacePlayerCurrentGameLevel(level);
        entity_->ReplacePlayerCurrentScore(99);  // not savable
        entity_->ReplacePlayerGameLevelLoop(1);
    }

    Contexts* contexts_ = nullptr;
    std::unique_ptr<platform::ecs::Systems> systems_;
    GameEntity* entity_ = nullptr;
    core_test::LogRecorder log_;
};

TEST_F(CoreStorage, SaveWritesTheSavableMembersInIndexOrderAndOverwrites) {
    FillPlayerData(3, 5, 0, 0);
    entity_->systemTriggerSaveData(true);
    Pass();
    const std::string expected =
        "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":3,\"Core.PlayerData.PlayerGameLevelCountComponent\":5,"
        "\"Core.PlayerData.PlayerMoneyComponent\":0,\"Core.PlayerData.PlayerTotalScoreComponent\":0}";
    EXPECT_EQ(PlayerPrefs::GetString("key"), expected);
    EXPECT_FALSE(entity_->systemTriggerSaveData()) << "removed in the cleanup pass";

    // Saving unchanged values again must give the same text, not an appended one, and is still
    // logged, hence two lines.
    entity_->systemTriggerSaveData(true);
    Pass();
    EXPECT_EQ(PlayerPrefs::GetString("key"), expected);
    EXPECT_EQ(log_.Find(core_test::White("Данные: key сохранены")).size(), 2u);

    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    // StoreItemSold is added last but expected first in the text, which again shows that the index
    // decides the order.
    entity_->ReplacePlayerMoney(-2147483647 - 1);
    entity_->ReplaceStoreItemSold(true);
    entity_->systemTriggerSaveData(true);
    Pass();
    EXPECT_EQ(
        PlayerPrefs::GetString("key"),
        "{\"Core.GameStore.StoreItemSoldComponent\":true,\"Core.PlayerData.PlayerCurrentGameLevelComponent\":3,"
        "\"Core.PlayerData.PlayerGameLevelCountComponent\":5,\"Core.PlayerData.PlayerMoneyComponent\":-2147483648,"
        "\"Core.PlayerData.PlayerTotalScoreComponent\":0}");
}

TEST_F(CoreStorage, ASaveTheStoreCannotMakeDurableIsAnErrorNotTheSavedLine) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "storage-not-a-database.sqlite";
    // The temporary stream closes at the end of this statement, so the 4096 bytes are in the file
    // before the store opens it.
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    PlayerPrefs::SetStore(platform::prefs::MakeSqliteStore(file.string()));
    // Drops anything logged while the store was being replaced, leaving only the lines of the save
    // under test.
    log_.Clear();
    FillPlayerData(3, 5, 0, 0);
    entity_->systemTriggerSaveData(true);
    Pass();
    EXPECT_TRUE(log_.FindContaining("сохранены").empty()) << log_.Dump();
    auto errors = log_.FindContaining("SaveDataSystem: key is kept for this session only and not saved: ");
    ASSERT_EQ(errors.size(), 1u) << log_.Dump();
    EXPECT_EQ(errors[0].type, platform::log::LogType::Error);
    EXPECT_NE(errors[0].text.find(file.string()), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find("not a readable database"), std::string::npos) << errors[0].text;
    // A search limited to position 0 is a starts-with test: the result is 0 only if the text
    // begins with this prefix.
    EXPECT_EQ(PlayerPrefs::GetString("key").rfind("{\"Core.PlayerData.", 0), 0u) << "kept for the session";
    std::filesystem::remove(file);
}

// The keyless entity asks for both a save and a load, and gets neither an answer nor a log line.
// The entity with a key has nothing savable on it, so its save stores an empty object.
TEST_F(CoreStorage, RequestsWithoutAKeyAreDroppedAndNothingSavableStoresAnEmptyObject) {
    GameEntity* keyless = contexts_->game()->CreateEntity();
    keyless->ReplacePlayerMoney(4);
    keyless->systemTriggerSaveData(true);
    keyless->systemTriggerLoadData(true);
    entity_->systemTriggerSaveData(true);
    // Execute and Cleanup are called separately so that an answer flag, if one were set, would
    // still be there to see.
    systems_->Execute();
    EXPECT_FALSE(keyless->systemTriggerLoadingDataFailed());
    EXPECT_FALSE(keyless->systemTriggerLoadingDatasuccessful());
    systems_->Cleanup();
    EXPECT_EQ(PlayerPrefs::GetString("key"), "{}");
    EXPECT_EQ(log_.lines().size(), 1u) << log_.Dump();
}

TEST_F(CoreStorage, NothingStoredAnswersFailureWithTheNotFoundLine) {
    EXPECT_FALSE(Load(""));
    EXPECT_EQ(log_.Find(core_test::White("LoadDataSystem файл с данными не найден")).size(), 1u);
    EXPECT_FALSE(entity_->hasPlayerMoney());
    // Load has already run the cleanup by now, so the failure flag it read is gone.
    EXPECT_FALSE(entity_->systemTriggerLoadingDataFailed()) << "one frame only";
}

// A load merges. Money is added where there was none, the selected flag goes from false to true,
// and the total score of 77 stays because the text does not name it. An unknown name costs one log
// line but the load still succeeds.
TEST_F(CoreStorage, LoadReplacesTheNamedComponentsAndLeavesTheOthers) {
    entity_->ReplacePlayerTotalScore(77);
    entity_->ReplaceStoreItemSelected(false);
    ASSERT_TRUE(
        Load("{\"Core.PlayerData.PlayerMoneyComponent\":12,\"Core.GameStore.StoreItemSelectedComponent\":true,"
             "\"Some.Other.ThingComponent\":1}"));
    EXPECT_EQ(entity_->playerMoney()->value, 12);
    EXPECT_TRUE(entity_->storeItemSelected()->value);
    EXPECT_EQ(entity_->playerTotalScore()->value, 77);
    EXPECT_FALSE(entity_->hasPlayerCurrentGameLevel());
    EXPECT_EQ(log_.FindContaining("Some.Other.ThingComponent names no savable component, skipped").size(), 1u);
}

// A bad member is skipped by itself: the load still answers success, and the valid total score
// that follows it is applied.
TEST_F(CoreStorage, MembersThatCannotBeAppliedAreSkippedWithAWarning) {
    struct Case {
        const char* member;
        const char* problem;
    };
    // 2147483648 and -2147483649 lie one step outside the 32-bit range. 18446744073709551615 is
    // the largest unsigned 64-bit value and would turn into -1 if merely narrowed. 1e400 is beyond
    // what a double can hold, so it has its own message, even for a member that expects true or
    // false. A fraction is refused, not rounded.
    const Case cases[] = {
        {"\"Core.PlayerData.PlayerMoneyComponent\":true", "expected an integer, got boolean"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":1.5", "expected an integer, got a fraction"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":\"3\"", "expected an integer, got string"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":null", "expected an integer, got null"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":[1]", "expected an integer, got array"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":2147483648", "outside the 32-bit range"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":-2147483649", "outside the 32-bit range"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":18446744073709551615", "outside the 32-bit range"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":1e400", "the number 1e400 is out of range"},
        {"\"Core.PlayerData.PlayerMoneyComponent\":-1E+999", "the number -1E+999 is out of range"},
        {"\"Core.GameStore.StoreItemSoldComponent\":1e400", "the number 1e400 is out of range"},
        {"\"Core.GameStore.StoreItemSoldComponent\":1", "expected true or false, got number"},
        {"\"Core.PlayerData.PlayerCurrentScoreComponent\":1", "names no savable component"},
        {"\"Core.Common.GameStartedComponent\":true", "names no savable component"},
        {"\"\":1", "names no savable component"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        log_.Clear();
        // Set again for each case, so that a value of 5 after the load proves that this case left
        // the money alone.
        entity_->ReplacePlayerMoney(5);
        EXPECT_TRUE(Load(std::string("{") + c.member + ",\"Core.PlayerData.PlayerTotalScoreComponent\":8}"));
        EXPECT_EQ(entity_->playerMoney()->value, 5);
        EXPECT_EQ(entity_->playerTotalScore()->value, 8);
        EXPECT_FALSE(entity_->hasStoreItemSold());
        // The started flag and the current score are real components that are not savable; stored
        // text must not be able to set them.
        EXPECT_FALSE(entity_->isGameStarted());
        EXPECT_FALSE(entity_->hasPlayerCurrentScore());
        auto warnings = log_.FindContaining(c.problem);
        ASSERT_EQ(warnings.size(), 1u) << log_.Dump();
        EXPECT_EQ(warnings[0].type, platform::log::LogType::Warning);
    }
}

TEST_F(CoreStorage, TheLimitsOfThe32BitRangeLoad) {
    ASSERT_TRUE(
        Load("{\"Core.PlayerData.PlayerMoneyComponent\":2147483647,"
             "\"Core.PlayerData.PlayerTotalScoreComponent\":-2147483648,"
             "\"Core.PlayerData.PlayerMoneyComponent\":2147483646}"));
    EXPECT_EQ(entity_->playerMoney()->value, 2147483646) << "a repeated member: the last one counts";
    EXPECT_EQ(entity_->playerTotalScore()->value, -2147483647 - 1);
    // In the first text the repeated member replaced 2147483647 with 2147483646, so the upper
    // limit needs a load of its own.
    ASSERT_TRUE(Load("{\"Core.PlayerData.PlayerMoneyComponent\":2147483647}"));
    EXPECT_EQ(entity_->playerMoney()->value, 2147483647);
    EXPECT_TRUE(log_.FindContaining("skipped").empty()) << log_.Dump();
}

// Unlike a single bad member, text that is not one complete object is rejected as a whole. The
// first case names money 9 before it breaks off, yet the 5 stays, so nothing may be applied until
// the whole text has been read.
TEST_F(CoreStorage, TextOfTheWrongFormChangesNothingAndAnswersFailure) {
    entity_->ReplacePlayerMoney(5);
    for (const char* text : {"{\"Core.PlayerData.PlayerMoneyComponent\":9", "[]", "9", "true", "\"{}\"", "{}}", " "}) {
        SCOPED_TRACE(text);
        log_.Clear();
        EXPECT_FALSE(Load(text));
        EXPECT_EQ(entity_->playerMoney()->value, 5);
        auto errors = log_.FindContaining("LoadDataSystem: the data under key cannot be read");
        ASSERT_EQ(errors.size(), 1u) << log_.Dump();
        EXPECT_EQ(errors[0].type, platform::log::LogType::Error);
    }
}

// The stored result is 31 and not 1, so the load has to run before the save within a pass. Junk
// disappears because the save writes the text anew from the components on the entity.
TEST_F(CoreStorage, ALoadAndASaveInOnePassWriteBackTheLoadedValues) {
    PlayerPrefs::SetString("key", "{\"Core.PlayerData.PlayerMoneyComponent\":31,\"Junk\":0}");
    entity_->ReplacePlayerMoney(1);
    entity_->systemTriggerSaveData(true);
    entity_->systemTriggerLoadData(true);
    Pass();
    EXPECT_EQ(PlayerPrefs::GetString("key"), "{\"Core.PlayerData.PlayerMoneyComponent\":31}");
}

// The stored 6 equals the value already there, yet the listener must hear of it: a load counts as
// a change even when the number stays the same.
TEST_F(CoreStorage, LoadedComponentsCountAsFreshAdditions) {
    struct Spy : IPlayerMoneyListener {
        std::vector<int> values;
        void OnPlayerMoney(GameEntity*, int value) override { values.push_back(value); }
    } spy;
    entity_->ReplacePlayerMoney(6);
    entity_->AddPlayerMoneyListener(&spy);
    // The event systems are kept in a list of their own, so the test decides when listeners are
    // called.
    platform::ecs::Systems events;
    events.Add<GameEventSystems>(contexts_);
    events.Execute();
    // Forgets what the first event pass reported, so that the single 6 expected below can come
    // only from the load.
    spy.values.clear();
    ASSERT_TRUE(Load("{\"Core.PlayerData.PlayerMoneyComponent\":6}"));
    events.Execute();
    EXPECT_EQ(spy.values, std::vector<int>{6});
}

}  // namespace
