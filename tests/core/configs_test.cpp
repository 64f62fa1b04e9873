// Config catalogs: which catalog is selected, typed lookups and authored-data errors.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/configs/configs_catalogs_manager.h"
#include "core/configs/game_configs.h"
#include "core/game_levels/level_schema.h"
#include "platform/assets/assets.h"
#include "platform/assets/types.h"
#include "tests/core/core_harness.h"

namespace fs = std::filesystem;
using Core::Configs::ConfigsCatalogsManager;

namespace {

// A config subclass placed in a base-typed field.
class TestColorConfig : public ColorConfig {};

// An extension catalog with two fields of one type.
class TwinCatalog : public Core::Configs::ConfigsCatalog {
public:
    // Both fields take the same config type, so a file that fills both gives a lookup by type two
    // candidates. TwoFieldsWithConfigsOfOneTypeFailTheLoad relies on that.
    TwinCatalog() {
        DeclareConfigField("first", "ColorConfig");
        DeclareConfigField("second", "ColorConfig");
    }
};

// Gives each test its own asset folder on disk. A test writes its catalogs under Resources and
// then calls Load, because the manager reads whatever files exist at that moment.
class CoreConfigs : public ::testing::Test {
protected:
    void SetUp() override {
        core_test::RegisterTypesOnce();
        // The JSON files name their type by string, so registration must come before any load.
        // Declaring the base is what lets a TestColorConfig sit in a field meant for a
        // ColorConfig.
        platform::assets::TypeRegistry::Asset<TestColorConfig>("TestColorConfig").Base<ColorConfig>();
        Core::Configs::RegisterCatalogType<TwinCatalog>("TwinCatalog");
        static std::atomic<int> n{0};
        // The process id separates test processes that run at the same time, and the counter
        // separates the tests within one process.
        root_ = fs::temp_directory_path() / ("core-configs-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Resources");
        // The configs lie outside Resources and are reached through the paths that a catalog
        // gives, so each test decides which of them are in use.
        Write("Configs/Red.json", R"({"type": "ColorConfig", "fields": {"_newlistColor": ["#FF0000"]}})");
        Write("Configs/Blue.json", R"({"type": "ColorConfig", "fields": {"_newlistColor": ["#0000FF"]}})");
        Write("Configs/Special.json", R"({"type": "TestColorConfig", "fields": {"Res_Colllect_Radius": 3}})");
        Write("Configs/Game.json", R"({"type": "GameConfig", "fields": {"PlayerDataKey": "playerData"}})");
    }
    void TearDown() override {
        // The manager and the assets are static and outlive the fixture. Without these resets the
        // next test would start with the catalogs and lookups of this one.
        ConfigsCatalogsManager::Reset();
        platform::assets::Assets::Clear();
        fs::remove_all(root_);
    }

    // Creates missing parent folders and replaces a file that already exists.
    void Write(const std::string& path, const std::string& text) {
        const fs::path file = root_ / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // A game catalog at Resources/<file> holding the given colour config (or none).
    void Catalog(const std::string& file, bool selected, const char* colour) {
        std::string fields = std::string("\"selected\": ") + (selected ? "true" : "false");
        // Without a colour the field is left out of the file altogether, not written as null.
        if (colour) fields += std::string(", \"colorConfig\": \"") + colour + "\"";
        Write("Resources/" + file, "{\"type\": \"GameConfigsCatalog\", \"fields\": {" + fields + "}}");
    }
    void Load() {
        // The root has to be set first, since the catalogs are looked up beneath it.
        platform::assets::Assets::SetRoot(root_);
        ConfigsCatalogsManager::LoadCatalogs();
    }
    static glm::vec4 FirstColour() { return ConfigsCatalogsManager::GetConfig<ColorConfig>()->_newlistColor.at(0); }
    // Returns the message of a runtime_error, or a fixed text if nothing was thrown, so that a
    // missing error shows up as a plain string mismatch. Other exception types pass through and
    // fail the test.
    static std::string LookupError(const std::function<void()>& lookup) {
        try {
            lookup();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }

    fs::path root_;
};

TEST_F(CoreConfigs, WithNoCatalogMarkedSelectedTheFirstLoadedServes) {
    Catalog("A.json", false, "Configs/Red.json");
    Catalog("B.json", false, "Configs/Blue.json");
    Load();
    const auto& catalogs = ConfigsCatalogsManager::catalogs();
    ASSERT_EQ(catalogs.size(), 2u);
    // The load itself marks a catalog when none of its type is marked. The test counts on A.json
    // being loaded before B.json.
    EXPECT_TRUE(catalogs[0]->selected);
    EXPECT_FALSE(catalogs[1]->selected);
    // The six-digit colour #FF0000 is read as red with an alpha of 1.
    EXPECT_EQ(FirstColour(), glm::vec4(1, 0, 0, 1));
}

TEST_F(CoreConfigs, TheOnlyCatalogMarkedSelectedStaysTheOneThatServes) {
    Catalog("A.json", false, "Configs/Red.json");
    Catalog("B.json", true, "Configs/Blue.json");
    Load();
    EXPECT_FALSE(ConfigsCatalogsManager::catalogs()[0]->selected);
    EXPECT_TRUE(ConfigsCatalogsManager::catalogs()[1]->selected);
    EXPECT_EQ(FirstColour(), glm::vec4(0, 0, 1, 1));
}

TEST_F(CoreConfigs, TwoSelectedCatalogsOfOneTypeServeFromTheFirstThatHoldsTheConfig) {
    Catalog("A.json", true, "Configs/Red.json");
    Catalog("B.json", true, "Configs/Blue.json");
    Load();
    // Selected catalogs are searched in load order and the search stops at the first hit, so
    // Blue.json in the second catalog is never reached.
    EXPECT_EQ(FirstColour(), glm::vec4(1, 0, 0, 1));
}

TEST_F(CoreConfigs, AConfigOnlyInAnUnselectedCatalogIsNotFound) {
    Catalog("A.json", true, nullptr);
    // Replaces the file written just above with one that holds a game config but no colour config.
    Write("Resources/A.json",
          R"({"type": "GameConfigsCatalog", "fields": {"selected": true, "gameConfig": "Configs/Game.json"}})");
    Catalog("B.json", false, "Configs/Blue.json");
    Load();
    // The search does not fall back to unselected catalogs, even though B.json holds the config.
    // The message is compared exactly, including its runs of three spaces.
    EXPECT_EQ(LookupError([] { ConfigsCatalogsManager::GetConfig<ColorConfig>(); }),
              "Requested config with type   ColorConfig   does not exists in any configs catalogs!");
    EXPECT_EQ(ConfigsCatalogsManager::GetConfig<GameConfig>()->PlayerDataKey, "playerData");
}

TEST_F(CoreConfigs, ALookupIsForgottenWhenTheCatalogsAreLoadedAgainOrReset) {
    Catalog("A.json", false, "Configs/Red.json");
    Load();
    ColorConfig* first = ConfigsCatalogsManager::GetConfig<ColorConfig>();
    // Within one load, repeated lookups must give the same object.
    EXPECT_EQ(ConfigsCatalogsManager::GetConfig<ColorConfig>(), first);
    ConfigsCatalogsManager::Reset();
    EXPECT_EQ(LookupError([] { ConfigsCatalogsManager::GetConfig<ColorConfig>(); }),
              "Requested config with type   ColorConfig   does not exists in any configs catalogs!");
    Load();
    EXPECT_EQ(FirstColour(), glm::vec4(1, 0, 0, 1));
    // The pointer from the first load is not used again after the reset; the fresh lookup is
    // compared with what the reloaded catalog itself holds.
    EXPECT_EQ(ConfigsCatalogsManager::GetConfig<ColorConfig>(),
              ConfigsCatalogsManager::catalogs()[0]->GetConfig<ColorConfig>());
}

TEST_F(CoreConfigs, ASubclassInABaseTypedFieldServesOnlyItsOwnType) {
    Catalog("A.json", true, "Configs/Special.json");
    Load();
    // Lookups go by the config's actual type, not by the declared type of its field. The file sits
    // in the colour field, yet only a request for TestColorConfig finds it.
    EXPECT_EQ(ConfigsCatalogsManager::GetConfig<TestColorConfig>()->Res_Colllect_Radius, 3.0f);
    EXPECT_EQ(LookupError([] { ConfigsCatalogsManager::GetConfig<ColorConfig>(); }),
              "Requested config with type   ColorConfig   does not exists in any configs catalogs!");
}

TEST_F(CoreConfigs, CatalogsOfDifferentTypesAreAllSelectedAndAnEmptyOneIsOnlyAWarning) {
    Catalog("A.json", false, "Configs/Red.json");
    Write("Resources/Adapters.json", R"({"type": "Adapters.AdaptersConfigsCatalog", "fields": {}})");
    // Must exist before the load, because it sees only messages logged after it has subscribed.
    core_test::LogRecorder log;
    Load();
    // Selection is settled separately for each catalog type. Each file here is the only one of its
    // type, so both end up selected although A.json says false.
    for (auto* c : ConfigsCatalogsManager::catalogs()) EXPECT_TRUE(c->selected) << c->name();
    auto warnings = log.FindContaining("does not have any configs!");
    ASSERT_EQ(warnings.size(), 1u);
    // The catalog goes by its file name without the extension, and the warning is wrapped in the
    // yellow colour tag.
    EXPECT_EQ(warnings[0].text, "<color=#FFEB04>Catalog Adapters does not have any configs!</color>");
    EXPECT_EQ(warnings[0].type, platform::log::LogType::Warning);
    EXPECT_NE(ConfigsCatalogsManager::GetCatalog<Adapters::AdaptersConfigsCatalog>(), nullptr);
    EXPECT_EQ(FirstColour(), glm::vec4(1, 0, 0, 1));
}

TEST_F(CoreConfigs, NoResourceFolderThrowsAndAnEmptyOneIsAccepted) {
    fs::remove_all(root_ / "Resources");
    platform::assets::Assets::SetRoot(root_);
    EXPECT_EQ(LookupError([] { ConfigsCatalogsManager::LoadCatalogs(); }),
              "No catalogs found at any Resource folder root");
    // An existing but empty folder gives an empty catalog list, so the error moves from the load
    // to the first lookup.
    fs::create_directories(root_ / "Resources");
    Load();
    EXPECT_TRUE(ConfigsCatalogsManager::catalogs().empty());
    EXPECT_EQ(LookupError([] { ConfigsCatalogsManager::GetConfig<GameLevelsConfig>(); }),
              "Requested config with type   GameLevelsConfig   does not exists in any configs catalogs!");
}

TEST_F(CoreConfigs, TwoFieldsWithConfigsOfOneTypeFailTheLoad) {
    Write("Resources/Twin.json",
          R"({"type": "TwinCatalog", "fields": {"first": "Configs/Red.json", "second": "Configs/Blue.json"}})");
    platform::assets::Assets::SetRoot(root_);
    const std::string error = LookupError([] { ConfigsCatalogsManager::LoadCatalogs(); });
    // The message has to name both the catalog and the second field, where the clash appears, so
    // that the author of the data can find it.
    EXPECT_NE(error.find("Catalog Twin"), std::string::npos) << error;
    EXPECT_NE(error.find("second"), std::string::npos) << error;
}

TEST_F(CoreConfigs, AConfigOfTheWrongTypeInAFieldNamesTheFileAndField) {
    Write("Resources/A.json", R"({"type": "GameConfigsCatalog", "fields": {"colorConfig": "Configs/Game.json"}})");
    platform::assets::Assets::SetRoot(root_);
    try {
        ConfigsCatalogsManager::LoadCatalogs();
        // Reached only if the load accepts the wrong type, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE();
    } catch (const platform::assets::LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Resources/A.json"), std::string::npos) << what;
        EXPECT_NE(what.find("colorConfig"), std::string::npos) << what;
        EXPECT_NE(what.find("expected a ColorConfig, got GameConfig"), std::string::npos) << what;
    }
}

}  // namespace
