// The item store driven with the storage group and the Game event and cleanup groups over a
// memory preferences store, seeded randomness and catalogs written per test.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/configs/configs_catalogs_manager.h"
#include "core/data_storage/data_storage_systems.h"
#include "core/debug/dbg.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_event_systems.h"
#include "entity/game/game_matcher.h"
#include "platform/assets/assets.h"
#include "platform/log/engine_log.h"
#include "platform/prefs/player_prefs.h"
#include "platform/random/random.h"
#include "services/game_store/game_store_systems.h"
#include "services/game_store/store_catalog_config.h"

namespace {

namespace fs = std::filesystem;
using Core::Configs::ConfigsCatalogsManager;
using Core::GameStore::StoreCatalogConfig;
using platform::prefs::PlayerPrefs;
using platform::random::Random;

// Count() compares whole lines, so this text and the ones below have to match the logged messages
// character by character.
constexpr const char* kNotFound = "LoadDataSystem файл с данными не найден";
constexpr const char* kNoMoney = "Не удалось купить предмет из каталога ";

// Expected lines go through the same wrapper as the logged ones, so the tests need not repeat the
// markup it adds.
std::string White(const std::string& text) { return Dbg::Wrap(text, 0xFFFFFFu); }
std::string Created(const std::string& key) { return White("Предмет " + key + " создан и помечен как не куплен"); }
std::string Got(const std::string& key) { return White("Предмет " + key + " получен"); }
std::string Saved(const std::string& key) { return White("Данные: " + key + " сохранены"); }

// The saved text of an item.
std::string ItemJson(bool selected, bool sold) {
    // The tests compare the stored text as a whole, so member order and the absence of spaces
    // matter. The arguments are selected first, then sold: ItemJson(false, true) is an item that
    // is owned but not selected.
    return std::string("{\"Core.GameStore.StoreItemSelectedComponent\":") + (selected ? "true" : "false") +
           ",\"Core.GameStore.StoreItemSoldComponent\":" + (sold ? "true" : "false") + "}";
}
std::string PremiumJson(bool selected, bool sold, int openParts) {
    std::string s = ItemJson(selected, sold);
    // Drops the closing brace of the plain item text so that the open parts can follow as a third
    // member of the same object.
    s.pop_back();
    return s + ",\"Core.GameStore.StorePremiumItemOpenPartsComponent\":" + std::to_string(openParts) + "}";
}
std::string PriceJson(int price) { return "{\"Core.GameStore.StoreCatalogPrice\":" + std::to_string(price) + "}"; }

// One item of a test's catalog. totalParts is written for premium items only and is ignored in a
// simple catalog.
struct Item {
    bool isSold = false;
    int totalParts = 3;
};

// Collects the log text from construction to destruction. The subscription holds a pointer to this
// object, so it must stay where it was built; as a fixture member it listens before SetUp and
// through TearDown.
class LogLines {
public:
    LogLines() {
        id_ = platform::log::EngineLog::Subscribe(
            [this](const std::string& text, const std::string&, platform::log::LogType) { lines_.push_back(text); });
    }
    ~LogLines() { platform::log::EngineLog::Unsubscribe(id_); }
    // Matches the whole line; CountContaining is the one for a fragment. The comparison adds 1 for
    // each line that fits.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines_) n += l == text;
        return n;
    }
    int CountContaining(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines_) n += l.find(part) != std::string::npos;
        return n;
    }
    void Clear() { lines_.clear(); }
    // With no lines collected the result is an empty string, which the tests use as their check
    // that nothing was logged.
    std::string Dump() const {
        std::string s;
        for (const auto& l : lines_) s += l + "\n";
        return s;
    }

private:
    platform::log::SubscriptionId id_{};
    std::vector<std::string> lines_;
};

// Plays short sessions of the store. A test writes a catalog, starts the game, raises requests and
// runs frames, then compares entities, saved text and log lines. StopGame followed by StartGame
// acts as a restart, because the preferences and the loaded configs outlive the contexts.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs again for each test in the same process, so the registration has to bear being
        // repeated.
        Core::GameStore::RegisterGameStoreConfigTypes();
        static std::atomic<int> n{0};
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests of one process apart, as in game-store-4711-0 and game-store-4711-1. A
        // leftover directory from an earlier process with the same id is removed next.
        root_ = fs::temp_directory_path() / ("game-store-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        // Names Configs/Store.json, which does not exist yet. Each test writes it, mostly through
        // Catalog(), before the catalogs are loaded.
        Write(
            "Resources/GameConfigsCatalog.json",
            R"({"type": "GameConfigsCatalog", "fields": {"selected": true, "storeCatalogConfig": "Configs/Store.json"}})");
        PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
        // A fixed seed makes the random picks repeat from run to run. The premium spread test
        // counts on this very value.
        Random::InitState(1234);
    }
    // The game goes first, because its item entities point at records inside the loaded configs.
    // Only then are the configs dropped, and the files last.
    void TearDown() override {
        StopGame();
        ConfigsCatalogsManager::Reset();
        platform::assets::Assets::Clear();
        PlayerPrefs::SetStore(nullptr);
        fs::remove_all(root_);
    }

    void Write(const std::string& path, const std::string& text) const {
        const fs::path file = root_ / path;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is closed and its text written out by the end of
        // this statement. An existing file is replaced.
        std::ofstream(file) << text;
    }
    // Builds the items array with the keys item0, item1 and so on, in list order. Only premium
    // items get a price and a number of parts.
    static std::string ItemsJson(const std::vector<Item>& items, bool premium) {
        std::string s = "[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) s += ", ";
            s += "{\"Idkey\": \"item" + std::to_string(i) + "\", \"isSold\": " + (items[i].isSold ? "true" : "false");
            if (premium) s += ", \"price\": 0, \"totalParts\": " + std::to_string(items[i].totalParts);
            s += "}";
        }
        return s + "]";
    }
    // The store catalog config of this test.
    void Catalog(int price, const std::vector<Item>& simple, const std::vector<Item>& premium) const {
        // Only writes the file; a config that is already loaded does not change. The simple
        // catalog has one price for all its items, and the premium catalog is given none.
        Write("Configs/Store.json",
              "{\"type\": \"StoreCatalogConfig\", \"fields\": {\"SimpleStoreCatalog\": "
              "{\"catalogPrice\": " +
                  std::to_string(price) + ", \"items\": " + ItemsJson(simple, false) +
                  "}, \"PremiumStoreCatalog\": {\"items\": " + ItemsJson(premium, true) + "}}}");
    }
    void LoadCatalogs() {
        // The root comes first, because the paths inside the catalogs are relative to it.
        platform::assets::Assets::SetRoot(root_);
        ConfigsCatalogsManager::LoadCatalogs();
    }

    // Builds the tree, runs the initialize pass and two frames: the loads are answered and
    // the defaults saved. The player data entity gets `money` (and the key "playerData").
    void StartGame(int money = 0) {
        // Loads only when nothing is loaded, so a restart keeps the same config. A test that
        // changes the file between two starts must call ConfigsCatalogsManager::Reset() first.
        if (ConfigsCatalogsManager::catalogs().empty()) LoadCatalogs();
        contexts_ = Contexts::sharedInstance();
        GameContext* game = contexts_->game();
        game->isStaticCurrentPlayerData(true);
        // The key lets the money be saved under "playerData". The player takes no part in the
        // loads here, so the not-found lines counted in the tests come from the store alone.
        game->currentPlayerDataEntity()->AddDataKey("playerData");
        game->currentPlayerDataEntity()->AddPlayerMoney(money);
        systems_ = std::make_unique<platform::ecs::Systems>();
        // The order of adding is the order within a pass. The store comes before storage, so a
        // purchase is saved in the frame that makes it. An answer from storage reaches the store
        // only in the next pass, hence the two frames below. Cleanup comes last, after the
        // requests have been read.
        systems_->Add<Core::GameStore::GameStoreGroupSystems>(contexts_);
        systems_->Add<Core::DataStorage::DataStorageGroupSystems>(contexts_);
        systems_->Add<GameEventSystems>(contexts_);
        systems_->Add<GameCleanupSystems>(contexts_);
        systems_->Initialize();
        Frames(2);
    }
    // The application ends; the saved data stays.
    void StopGame() {
        // The systems go before the contexts they work on. A second call changes nothing, which
        // TearDown relies on after tests that have already stopped the game.
        systems_.reset();
        if (contexts_) Contexts::DestroySharedInstance();
        contexts_ = nullptr;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            systems_->Execute();
            systems_->Cleanup();
        }
    }

    GameContext* game() const { return contexts_->game(); }
    GameEntity* Player() const { return game()->currentPlayerDataEntity(); }
    GameEntity* Simple() const { return game()->storeSimpleCatalogEntity(); }
    GameEntity* Premium() const { return game()->storePremiumCatalogEntity(); }
    // The item entity keyed `key`, nullptr when none.
    GameEntity* ItemByKey(const std::string& key) const {
        // Looks through all game entities, so a catalog or the player can be found by its key too.
        // The component is checked first because many entities may have no key.
        for (GameEntity* e : game()->GetEntities())
            if (e->hasDataKey() && e->dataKey()->value == key) return e;
        return nullptr;
    }
    // The index is the position in the config list, not the Idkey written there.
    GameEntity* SimpleItem(int i) const { return ItemByKey("SimpleStoreItem_" + std::to_string(i)); }
    GameEntity* PremiumItem(int i) const { return ItemByKey("PremiumStoreItem_" + std::to_string(i)); }

    // The request goes on the catalog entity and not on an item, since the store chooses the item.
    // One frame covers the purchase, the selection and the saving.
    void BuySimple() {
        Simple()->requestStoreTryPurchaseRandomStoreItem(true);
        Frames(1);
    }
    void BuyPremium() {
        Premium()->requestStoreTryPurchaseRandomStoreItem(true);
        Frames(1);
    }
    // Unlike a purchase, the selection request goes on the item itself.
    void Select(GameEntity* item) {
        item->requestStoreTrySelectStoreItem(true);
        Frames(1);
    }
    // Every stored key with its text, for "nothing was written" checks.
    static std::map<std::string, std::string> Stored(const std::vector<std::string>& keys) {
        // Returned as a map, so that the state before and after an action can be compared with a
        // single equality.
        std::map<std::string, std::string> out;
        for (const auto& k : keys) out[k] = PlayerPrefs::GetString(k);
        return out;
    }
    std::vector<std::string> AllKeys(int simple, int premium) const {
        // Includes the player's key, so a comparison over these keys also shows whether the money
        // was saved.
        std::vector<std::string> keys{"SimpleStore", "PremiumStore", "playerData"};
        for (int i = 0; i < simple; ++i) keys.push_back("SimpleStoreItem_" + std::to_string(i));
        for (int i = 0; i < premium; ++i) keys.push_back("PremiumStoreItem_" + std::to_string(i));
        return keys;
    }
    // The index that the next Random::Range(0, count) gives, without using it up.
    static int NextPick(int count) {
        // Draws once and puts the generator back, so the purchase that follows draws the same
        // number. This holds only if nothing else draws in between and count equals the number of
        // unowned items.
        const Random::State state = Random::state();
        const int pick = Random::Range(0, count);
        Random::state(state);
        return pick;
    }

    fs::path root_;
    // Null while no game runs; StopGame uses this to tell whether there are contexts to destroy.
    Contexts* contexts_ = nullptr;
    // Held by pointer so that each start gets a new tree and StopGame can destroy it ahead of the
    // contexts.
    std::unique_ptr<platform::ecs::Systems> systems_;
    LogLines log_;
};

// ---------------------------------------------------------------------------------------
// Start-up and saved state

TEST_F(Store, FirstStartWritesTheDefaultsUnderEveryKeyButThePremiumCatalog) {
    // The first simple item and the second premium item are owned in the config, so the expected
    // texts below show both the owned and the unowned default in each catalog.
    Catalog(100, {{true}, {false}, {false}}, {{false}, {true}});
    StartGame();

    EXPECT_EQ(PlayerPrefs::GetString("SimpleStore"), PriceJson(100));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(true, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_1"), ItemJson(false, false));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_2"), ItemJson(false, false));
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_0"), PremiumJson(false, false, 0));
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_1"), PremiumJson(true, true, 0));
    // Without a price the premium catalog has nothing to save, so its key stays missing and its
    // load finds nothing at later starts too.
    EXPECT_FALSE(PlayerPrefs::HasKey("PremiumStore"));
    EXPECT_FALSE(PlayerPrefs::HasKey("SimpleStoreItem_3"));

    EXPECT_EQ(log_.Count(White(kNotFound)), 7) << "two catalogs and five items";
    for (const char* key :
         {"SimpleStoreItem_0", "SimpleStoreItem_1", "SimpleStoreItem_2", "PremiumStoreItem_0", "PremiumStoreItem_1"}) {
        EXPECT_EQ(log_.Count(Created(key)), 1) << key;
        EXPECT_EQ(log_.Count(Saved(key)), 1) << key;
    }
    EXPECT_EQ(log_.Count(Saved("SimpleStore")), 1) << "one save for the whole batch";
    EXPECT_EQ(log_.CountContaining("LoadDataSimpleStoreCatalogFailSystem"), 0) << "a first start is no loss";

    // Entities: keys in config order, the records of the config, the catalogs without items.
    auto* config = ConfigsCatalogsManager::GetConfig<StoreCatalogConfig>();
    EXPECT_EQ(Simple()->dataKey()->value, "SimpleStore");
    EXPECT_EQ(Premium()->dataKey()->value, "PremiumStore");
    EXPECT_FALSE(Premium()->hasStoreCatalogPrice());
    // Compares addresses: the entity refers to the record inside the loaded config and holds no
    // copy, so the configs must stay loaded while the game runs.
    EXPECT_EQ(SimpleItem(1)->storeSimpleItem()->value, &config->SimpleStoreCatalog.items[1]);
    EXPECT_EQ(PremiumItem(1)->storePremiumItem()->value, &config->PremiumStoreCatalog.items[1]);
    EXPECT_EQ(PremiumItem(0)->storePremiumItemTotalParts()->value, 3);
    EXPECT_EQ(game()->GetGroup(GameMatcher::StoreSimpleItem())->count(), 3);
    EXPECT_EQ(game()->GetGroup(GameMatcher::StorePremiumItem())->count(), 2);
}

// The starting state may have several selected items in one catalog. It comes down to one when an
// item is next bought or selected.
TEST_F(Store, EveryItemOwnedFromTheStartStartsSelectedToo) {
    Catalog(100, {{true}, {false}, {true}}, {});
    StartGame();
    EXPECT_TRUE(SimpleItem(0)->storeItemSelected()->value);
    EXPECT_FALSE(SimpleItem(1)->storeItemSelected()->value);
    EXPECT_TRUE(SimpleItem(2)->storeItemSelected()->value);
}

TEST_F(Store, SecondStartLoadsWhatTheFirstSavedAndWritesNothing) {
    Catalog(100, {{true}, {false}, {false}}, {{false, 3}});
    // With 250 the simple purchase leaves 150, and the premium one opens the first of three parts
    // without unlocking the item.
    StartGame(250);
    BuySimple();
    BuyPremium();
    const auto keys = AllKeys(3, 1);
    const auto before = Stored(keys);
    StopGame();

    log_.Clear();
    // The player now starts with 0, yet the stored text still holds the 150 left by the first
    // session. A start that wrote the player data would fail the comparison below.
    StartGame(0);
    EXPECT_EQ(Stored(keys), before);
    EXPECT_EQ(log_.CountContaining("сохранены"), 0) << log_.Dump();
    EXPECT_EQ(log_.CountContaining("создан"), 0);
    EXPECT_EQ(log_.Count(White(kNotFound)), 1) << "only the premium catalog, at every start";
    EXPECT_EQ(Simple()->storeCatalogPrice()->value, 100);
    int sold = 0;
    for (int i = 0; i < 3; ++i) sold += SimpleItem(i)->storeItemSold()->value;
    // One item is owned by the config and the other was bought in the first session.
    EXPECT_EQ(sold, 2);
    EXPECT_EQ(PremiumItem(0)->storePremiumItemOpenParts()->value, 1);
}

// The saved values differ from the config on purpose: price 250 against 100, and two items owned
// that the config leaves unowned. Only the third item, which has no saved text, takes its state
// from the config.
TEST_F(Store, AnItemAppendedToTheConfigGetsDefaultsAndTheSavedPriceStays) {
    PlayerPrefs::SetString("SimpleStore", PriceJson(250));
    PlayerPrefs::SetString("SimpleStoreItem_0", ItemJson(false, true));
    PlayerPrefs::SetString("SimpleStoreItem_1", ItemJson(true, true));
    Catalog(100, {{false}, {false}, {true}}, {});
    StartGame();

    EXPECT_EQ(Simple()->storeCatalogPrice()->value, 250);
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStore"), PriceJson(250)) << "saved again with the loaded price";
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(false, true)) << "the saved state wins";
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_1"), ItemJson(true, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_2"), ItemJson(true, true));
    EXPECT_EQ(log_.Count(Created("SimpleStoreItem_2")), 1);
    EXPECT_EQ(log_.CountContaining("создан"), 1);
}

// All items load, so none is created from defaults, and the price has to be restored separately.
// The money equals the price, so the purchase that follows ends at exactly 0.
TEST_F(Store, ALostCatalogPriceIsTakenFromTheConfigAgainSoPurchasesStillWork) {
    PlayerPrefs::SetString("SimpleStoreItem_0", ItemJson(true, true));
    PlayerPrefs::SetString("SimpleStoreItem_1", ItemJson(false, false));
    Catalog(100, {{true}, {false}}, {});
    StartGame(100);

    EXPECT_EQ(log_.CountContaining("создан"), 0) << "no item failed";
    EXPECT_EQ(Simple()->storeCatalogPrice()->value, 100);
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStore"), PriceJson(100));
    EXPECT_EQ(log_.CountContaining("SimpleStore has no saved price, it takes the catalog price 100"), 1);

    BuySimple();
    EXPECT_TRUE(SimpleItem(1)->storeItemSold()->value);
    EXPECT_EQ(Player()->playerMoney()->value, 0);
}

// The simple catalog has a price in the config, but with no items it is not put on the entity, so
// there is nothing to save either.
TEST_F(Store, EmptyCatalogsKeyAndLoadOnlyTheCatalogEntitiesAndWriteNothing) {
    Catalog(100, {}, {});
    StartGame(1000);
    EXPECT_EQ(Simple()->dataKey()->value, "SimpleStore");
    EXPECT_EQ(Premium()->dataKey()->value, "PremiumStore");
    EXPECT_EQ(log_.Count(White(kNotFound)), 2);
    EXPECT_FALSE(Simple()->hasStoreCatalogPrice());
    EXPECT_FALSE(PlayerPrefs::HasKey("SimpleStore"));
    EXPECT_FALSE(PlayerPrefs::HasKey("PremiumStore"));
    EXPECT_EQ(game()->GetGroup(GameMatcher::DataKey())->count(), 3) << "the catalogs and the player data";

    // Without a price the purchase request is ignored.
    BuySimple();
    BuyPremium();
    EXPECT_EQ(Player()->playerMoney()->value, 1000);
    EXPECT_EQ(log_.CountContaining("сохранены"), 0) << log_.Dump();
    // Not even the refusal for lack of money is logged, so the request is dropped before the money
    // is looked at.
    EXPECT_EQ(log_.Count(White(kNoMoney)), 0);
}

// Only the missing member is filled in. The premium item is owned in the config but saved as
// unowned, and it stays unowned while its open parts become 0.
TEST_F(Store, SavedTextMissingAMemberGetsThatDefaultAndIsSaved) {
    PlayerPrefs::SetString("SimpleStore", PriceJson(100));
    PlayerPrefs::SetString("SimpleStoreItem_0", "{\"Core.GameStore.StoreItemSoldComponent\":true}");
    PlayerPrefs::SetString("PremiumStoreItem_0", ItemJson(false, false));
    Catalog(100, {{false}}, {{true, 3}});
    StartGame();

    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(false, true)) << "selected from the config";
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_0"), PremiumJson(false, false, 0));
    EXPECT_EQ(log_.CountContaining("SimpleStoreItem_0 has no Core.GameStore.StoreItemSelectedComponent"), 1);
    EXPECT_EQ(log_.CountContaining("PremiumStoreItem_0 has no Core.GameStore.StorePremiumItemOpenPartsComponent"), 1);
    EXPECT_EQ(log_.CountContaining("создан"), 0);
}

// Text that cannot be parsed is handled like a missing key: the item is created from the config,
// with the same log line as on a first start.
TEST_F(Store, UnreadableSavedTextIsReplacedByTheDefaults) {
    PlayerPrefs::SetString("SimpleStoreItem_0", "not json");
    Catalog(100, {{true}}, {});
    StartGame();
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(true, true));
    EXPECT_EQ(log_.Count(Created("SimpleStoreItem_0")), 1);
}

TEST_F(Store, BuildingTheGroupWithoutAStoreConfigThrows) {
    // Replaces the game catalog from SetUp with one that names no store config. The catalogs still
    // load, and the error comes only when the group asks for its config.
    Write("Resources/GameConfigsCatalog.json", R"({"type": "GameConfigsCatalog", "fields": {"selected": true}})");
    LoadCatalogs();
    contexts_ = Contexts::sharedInstance();
    try {
        Core::GameStore::GameStoreGroupSystems group(contexts_);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message is compared whole, including the three spaces on either side of the type
        // name.
        EXPECT_EQ(std::string(e.what()),
                  "Requested config with type   StoreCatalogConfig   does not exists in any configs catalogs!");
    }
}

// ---------------------------------------------------------------------------------------
// Authored data

TEST_F(Store, TheAuthoredStoreConfigLoadsAndTheGameCatalogNamesIt) {
    // Reads the project's own assets instead of the temporary directory, so this test can fail
    // through an edit of the data alone.
    platform::assets::Assets::SetRoot(fs::path(HEX_SOURCE_DIR) / "assets");
    const auto catalog = platform::assets::Assets::ReadJsonFile("Resources/GameConfigsCatalog.json");
    const std::string storePath = catalog.at("fields").at("storeCatalogConfig").get<std::string>();
    const std::string resourcePath = catalog.at("fields").at("resourceConfig").get<std::string>();
    const auto* config = platform::assets::Assets::Load<StoreCatalogConfig>(storePath);
    EXPECT_NE(platform::assets::Assets::Load<Core::GameStore::ResourceConfig>(resourcePath), nullptr);
    EXPECT_GT(config->SimpleStoreCatalog.catalogPrice, 0);
    // The lists must not be empty, since the first simple item is read by index below.
    ASSERT_FALSE(config->SimpleStoreCatalog.items.empty());
    ASSERT_FALSE(config->PremiumStoreCatalog.items.empty());
    EXPECT_TRUE(config->SimpleStoreCatalog.items[0].isSold) << "the player owns one item from the start";
    for (const auto& item : config->PremiumStoreCatalog.items) EXPECT_GE(item.totalParts, 1) << item.Idkey;
}

// Each case breaks one value. The message must name the file, the field and the problem, so that
// whoever edits the config can find the spot.
TEST_F(Store, BadStoreConfigValuesAreReportedWithFileAndField) {
    struct Case {
        const char* fields;
        const char* field;
        const char* problem;
    };
    const Case cases[] = {
        {R"("SimpleStoreCatalog": {"catalogPrice": -1})", "catalogPrice", "must be at least 0, got -1"},
        {R"("SimpleStoreCatalog": {"catalogPrice": "cheap"})", "catalogPrice", "expected an integer"},
        {R"("PremiumStoreCatalog": {"items": [{"Idkey": "a"}, {"totalParts": 0}]})", "totalParts",
         "must be at least 1, got 0"},
        {R"("SimpleStoreCatalog": {"items": [{"isSold": 1}]})", "isSold", "expected true or false"},
        {R"("SimpleStoreCatalog": {"itemz": []})", "itemz", "unknown field"},
    };
    for (const Case& c : cases) {
        // The case supplies only the inside of fields; the wrapper around it is valid, so the
        // error can come from the broken value alone.
        Write("Configs/Store.json", std::string(R"({"type": "StoreCatalogConfig", "fields": {)") + c.fields + "}}");
        platform::assets::Assets::SetRoot(root_);
        try {
            ConfigsCatalogsManager::LoadCatalogs();
            ADD_FAILURE() << c.fields;
        } catch (const platform::assets::LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Configs/Store.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
        }
        // Clears whatever the failed load left behind, so that the next case starts with no
        // catalogs.
        ConfigsCatalogsManager::Reset();
    }
}

// ---------------------------------------------------------------------------------------
// Simple purchase

TEST_F(Store, SimplePurchasePaysThePriceWhenTheMoneyIsEnough) {
    struct Case {
        int money;
        bool bought;
    };
    // The price is 100, so the cases sit on both sides of the limit: 100 is just enough and leaves
    // 0, 101 leaves 1, and 99 is refused.
    for (const Case c : {Case{100, true}, Case{101, true}, Case{99, false}, Case{0, false}}) {
        SCOPED_TRACE(c.money);
        Catalog(100, {{true}, {false}}, {});
        StartGame(c.money);
        const auto keys = AllKeys(2, 0);
        // Taken after the start has saved its defaults, so any later difference comes from the
        // purchase.
        const auto before = Stored(keys);
        log_.Clear();

        BuySimple();
        if (c.bought) {
            EXPECT_EQ(Player()->playerMoney()->value, c.money - 100);
            EXPECT_EQ(PlayerPrefs::GetString("playerData"),
                      "{\"Core.PlayerData.PlayerMoneyComponent\":" + std::to_string(c.money - 100) + "}");
            EXPECT_EQ(log_.Count(Got("SimpleStoreItem_1")), 1);
            EXPECT_EQ(log_.Count(White(kNoMoney)), 0);
        } else {
            EXPECT_EQ(Player()->playerMoney()->value, c.money);
            EXPECT_EQ(Stored(keys), before);
            EXPECT_FALSE(SimpleItem(1)->storeItemSold()->value);
            EXPECT_EQ(log_.Count(White(kNoMoney)), 1);
            EXPECT_EQ(log_.CountContaining("сохранены"), 0);
        }
        EXPECT_EQ(Simple()->storeCatalogPrice()->value, 100) << "the price does not change";
        StopGame();
        // Saved data outlives StopGame. Without a new store the second case would load item 1 as
        // already owned and have nothing to buy.
        PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    }
}

// A purchase also selects the new item, which takes the selection from item 0 of the same catalog.
// The selection request that does this is gone by the end of the frame, while the unlock mark
// stays on the item.
TEST_F(Store, APurchasedItemEndsThePassOwnedSelectedUnlockedAndSaved) {
    Catalog(10, {{true}, {false}}, {{true}});
    StartGame(10);
    BuySimple();
    GameEntity* bought = SimpleItem(1);
    EXPECT_TRUE(bought->storeItemSold()->value);
    EXPECT_TRUE(bought->storeItemSelected()->value);
    EXPECT_TRUE(bought->isStoreUnlockItem());
    EXPECT_FALSE(bought->requestStoreTrySelectStoreItem()) << "removed at the end of the frame";
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_1"), ItemJson(true, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(false, true)) << "the one selected item moves";
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_0"), PremiumJson(true, true, 0)) << "other catalog untouched";
    EXPECT_TRUE(PremiumItem(0)->storeItemSelected()->value);
}

// The prediction depends on the unowned items being listed in config order. From {0, 2, 3} a pick
// of 1 means item 2, and std::erase keeps the order of the rest for the next round.
TEST_F(Store, SimplePurchasePicksAtRandomAmongTheUnownedItemsOnly) {
    Catalog(1, {{false}, {true}, {false}, {false}, {true}}, {});
    StartGame(100);
    std::vector<int> unowned{0, 2, 3};
    while (!unowned.empty()) {
        const int expected = unowned[static_cast<std::size_t>(NextPick(static_cast<int>(unowned.size())))];
        log_.Clear();
        BuySimple();
        EXPECT_EQ(log_.Count(Got("SimpleStoreItem_" + std::to_string(expected))), 1) << log_.Dump();
        EXPECT_TRUE(SimpleItem(expected)->storeItemSold()->value);
        std::erase(unowned, expected);
    }
    // Three items at a price of 1 each: 100 - 3 = 97.
    EXPECT_EQ(Player()->playerMoney()->value, 97);

    // Everything owned: the request does nothing, logs nothing and keeps the money.
    log_.Clear();
    BuySimple();
    EXPECT_EQ(Player()->playerMoney()->value, 97);
    EXPECT_TRUE(log_.Dump().empty()) << log_.Dump();
}

// With one candidate the only possible pick is index 0, so the seed must make no difference.
TEST_F(Store, WithOneUnownedItemLeftThePurchaseAlwaysTakesIt) {
    for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
        Catalog(5, {{true}, {true}, {false}, {true}}, {});
        StartGame(5);
        Random::InitState(seed);
        BuySimple();
        EXPECT_TRUE(SimpleItem(2)->storeItemSold()->value) << seed;
        StopGame();
        PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    }
}

TEST_F(Store, SimplePurchaseWithoutPlayerMoneyOrWithADamagedPriceChangesNothing) {
    Catalog(10, {{false}}, {});
    StartGame(50);
    // Puts the player in the state before its data has loaded. This is reported as missing money
    // and not as too little money.
    Player()->RemovePlayerMoney();
    BuySimple();
    EXPECT_FALSE(SimpleItem(0)->storeItemSold()->value);
    EXPECT_EQ(log_.CountContaining("the player's money is not loaded"), 1);

    Player()->AddPlayerMoney(50);
    // Subtracting a negative price would pay the player: 50 - (-10) = 60. The purchase is refused
    // and the money stays at 50.
    Simple()->ReplaceStoreCatalogPrice(-10);
    BuySimple();
    EXPECT_FALSE(SimpleItem(0)->storeItemSold()->value);
    EXPECT_EQ(Player()->playerMoney()->value, 50);
    EXPECT_EQ(log_.CountContaining("SimpleStore has the price -10, nothing is bought"), 1);
}

// Purchase requests count only on the catalog entities. On other entities they pass without a log
// line, a payment or an opened part.
TEST_F(Store, APurchaseRequestOnAnItemOrThePlayerIsIgnored) {
    Catalog(10, {{false}}, {{false}});
    StartGame(50);
    log_.Clear();
    SimpleItem(0)->requestStoreTryPurchaseRandomStoreItem(true);
    Player()->requestStoreTryPurchaseRandomStoreItem(true);
    Frames(1);
    EXPECT_EQ(Player()->playerMoney()->value, 50);
    EXPECT_FALSE(SimpleItem(0)->storeItemSold()->value);
    EXPECT_EQ(PremiumItem(0)->storePremiumItemOpenParts()->value, 0);
    EXPECT_TRUE(log_.Dump().empty()) << log_.Dump();
}

// ---------------------------------------------------------------------------------------
// Premium parts

TEST_F(Store, APremiumItemUnlocksOnItsLastPartAndKeepsOneBelowTheTotal) {
    Catalog(10, {}, {{true, 3}, {false, 3}});
    // The player has no money, which shows that opening premium parts costs none.
    StartGame(0);
    BuyPremium();
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_1"), PremiumJson(false, false, 1));
    BuyPremium();
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_1"), PremiumJson(false, false, 2));
    EXPECT_FALSE(PremiumItem(1)->isStoreUnlockItem());

    BuyPremium();
    GameEntity* item = PremiumItem(1);
    EXPECT_TRUE(item->storeItemSold()->value);
    EXPECT_TRUE(item->storeItemSelected()->value);
    EXPECT_TRUE(item->isStoreUnlockItem());
    // The third purchase unlocks the item but does not raise the count, so a finished item with 3
    // parts is saved with 2.
    EXPECT_EQ(item->storePremiumItemOpenParts()->value, 2);
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_1"), PremiumJson(true, true, 2));
    // Unlocking selects the new item, so the one selected from the start loses its selection.
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_0"), PremiumJson(false, true, 0));

    // All owned: nothing happens.
    log_.Clear();
    BuyPremium();
    EXPECT_TRUE(log_.Dump().empty()) << log_.Dump();
}

TEST_F(Store, PremiumPartsSpreadOverTheUnownedItemsAtRandom) {
    // 30 purchases cannot complete an item of 100 parts. All three stay unowned, so the pick is
    // made among 3 each time, as NextPick(3) assumes.
    Catalog(10, {}, {{false, 100}, {false, 100}, {false, 100}});
    StartGame(0);
    std::vector<int> expected(3, 0);
    for (int i = 0; i < 30; ++i) {
        ++expected[static_cast<std::size_t>(NextPick(3))];
        BuyPremium();
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PremiumItem(i)->storePremiumItemOpenParts()->value, expected[i]) << i;
    // The product is above 0 only if each of the three items received at least one part.
    EXPECT_GT(expected[0] * expected[1] * expected[2], 0) << "seed 1234 reaches every item";
}

// A purchase unlocks when the saved parts plus one reach the total, and then leaves the count
// alone; otherwise it adds one. With a total of 3, 1 saved part becomes 2, 2 unlocks and stays 2,
// and 7 unlocks and stays 7.
TEST_F(Store, PremiumPartsTable) {
    struct Case {
        int total;
        int savedParts;
        bool unlocks;
        int partsAfter;
    };
    const Case cases[] = {
        {1, 0, true, 0},   // one part: the first purchase owns it
        {3, 1, false, 2},  //
        {3, 2, true, 2},   // the last part
        {3, 7, true, 7},   // saved beyond a total lowered in the config
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " " << c.savedParts);
        PlayerPrefs::SetString("PremiumStoreItem_0", PremiumJson(false, false, c.savedParts));
        Catalog(10, {}, {{false, c.total}});
        StartGame(0);
        BuyPremium();
        EXPECT_EQ(PremiumItem(0)->storeItemSold()->value, c.unlocks);
        EXPECT_EQ(PremiumItem(0)->isStoreUnlockItem(), c.unlocks);
        EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_0"), PremiumJson(c.unlocks, c.unlocks, c.partsAfter));
        StopGame();
        // The total differs from case to case, and StartGame would go on using the config loaded
        // for the first case.
        ConfigsCatalogsManager::Reset();
        PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    }
}

TEST_F(Store, APremiumItemWithoutANumberOfPartsIsReportedAndLeftAlone) {
    Catalog(10, {}, {{false, 3}});
    StartGame(0);
    // Taken away after the start, so the problem first shows at the purchase. The purchase must
    // leave the item unchanged and name its key.
    PremiumItem(0)->RemoveStorePremiumItemTotalParts();
    BuyPremium();
    EXPECT_EQ(PremiumItem(0)->storePremiumItemOpenParts()->value, 0);
    EXPECT_FALSE(PremiumItem(0)->storeItemSold()->value);
    EXPECT_EQ(log_.CountContaining("PremiumStoreItem_0 has no number of parts"), 1);
}

TEST_F(Store, APremiumItemWhoseConfigGivesNoNumberOfPartsIsReportedOnceAndHasNoPartsToOpen) {
    // Written by hand because Catalog() puts a totalParts on each premium item.
    Write("Configs/Store.json", R"({"type": "StoreCatalogConfig", "fields": {"PremiumStoreCatalog": {"items": [
        {"Idkey": "partless", "isSold": false}]}}})");
    StartGame(0);
    EXPECT_EQ(
        log_.CountContaining("PremiumStoreCatalog.items[0] (partless) has no totalParts; it has no parts to open"), 1)
        << log_.Dump();
    EXPECT_FALSE(PremiumItem(0)->hasStorePremiumItemTotalParts());
    // The message was logged at the start, and the three purchases must not log it again, as the
    // final count of 1 shows.
    for (int i = 0; i < 3; ++i) BuyPremium();
    EXPECT_FALSE(PremiumItem(0)->storeItemSold()->value) << "one made-up part would have owned it";
    EXPECT_EQ(PremiumItem(0)->storePremiumItemOpenParts()->value, 0);
    EXPECT_EQ(log_.CountContaining("has no totalParts"), 1);
}

// ---------------------------------------------------------------------------------------
// Selection

TEST_F(Store, SelectingAnOwnedItemDeselectsEveryOtherOfItsCatalogOnly) {
    // Owned but not selected (an earlier selection elsewhere); the others start selected.
    PlayerPrefs::SetString("SimpleStoreItem_3", ItemJson(false, true));
    // The saved text makes an item owned that the config leaves unowned, which gives an owned item
    // that is not selected.
    PlayerPrefs::SetString("PremiumStoreItem_2", PremiumJson(false, true, 0));
    Catalog(10, {{true}, {true}, {false}, {false}}, {{true}, {true}, {false}});
    StartGame(0);
    log_.Clear();
    Select(SimpleItem(3));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(false, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_1"), ItemJson(false, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_3"), ItemJson(true, true));
    // Items 0 and 1 lose the selection and item 3 gains it. Item 2 was not selected before either,
    // so it is not saved again.
    EXPECT_EQ(log_.CountContaining("сохранены"), 3) << "only the changed items";
    EXPECT_TRUE(PremiumItem(0)->storeItemSelected()->value) << "the other catalog is left alone";
    EXPECT_TRUE(PremiumItem(1)->storeItemSelected()->value);

    Select(SimpleItem(1));
    // Adding up the flags shows that one item in the whole catalog is selected, not merely that
    // item 1 is.
    int selected = 0;
    for (int i = 0; i < 4; ++i) selected += SimpleItem(i)->storeItemSelected()->value;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(SimpleItem(1)->storeItemSelected()->value);
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_3"), ItemJson(false, true));

    Select(PremiumItem(2));
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_0"), PremiumJson(false, true, 0));
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_1"), PremiumJson(false, true, 0));
    EXPECT_EQ(PlayerPrefs::GetString("PremiumStoreItem_2"), PremiumJson(true, true, 0));
    EXPECT_TRUE(SimpleItem(1)->storeItemSelected()->value);
}

// Item 1 is not owned and item 0 is already selected. The empty log shows that nothing was saved
// either, because a save writes a line.
TEST_F(Store, SelectionOfAnUnownedOrAlreadySelectedItemIsIgnored) {
    Catalog(10, {{true}, {false}}, {});
    StartGame(0);
    log_.Clear();
    Select(SimpleItem(1));
    Select(SimpleItem(0));
    Simple()->requestStoreTrySelectStoreItem(true);  // a catalog is no item
    Frames(1);
    EXPECT_TRUE(log_.Dump().empty()) << log_.Dump();
    EXPECT_TRUE(SimpleItem(0)->storeItemSelected()->value);
    EXPECT_FALSE(SimpleItem(1)->storeItemSelected()->value);
}

// Both requested items are owned, so both requests are valid. They are handled in the order they
// were raised, and the later one takes the selection from the earlier within the same pass.
TEST_F(Store, TwoSelectionsInOnePassLeaveTheLastOfTheBatchSelected) {
    PlayerPrefs::SetString("SimpleStoreItem_1", ItemJson(false, true));
    PlayerPrefs::SetString("SimpleStoreItem_2", ItemJson(false, true));
    Catalog(10, {{true}, {false}, {false}}, {});
    StartGame(0);
    SimpleItem(1)->requestStoreTrySelectStoreItem(true);
    SimpleItem(2)->requestStoreTrySelectStoreItem(true);
    Frames(1);
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_0"), ItemJson(false, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_1"), ItemJson(false, true));
    EXPECT_EQ(PlayerPrefs::GetString("SimpleStoreItem_2"), ItemJson(true, true));
}

// ---------------------------------------------------------------------------------------
// Events

class SoldListener : public IStoreItemSoldListener, public IStoreUnlockItemListener {
public:
    // Keeps the value of each call, so an event raised twice shows up as a second element.
    void OnStoreItemSold(GameEntity*, bool value) override { sold.push_back(value); }
    void OnStoreUnlockItem(GameEntity*) override { ++unlocks; }
    std::vector<bool> sold;
    int unlocks = 0;
};

// The listener is attached to the item after the start, so events from loading and defaults are
// not counted. The single purchase must then give one sold event with true and one unlock event.
TEST_F(Store, APurchaseRaisesTheSoldAndUnlockEventsOfTheItem) {
    Catalog(10, {{false}}, {});
    StartGame(10);
    SoldListener listener;
    SimpleItem(0)->AddStoreItemSoldListener(&listener);
    SimpleItem(0)->AddStoreUnlockItemListener(&listener);
    BuySimple();
    EXPECT_EQ(listener.sold, std::vector<bool>{true});
    EXPECT_EQ(listener.unlocks, 1);
}

}  // namespace
