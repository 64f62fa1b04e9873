// Generated lookups, records and matchers: index order, names, full type names, shared flag
// records and savable components.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "entity/contexts.h"
#include "entity/game/game_matcher.h"
#include "entity/savable_data.h"
#include "entity/state/state_matcher.h"

namespace {

// One expected entry of a lookup table. Tests list a few of them instead of repeating the whole
// table.
struct NameAt {
    int index;
    const char* name;
};

// The ASSERT stops an index outside the table from being read. It leaves only this helper, so the
// calling test goes on with its other checks.
void ExpectNames(const std::vector<std::string>& names, std::initializer_list<NameAt> expected) {
    for (const NameAt& e : expected) {
        ASSERT_LT(e.index, static_cast<int>(names.size()));
        EXPECT_EQ(names[e.index], e.name) << "index " << e.index;
    }
}

// The sort key is the full type name, not the short one. Listener types have no namespace, so
// AdsActiveStateListener sorts before everything in Core and takes index 0, while
// PlayerCurrentGameLevelListener sorts after it and takes 58. For the same reason
// StoreCatalogPrice at 30, from Core.GameStore, comes before PlayerMoney at 53, from
// Core.PlayerData.
TEST(LookupTest, GameIndicesFollowTheFullTypeNames) {
    // Adding or removing a component shifts the indices after it, so this total and the entries
    // below have to be updated together.
    EXPECT_EQ(GameComponentsLookup::TotalComponents, 81);
    ExpectNames(GameComponentsLookup::componentNames, {{0, "AdsActiveStateListener"},
                                                       {1, "AdsRewardResultListener"},
                                                       {2, "ColliderListener"},
                                                       {3, "AdsActiveState"},
                                                       {14, "HashCode"},
                                                       {22, "DataKey"},
                                                       {23, "LoadData"},
                                                       {29, "GameLevelsLoadRule"},
                                                       {30, "StoreCatalogPrice"},
                                                       {53, "PlayerMoney"},
                                                       {57, "PlayerTotalScore"},
                                                       {58, "PlayerCurrentGameLevelListener"},
                                                       {80, "StoreUnlockItemListener"}});
    EXPECT_EQ(GameComponentsLookup::PlayerMoney, 53);
    EXPECT_EQ(GameComponentsLookup::componentTypes[53], "Core.PlayerData.PlayerMoneyComponent");
    // A class without the Component suffix keeps its name as it is, so the short name here is just
    // the part after the last dot.
    EXPECT_EQ(GameComponentsLookup::componentTypes[23], "Core.DataStorage.LoadData");
    EXPECT_EQ(GameComponentsLookup::componentTypes[30], "Core.GameStore.StoreCatalogPrice");
    EXPECT_EQ(GameComponentsLookup::componentTypes[0], "AdsActiveStateListenerComponent");
}

// The last entry also shows the namespace at work: the Firebase listener type has none, so it
// sorts after all the Core types despite its early letter.
TEST(LookupTest, CaseIsIgnoredWhenOrdering) {
    // "Appl" before "AppM": a case-sensitive order would put the capital M first.
    ExpectNames(AnalyticComponentsLookup::componentNames, {{0, "ApplicationFocusEngineEvent"},
                                                           {1, "ApplicationPauseEngineEvent"},
                                                           {2, "AppMetricaGameLevelFinishEvent"},
                                                           {24, "KestroService"},
                                                           {25, "FirebaseServiceInitializedListener"}});
}

TEST(LookupTest, OtherContextsSpotChecks) {
    // The tables are held by reference, so each case looks at the generated table itself and not
    // at a copy.
    struct Case {
        const char* context;
        const std::vector<std::string>& names;
        int total;
        std::initializer_list<NameAt> entries;
    };
    const Case cases[] = {
        {"State",
         StateComponentsLookup::componentNames,
         StateComponentsLookup::TotalComponents,
         {{0, "AnyCompleteLevelAndGetRewardListener"},
          {6, "AnyVictoryListener"},
          {7, "AppState"},
          {9, "Defeat"},
          {14, "Victory"}}},
        {"Level",
         LevelComponentsLookup::componentNames,
         LevelComponentsLookup::TotalComponents,
         {{0, "CleanUpGameLevelCompleted"}, {1, "LoadNextGameLevel"}}},
        {"Input",
         InputComponentsLookup::componentNames,
         InputComponentsLookup::TotalComponents,
         {{0, "ButtonCompleteGame"},
          {9, "ButtonStartGame"},
          {10, "TouchData"},
          {15, "TouchSwipeDirection"},
          {16, "TouchUpPosition"},
          {17, "TouchSwipeDirectionListener"}}},
        {"Ui",
         UiComponentsLookup::componentNames,
         UiComponentsLookup::TotalComponents,
         {{0, "HashCode"}, {1, "RectTransform"}, {2, "UiRootSchema"}}},
        {"Audio",
         AudioComponentsLookup::componentNames,
         AudioComponentsLookup::TotalComponents,
         {{0, "AmbientChannel"},
          {4, "FadeVolume"},
          {13, "RequestPlaySound"},
          {17, "RequestStopPlaySound"},
          {22, "Volume"}}},
        {"Advertisement",
         AdvertisementComponentsLookup::componentNames,
         AdvertisementComponentsLookup::TotalComponents,
         {{0, "AdvertisementServiceInitializedListener"},
          {1, "AdvertisementStateListener"},
          {3, "AdvertisementState"},
          {12, "Service"},
          {13, "ShowAdvertisement"}}},
    };
    // The literal totals stand in the same order as the cases and are matched by position, so a
    // new case needs its total at the same place. Without them the test would only compare
    // generated numbers with each other.
    const int totals[] = {15, 2, 18, 3, 23, 14};
    int i = 0;
    for (const Case& c : cases) {
        // The checks are the same lines for every context, so the trace tells which one failed.
        SCOPED_TRACE(c.context);
        EXPECT_EQ(c.total, totals[i++]);
        EXPECT_EQ(static_cast<int>(c.names.size()), c.total);
        ExpectNames(c.names, c.entries);
    }
    EXPECT_EQ(InputComponentsLookup::componentTypes[17], "TouchSwipeDirectionListenerComponent");
    EXPECT_EQ(UiComponentsLookup::componentTypes[2], "Core.Common.UiRootSchemaComponent");
    EXPECT_EQ(AdvertisementComponentsLookup::componentTypes[12], "Core.Advertisement.ServiceComponent");
}

// For every context: names are sorted by full type name ignoring case, each name is its type's
// class name without namespace and "Component", and a record made for an index reports the
// type listed for it.
template <class TContext>
void CheckContextRecords(TContext* context) {
    SCOPED_TRACE(context->ToString());
    const auto& info = context->contextInfo();
    // One entity takes a record of every component of the context, so each index is created and
    // added once.
    auto* entity = context->CreateEntity();
    for (int i = 0; i < context->totalComponents(); ++i) {
        const std::string& type = info.componentTypes[i];
        // Takes the part after the last dot: Core.PlayerData.PlayerMoneyComponent gives
        // PlayerMoneyComponent. A listener type without a dot is used from its start.
        std::string cls = type.substr(type.rfind('.') == std::string::npos ? 0 : type.rfind('.') + 1);
        // The suffix is 9 characters long, so PlayerMoneyComponent with 20 is cut to the 11 of
        // PlayerMoney. The size test keeps a class called just Component from ending up with an
        // empty name.
        if (cls.size() > 9 && cls.ends_with("Component")) cls.resize(cls.size() - 9);
        EXPECT_EQ(info.componentNames[i], cls);
        if (i > 0) {
            std::string a = info.componentTypes[i - 1], b = type;
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, which a plain char can hold.
            for (auto& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (auto& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Strictly less, so two types whose names differ only in case would fail as well as a
            // wrong order.
            EXPECT_LT(a, b) << "index " << i;
        }
        platform::ecs::IComponent* record = entity->CreateComponentAt(i);
        EXPECT_EQ(record->fullTypeName(), type);
        // Hands the record to the entity, so the test has nothing to free.
        entity->AddComponent(i, record);
    }
    // The total is the first index past the valid range, so this checks the exact boundary.
    EXPECT_THROW(entity->CreateComponentAt(context->totalComponents()), platform::ecs::EntityError);
}

TEST(LookupTest, EveryContextListsItsRecordsInOrder) {
    Contexts contexts;
    CheckContextRecords(contexts.advertisement());
    CheckContextRecords(contexts.analytic());
    CheckContextRecords(contexts.audio());
    CheckContextRecords(contexts.game());
    CheckContextRecords(contexts.input());
    CheckContextRecords(contexts.level());
    CheckContextRecords(contexts.state());
    CheckContextRecords(contexts.ui());
}

TEST(RecordTest, FullTypeNames) {
    Core::PlayerData::PlayerMoneyComponent money;
    // Compares the characters. A plain EXPECT_EQ on two C strings would compare their addresses,
    // which is why the check further down wraps one side in std::string.
    EXPECT_STREQ(money.fullTypeName(), "Core.PlayerData.PlayerMoneyComponent");
    // The name must also be usable as a constant expression, so a wrong one already fails when the
    // test is compiled.
    static_assert(std::string_view(Core::PlayerData::PlayerMoneyComponent::kFullTypeName) ==
                  "Core.PlayerData.PlayerMoneyComponent");
    EXPECT_STREQ(Core::DataStorage::LoadData().fullTypeName(), "Core.DataStorage.LoadData");
    EXPECT_STREQ(PlayerMoneyListenerComponent().fullTypeName(), "PlayerMoneyListenerComponent");
    EXPECT_STREQ(AnyDefeatListenerComponent().fullTypeName(), "AnyDefeatListenerComponent");
    // Fresh records are zero, false or empty.
    EXPECT_EQ(money.value, 0);
    EXPECT_TRUE(Core::DataStorage::DataKeyComponent().value.empty());
    EXPECT_EQ(Core::Common::ColliderComponent().value, nullptr);
    EXPECT_EQ(Core::Common::PositionComponent().value, glm::vec3(0.0f));
    Core::Audio::FadeVolumeComponent fade;
    EXPECT_EQ(fade.step, 0.0f);
    EXPECT_EQ(fade.value, 0.0f);
    EXPECT_EQ(Core::Analytics::GameLevelStartComponent().fullTypeName(),
              std::string("Core.Analytics.GameLevelStartComponent"));
    // The record held by value starts without a map, so code that reads it has to expect null.
    EXPECT_EQ(Core::Analytics::KestroGameLevelStartEventComponent().value.Parameters, nullptr);
}

// A flag carries no data, so one record can serve all entities. Code must never store anything per
// entity in such a record.
TEST(RecordTest, FlagsShareOneRecordPerClass) {
    Contexts contexts;
    const auto& shared = contexts.game()->contextInfo().sharedInstances;
    int flags = 0;
    // The table has a slot for each component index, and the slot is null for components that
    // carry data. The count therefore changes whenever a flag is added to or removed from the Game
    // context.
    for (auto* record : shared) flags += record != nullptr ? 1 : 0;
    EXPECT_EQ(flags, 23);
    EXPECT_EQ(shared[GameComponentsLookup::GameStarted], &GameEntity::gameStartedComponent);
    EXPECT_EQ(shared[GameComponentsLookup::PlayerMoney], nullptr);

    GameEntity* a = contexts.game()->CreateEntity();
    GameEntity* b = contexts.game()->CreateEntity();
    a->isGameStarted(true);
    b->isGameStarted(true);
    // Compares addresses: both entities hold the very same object, not two equal ones.
    EXPECT_EQ(a->GetComponent(GameComponentsLookup::GameStarted), &GameEntity::gameStartedComponent);
    EXPECT_EQ(b->GetComponent(GameComponentsLookup::GameStarted), &GameEntity::gameStartedComponent);

    // A pooled record of the flag is preferred to the shared one.
    auto* pooled = new Core::Common::PoolObjectComponent();
    // Puts a record of the right type into the pool by hand, because setting flags normally uses
    // the shared record and would leave this pool empty.
    a->GetComponentPool(GameComponentsLookup::PoolObject).push_back(pooled);
    a->isPoolObject(true);
    EXPECT_EQ(a->GetComponent(GameComponentsLookup::PoolObject), pooled);
    // The record was taken out of the pool and not merely looked at, so no other entity can be
    // given it as well.
    EXPECT_TRUE(a->GetComponentPool(GameComponentsLookup::PoolObject).empty());
}

TEST(RecordTest, ExactlyTheEightPersistedComponentsAreSavable) {
    Contexts contexts;
    GameEntity* entity = contexts.game()->CreateEntity();
    // A set, so the comparison does not depend on index order. An extra savable component fails
    // the test just as a missing one does.
    std::set<std::string> savable;
    for (int i = 0; i < GameComponentsLookup::TotalComponents; ++i) {
        platform::ecs::IComponent* record = entity->CreateComponentAt(i);
        // The cast gives null for a record that does not implement ISavableData, so the type
        // itself decides and no list of indices has to be kept.
        if (dynamic_cast<Core::DataStorage::ISavableData*>(record) != nullptr) savable.insert(record->fullTypeName());
        // Adding passes the record on to the entity, including those that are not savable.
        entity->AddComponent(i, record);
    }
    EXPECT_EQ(savable,
              (std::set<std::string>{
                  "Core.GameStore.StoreCatalogPrice", "Core.GameStore.StoreItemSelectedComponent",
                  "Core.GameStore.StoreItemSoldComponent", "Core.GameStore.StorePremiumItemOpenPartsComponent",
                  "Core.PlayerData.PlayerCurrentGameLevelComponent", "Core.PlayerData.PlayerGameLevelCountComponent",
                  "Core.PlayerData.PlayerMoneyComponent", "Core.PlayerData.PlayerTotalScoreComponent"}));
}

// The stored value may be of another type than the field, so SetValue converts it: true becomes 1
// in an int field, and in a bool field 5 becomes true and 0 becomes false. GetValue returns the
// field's own type.
TEST(RecordTest, SavableValuesConvertToTheFieldType) {
    using Core::DataStorage::SavableValue;
    Core::PlayerData::PlayerMoneyComponent money;
    money.value = 42;
    EXPECT_EQ(money.GetValue(), SavableValue(int32_t{42}));
    money.SetValue(SavableValue(int32_t{-7}));
    EXPECT_EQ(money.value, -7);
    money.SetValue(SavableValue(true));
    EXPECT_EQ(money.value, 1);

    Core::GameStore::StoreItemSoldComponent sold;
    EXPECT_EQ(sold.GetValue(), SavableValue(false));
    sold.SetValue(SavableValue(int32_t{5}));
    EXPECT_TRUE(sold.value);
    sold.SetValue(SavableValue(int32_t{0}));
    EXPECT_FALSE(sold.value);
    // Reading back gives a bool again, although the field was last loaded from integers.
    sold.SetValue(SavableValue(true));
    EXPECT_EQ(sold.GetValue(), SavableValue(true));
}

TEST(MatcherTest, ComponentMatchersAreBuiltOnceWithNames) {
    const platform::ecs::Matcher& money = GameMatcher::PlayerMoney();
    // Compares addresses: each call returns the same object, so the reference taken above stays
    // usable.
    EXPECT_EQ(&money, &GameMatcher::PlayerMoney());
    EXPECT_EQ(money.allOfIndices(), std::vector<int>{GameComponentsLookup::PlayerMoney});
    // The matcher points to the lookup's own name table and holds no copy of it.
    EXPECT_EQ(money.componentNames(), &GameComponentsLookup::componentNames);
    EXPECT_EQ(StateMatcher::Defeat().allOfIndices(), std::vector<int>{StateComponentsLookup::Defeat});
}

TEST(MatcherTest, CombinationsOverIndicesAndMatchers) {
    using platform::ecs::Matcher;
    // Given as 53 and 22, the indices come out in ascending order, so matchers built from the same
    // components in a different order are equal.
    const Matcher byIndex = GameMatcher::AllOf({GameComponentsLookup::PlayerMoney, GameComponentsLookup::DataKey});
    EXPECT_EQ(byIndex.allOfIndices(),
              (std::vector<int>{GameComponentsLookup::DataKey, GameComponentsLookup::PlayerMoney}));
    EXPECT_EQ(byIndex.componentNames(), &GameComponentsLookup::componentNames);
    // Matchers can be merged through pointers or, as in the next line, through the objects
    // themselves; both must equal the matcher built from plain indices.
    EXPECT_EQ(GameMatcher::AllOf({&GameMatcher::PlayerMoney(), &GameMatcher::DataKey()}), byIndex);
    EXPECT_EQ(GameMatcher::AllOf({GameMatcher::PlayerMoney(), GameMatcher::DataKey()}), byIndex);

    const Matcher any = GameMatcher::AnyOf({GameMatcher::CurrentPlayerData(), GameMatcher::PlayerMoney()});
    EXPECT_EQ(any.anyOfIndices(),
              (std::vector<int>{GameComponentsLookup::CurrentPlayerData, GameComponentsLookup::PlayerMoney}));
    EXPECT_EQ(GameMatcher::AnyOf({GameComponentsLookup::CurrentPlayerData, GameComponentsLookup::PlayerMoney}), any);
    EXPECT_EQ(GameMatcher::AnyOf({&GameMatcher::CurrentPlayerData(), &GameMatcher::PlayerMoney()}), any);

    Contexts contexts;
    GameEntity* e = contexts.game()->CreateEntity();
    // With money alone the entity satisfies the any-of matcher, which needs one of its two
    // components, but not the all-of matcher, which also needs DataKey. Adding the key completes
    // it.
    e->AddPlayerMoney(1);
    EXPECT_TRUE(any.Matches(*e));
    EXPECT_FALSE(byIndex.Matches(*e));
    e->AddDataKey("playerData");
    EXPECT_TRUE(byIndex.Matches(*e));
}

}  // namespace
