/*
 * Checks how JSON files in a temporary asset tree become typed config objects, and which problems
 * are reported when they cannot. The fixture registers a small family of types with their bases
 * and fields, and each test writes files and then loads them by path, by type or by type name. A
 * file is turned into one shared instance that references from other files also point to. Loaded
 * assets and the root are static state, so the root has to be set before anything is loaded, and
 * setting it again starts afresh.
 */
#include "platform/assets/assets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/assets/types.h"

using platform::assets::Asset;
using platform::assets::Assets;
using platform::assets::LoadError;
using platform::assets::TypeRegistry;

namespace fs = std::filesystem;

struct Config : Asset {};
// A leaf outside the catalog branch, so it serves both as a reference target and as a wrong type
// when catalogs are asked for.
struct ColourConfig : Config {
    std::vector<glm::vec4> colours;
    float radius = 0;
};
struct Catalog : Config {
    bool selected = false;
};
// The JSON gives this reference as a path; loading resolves it to the shared instance, and the
// pointer does not own it.
struct GameCatalog : Catalog {
    ColourConfig* colourConfig = nullptr;
};
// A sibling of GameCatalog: found when Catalog is asked for, but refused where a ColourConfig is
// expected.
struct AdaptersCatalog : Catalog {
    std::string id;
};
// Can refer to its own type, which is what a reference cycle needs.
struct Looped : Config {
    Looped* next = nullptr;
};

namespace {

class AssetsTest : public ::testing::Test {
protected:
    // The folder carries the name of the running test, so tests do not see each other's files, and
    // remains of an earlier run are deleted first.
    void SetUp() override {
        root = fs::path(::testing::TempDir()) /
               ("assets_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        Assets::SetRoot(root);
        // Registration is repeated for each test under the same names, so the registry has to
        // accept a type again.
        TypeRegistry::Asset<Config>("Config");
        TypeRegistry::Asset<ColourConfig>("ColourConfig")
            .Base<Config>()
            .Field("colours", &ColourConfig::colours)
            .Field("radius", &ColourConfig::radius);
        // The base link has two effects: a search for Catalog also finds the derived types, and
        // their files may set the inherited field selected.
        TypeRegistry::Asset<Catalog>("Catalog").Base<Config>().Field("selected", &Catalog::selected);
        TypeRegistry::Asset<GameCatalog>("GameCatalog")
            .Base<Catalog>()
            .Field("colourConfig", &GameCatalog::colourConfig);
        TypeRegistry::Asset<AdaptersCatalog>("AdaptersCatalog").Base<Catalog>().Field("id", &AdaptersCatalog::id);
        TypeRegistry::Asset<Looped>("Looped").Field("next", &Looped::next);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is completely on
        // disk before the next load. An existing file is overwritten.
        std::ofstream(root / rel) << text;
    }
    // An empty result means that the call did not throw a LoadError; any other exception passes
    // through and fails the test.
    std::vector<std::string> Problems(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const LoadError& e) {
            return e.problems();
        }
        return {};
    }
    fs::path root;
};

TEST_F(AssetsTest, LoadAllFindsEveryConfigOfATypeInEveryResourceFolder) {
    Write("Resources/B_Game.json",
          R"({"type": "GameCatalog", "fields": {"selected": true, "colourConfig": "Configs/Colours.json"}})");
    Write("Resources/A_Adapters.json", R"({"type": "AdaptersCatalog", "fields": {"id": "ads"}})");
    Write("Resources/Sub/C_Game.json", R"({"type": "GameCatalog"})");
    Write("Plugins/Resources/D_Game.json", R"({"type": "GameCatalog"})");
    // A JSON file without a type and a text file lie among the configs and must be skipped without
    // a problem being reported.
    Write("Resources/level.json", R"({"object": {"name": "not a config"}})");
    Write("Resources/notes.txt", "ignored");
    Write("Configs/Colours.json",
          R"({"type": "ColourConfig", "fields": {"colours": ["#FF0000", [0, 1, 0, 0.5]], "radius": 2}})");

    // Folders named Resources count at different depths below the root, and the list is sorted by
    // path.
    EXPECT_EQ(Assets::resourceRoots(), (std::vector<fs::path>{root / "Plugins/Resources", root / "Resources"}));
    const auto catalogs = Assets::LoadAll<Catalog>();
    std::vector<std::string> paths;
    for (auto* c : catalogs) paths.push_back(c->path());
    // The order follows the full path and not the order of writing, so the file under Plugins
    // comes first although it was written last among the catalogs.
    EXPECT_EQ(paths, (std::vector<std::string>{"Plugins/Resources/D_Game.json", "Resources/A_Adapters.json",
                                               "Resources/B_Game.json", "Resources/Sub/C_Game.json"}));
    // The three are B, C and D. The Sub folder holds just C, a GameCatalog, so asking it for
    // adapters finds nothing, while a search by the name Catalog counts derived types as well.
    EXPECT_EQ(Assets::LoadAll<GameCatalog>().size(), 3u);
    EXPECT_EQ(Assets::LoadAll<AdaptersCatalog>("Sub").size(), 0u);
    EXPECT_EQ(Assets::LoadAllOfType("Catalog").size(), 4u);
    EXPECT_EQ(Assets::LoadAllOfType("AdaptersCatalog").size(), 1u);

    // A single load takes the path from the asset root, with the Resources folder included.
    auto* game = Assets::Load<GameCatalog>("Resources/B_Game.json");
    EXPECT_TRUE(game->selected);
    EXPECT_EQ(game->name(), "B_Game");
    ASSERT_NE(game->colourConfig, nullptr);
    EXPECT_EQ(game->colourConfig, Assets::Load<ColourConfig>("Configs/Colours.json")) << "one instance per file";
    ASSERT_EQ(game->colourConfig->colours.size(), 2u);
    // A colour given with six digits gets alpha 1; the array form states its own alpha of 0.5.
    EXPECT_EQ(game->colourConfig->colours[0], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(game->colourConfig->colours[1], glm::vec4(0, 1, 0, 0.5f));
    EXPECT_FLOAT_EQ(game->colourConfig->radius, 2.0f);
}

TEST_F(AssetsTest, NoResourceFolderMeansNoRootsAndNothingLoaded) {
    // The file is a valid config, but it lies outside any Resources folder, so the search does not
    // reach it.
    Write("Configs/Colours.json", R"({"type": "ColourConfig"})");
    EXPECT_TRUE(Assets::resourceRoots().empty());
    EXPECT_TRUE(Assets::LoadAll<Catalog>().empty());
}

TEST_F(AssetsTest, ProblemsNameTheFileAndTheField) {
    struct Case {
        const char* file;
        const char* text;
        // These are the expected beginnings of the messages, in order.
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"Resources/a.json", R"({"type": "Nope"})", {"Resources/a.json: unknown config type \"Nope\""}},
        {"Resources/a.json",
         R"({"type": "ColourConfig", "fields": {"colours": ["#FF0000", "red"]}})",
         {"Resources/a.json: colours[1]: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"red\""}},
        {"Resources/a.json",
         R"({"type": "ColourConfig", "fields": {"radius": 1, "radios": 2}})",
         {"Resources/a.json: radios: unknown field of ColourConfig (its fields: colours, radius)"}},
        {"Resources/a.json",
         R"({"type": "GameCatalog", "fields": {"colourConfig": "Configs/Missing.json"}})",
         {"Resources/a.json: colourConfig: cannot load 'Configs/Missing.json'",
          "  Configs/Missing.json: file not found"}},
        {"Resources/a.json",
         R"({"type": "GameCatalog", "fields": {"colourConfig": "Resources/b.json"}})",
         {"Resources/a.json: colourConfig: 'Resources/b.json' is AdaptersCatalog, not ColourConfig"}},
        {"Resources/a.json", R"({"type": "GameCatalog", "extra": 1})", {"Resources/a.json: unknown member \"extra\""}},
        {"Resources/a.json", R"([1, 2])", {"Resources/a.json: expected a JSON object at the top, got an array"}},
        {"Resources/a.json",
         R"({"type": "GameCatalog", "fields": {"selected": 1}})",
         {"Resources/a.json: selected: expected true or false, got an integer"}},
    };
    for (const Case& c : cases) {
        Assets::SetRoot(root);  // forget what was loaded
        // This file is valid and adds no problem of its own; one case refers to it to get a
        // reference of the wrong type.
        Write("Resources/b.json", R"({"type": "AdaptersCatalog"})");
        Write(c.file, c.text);
        // The ColourConfig cases show that a broken file is reported even when its type is not the
        // one asked for.
        const auto problems = Problems([] { Assets::LoadAll<Catalog>(); });
        // The number of problems must match exactly, which also keeps the indexing below within
        // both lists.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.text << "\n" << (problems.empty() ? "" : problems[0]);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].substr(0, c.problems[i].size()), c.problems[i]) << c.text;
        // Each case writes the same path, so the file is removed to leave nothing behind for the
        // next one.
        fs::remove(root / c.file);
    }
}

TEST_F(AssetsTest, WrongTypeAndMissingFilesAreReported) {
    Write("Configs/A.json", R"({"type": "AdaptersCatalog"})");
    EXPECT_EQ(Problems([] { Assets::Load<ColourConfig>("Configs/A.json"); }),
              (std::vector<std::string>{"Configs/A.json: is AdaptersCatalog, not ColourConfig"}));
    const auto missing = Problems([] { Assets::Load("Configs/None.json"); });
    ASSERT_EQ(missing.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test
    // and the message may go on after it.
    EXPECT_EQ(missing[0].rfind("Configs/None.json: file not found", 0), 0u);
    // A missing file is looked for again later.
    Write("Configs/None.json", R"({"type": "Config"})");
    // The root is not set again in between, so this passes only if the failed attempt was not
    // remembered.
    EXPECT_NE(Assets::Load("Configs/None.json"), nullptr);
}

TEST_F(AssetsTest, AssetsMayReferToEachOtherInACycle) {
    Write("Configs/A.json", R"({"type": "Looped", "fields": {"next": "Configs/B.json"}})");
    Write("Configs/B.json", R"({"type": "Looped", "fields": {"next": "Configs/A.json"}})");
    // Loading A leads to B, which refers back to A while A is still being read. A has to be known
    // by then, or the two would load each other without end.
    auto* a = Assets::Load<Looped>("Configs/A.json");
    ASSERT_NE(a->next, nullptr);
    // Following the reference twice must lead back to the same object and not to a second copy of
    // A.
    EXPECT_EQ(a->next->next, a);
}

}  // namespace
