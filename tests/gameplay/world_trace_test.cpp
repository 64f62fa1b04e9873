// The `world` trace: its helpers write one tab-separated line each and nothing while off;
// and the built game, started on each authored level through the saved player data, reports
// in its trace the grid, the tiles raised per island, the characters, the shops and the goal
// building that the level file describes, without an error line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "gameplay/world_trace.h"
#include "platform/assets/assets.h"
#include "platform/prefs/player_prefs.h"
#include "platform/trace/trace.h"
#include "tests/gameplay/support/game_run.h"

namespace {

namespace fs = std::filesystem;
using platform::assets::Json;

// ---- Helpers ----

class TraceLines : public ::testing::Test {
protected:
    // The sink joins type and text with a bar, so one traced line becomes one string such as
    // "Trace.world|goal\t38". The lambda holds this, so it must not stay installed after the
    // fixture is gone.
    void SetUp() override {
        platform::trace::Trace::SetSink([this](std::string_view type, std::string_view text) {
            lines.push_back(std::string(type) + "|" + std::string(text));
        });
    }
    // Categories and sink are static state shared by the whole test process. Without this reset
    // the next test would start with tracing on and a sink that writes into a destroyed vector.
    void TearDown() override {
        platform::trace::Trace::DisableAll();
        platform::trace::Trace::SetSink(nullptr);
    }
    std::vector<std::string> lines;
};

// No category is enabled here, so the helpers run with the sink installed and still must not reach
// it.
TEST_F(TraceLines, NothingIsWrittenWhileTheCategoryIsOff) {
    world_trace::GridBuilt(3, 4, 12);
    world_trace::LevelResult(true, "goal", nullptr);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(world_trace::Active());
}

TEST_F(TraceLines, BuildAndPlayLinesAreTabSeparated) {
    platform::trace::Trace::EnableList("world");
    ASSERT_TRUE(world_trace::Active());
    world_trace::GridBuilt(3, 4, 12);
    world_trace::IslandRaised(1, 29, 7);
    world_trace::DecorRaised(24, 6);
    world_trace::PickupsDealt(0, 7, 3);
    world_trace::ShopPlaced("Shop_0", Owner::Enemy, 22);
    world_trace::GoalPlaced(38);
    world_trace::ShopOwned("Shop_1", nullptr, Owner::None);
    world_trace::LevelResult(false, "finish", nullptr);
    // The table fixes the text form of special values: a null entity is written as "-", a false
    // result as "lost", and an owner by its name, with None written out.
    const std::vector<std::string> expected = {"Trace.world|grid\t3\t4\t12",
                                               "Trace.world|island\t1\t29\t7",
                                               "Trace.world|decor\t24\t6",
                                               "Trace.world|dealt\t0\t7\t3",
                                               "Trace.world|shop\tShop_0\tEnemy\t22",
                                               "Trace.world|goal\t38",
                                               "Trace.world|shop-owned\tShop_1\t-\tNone",
                                               "Trace.world|level\tlost\tfinish\t-"};
    EXPECT_EQ(lines, expected);
}

// ---- The built game on every level ----

std::vector<std::string> Split(const std::string& line) {
    // An empty field between two tabs is kept, but a tab at the very end adds no field and an
    // empty line gives an empty vector. Callers therefore check the size before they index.
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

// The fields after the type column of every world trace line.
std::vector<std::vector<std::string>> WorldLines(const gameplay_test::CommandOutput& run) {
    std::vector<std::vector<std::string>> out;
    for (const auto& l : run.lines) {
        auto f = Split(l);
        // The second column holds the trace type. Asking for three fields guards f[1] and also
        // leaves at least one field in each result, so the caller can read f[0] without a check.
        if (f.size() >= 3 && f[1] == "Trace.world") out.emplace_back(f.begin() + 2, f.end());
    }
    return out;
}

// The index counts from zero and goes into the saved player data, which is how the game learns
// which level to start. Process id and index in the file name keep parallel runs from sharing one
// database.
gameplay_test::CommandOutput RunLevel(int levelIndex) {
    const fs::path prefs = fs::temp_directory_path() /
                           ("world-trace-" + std::to_string(::getpid()) + "-" + std::to_string(levelIndex) + ".sqlite");
    // A file left by an earlier process with the same id would bring old player data into the run.
    fs::remove(prefs);
    {
        // The inner braces end the life of this store handle before the game is started on the
        // same database file.
        auto store = platform::prefs::MakeSqliteStore(prefs.string());
        store->SetString("playerData",
                         "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" + std::to_string(levelIndex) +
                             ",\"Core.PlayerData.PlayerGameLevelCountComponent\":0,"
                             "\"Core.PlayerData.PlayerMoneyComponent\":0,"
                             "\"Core.PlayerData.PlayerTotalScoreComponent\":0}");
    }
    // Standard error is merged into standard output, so error lines written to either stream reach
    // the caller's checks. The fixed seed and frame count keep runs alike and short.
    const std::string command = std::string("'") + HEXISLAND_EXE + "' --headless --seed 1 --frames 10 --prefs '" +
                                prefs.string() + "' --assets '" + HEX_SOURCE_DIR + "/assets' --trace world 2>&1";
    gameplay_test::CommandOutput run = gameplay_test::RunCommand(command);
    fs::remove(prefs);
    return run;
}

// What the level file says, worked out from the grid geometry of the tile template.
struct Expected {
    // Entries are kept as space-separated strings in the field order of the trace, so they compare
    // directly with what Joined makes of a trace line.
    int rows = 0, columns = 0;
    std::vector<std::string> islands;  // "number centre raised"
    std::vector<std::string> decor;    // "tile raised"
    std::vector<std::string> units;    // "side tile"
    std::vector<std::string> shops;    // "name side tile"
    std::string goal;
};

// Indices run row by row, and odd rows are shifted back by half a tile. With 4 columns, index 5 is
// row 1, column 1, at about (1.5, 0.866). Index 4 lies at (1.5, -0.866), which is 1.732 from tile
// 0, the same as the step between two tiles of one row.
glm::vec2 TileAt(int index, int columns) {
    const int r = index / columns, c = index % columns;
    return {1.5f * static_cast<float>(r), 1.7320508f * static_cast<float>(c) - (r % 2 ? 0.8660254f : 0.0f)};
}

// Distance from a point to the tile's hexagon (circumradius 1, corners on the x axis).
float HexDistance(glm::vec2 p, glm::vec2 centre) {
    const glm::vec2 d = p - centre;
    bool inside = true;
    float best = 1e9f;
    for (int k = 0; k < 6; ++k) {
        const float a0 = 1.0471976f * static_cast<float>(k), a1 = 1.0471976f * static_cast<float>(k + 1);
        const glm::vec2 a(std::cos(a0), std::sin(a0)), b(std::cos(a1), std::sin(a1));
        const glm::vec2 e = b - a;
        // The corners run counter-clockwise, so a negative cross product puts the point on the
        // outer side of this edge. One such edge is enough to be outside.
        if (e.x * (d.y - a.y) - e.y * (d.x - a.x) < 0.0f) inside = false;
        // Clamping keeps the nearest point on the edge itself; beyond an end the corner counts
        // instead of the edge's extended line.
        const float t = std::clamp(glm::dot(d - a, e) / glm::dot(e, e), 0.0f, 1.0f);
        best = std::min(best, glm::distance(d, a + t * e));
    }
    // A point inside has distance 0, so a tile is always within reach of its own centre. The
    // centre of a direct neighbour is 1.732 away, less 0.866 to the shared edge, which gives
    // 0.866.
    return inside ? 0.0f : best;
}

// Tiles a sphere of the radius around the tile touches; none may sit on the edge.
std::set<int> Around(int centre, float radius, int tiles, int columns) {
    // With radius 1 the centre tile at 0 and its neighbours at 0.866 are in, and the next nearest
    // tiles at 2.0 are out: seven tiles, or fewer at the border of the grid.
    std::set<int> out;
    for (int i = 0; i < tiles; ++i) {
        const float d = HexDistance(TileAt(centre, columns), TileAt(i, columns));
        // Within 0.02 of the radius, rounding could decide whether a tile counts. The test then
        // fails with the tile named instead of expecting an arbitrary number.
        EXPECT_GT(std::abs(d - radius), 0.02f) << "tile " << i << " sits on the edge of the radius around " << centre;
        if (d <= radius) out.insert(i);
    }
    return out;
}

Expected FromLevelFile(int n) {
    const Json doc = platform::assets::Assets::ReadJsonFile("levels/level_0" + std::to_string(n) + ".json");
    Json helper;
    // The component is looked for on the direct children of the level object; should several
    // match, the last one is kept.
    for (const Json& child : doc["object"]["children"])
        for (const Json& c : child.value("components", Json::array()))
            if (c["type"] == "GexaHelper") helper = c["fields"];
    Expected e;
    e.rows = helper["_x"];
    e.columns = helper["_y"];
    const int tiles = e.rows * e.columns;
    const float base = helper["_radiusBase"];
    for (const Json& island : helper["_island"]) {
        const int centre = island["CentreNumbGexa"];
        std::set<int> raised = Around(centre, base * island["CountCell"].get<float>(), tiles, e.columns);
        // Cancelled tiles are taken out after the radius test. Erasing a tile that is not in the
        // set changes nothing, so the list may name tiles out of reach.
        for (int cancelled : island.value("CancellGaxaNumb", std::vector<int>{})) raised.erase(cancelled);
        e.islands.push_back(std::to_string(island["index_Island_Number"].get<int>()) + " " + std::to_string(centre) +
                            " " + std::to_string(raised.size()));
    }
    // Entries with tile 0 or owner None stand for no character, so no trace line is expected for
    // them.
    for (const Json& spawn : helper["_UnitSpawn"])
        if (spawn["_index"] != 0 && spawn["_owner"] != "None")
            e.units.push_back(spawn["_owner"].get<std::string>() + " " + std::to_string(spawn["_index"].get<int>()));
    for (const Json& group : helper["_settShop"]) {
        // Numbering restarts in each group and follows the records, not the tiles. A second record
        // with tiles 22 and 30 gives two entries, both named Shop_1.
        int i = 0;
        for (const Json& record : group["_shops"]) {
            for (int tile : record["_index"])
                e.shops.push_back("Shop_" + std::to_string(i) + " " + record["_owner"].get<std::string>() + " " +
                                  std::to_string(tile));
            ++i;
        }
    }
    e.goal = std::to_string(helper["_castle"]["_gexaIndex"].get<int>());
    for (const Json& decor : helper["_decorObjects"]) {
        const int tile = decor["_gexaIndex"];
        std::set<int> raised = Around(tile, base * decor["_radius"].get<float>(), tiles, e.columns);
        for (int cancelled : decor.value("_cancellGexas", std::vector<int>{})) raised.erase(cancelled);
        e.decor.push_back(std::to_string(tile) + " " + std::to_string(raised.size()));
    }
    return e;
}

// Starting at 1 drops the line's keyword: shop, Shop_0, Enemy, 22 becomes "Shop_0 Enemy 22".
std::string Joined(const std::vector<std::string>& fields, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < fields.size(); ++i) out += (i > from ? " " : "") + fields[i];
    return out;
}

class LevelTrace : public ::testing::TestWithParam<int> {};

TEST_P(LevelTrace, TheTraceReportsWhatTheLevelFileDescribes) {
    const int n = GetParam();
    // This root serves the test's own reading of the level file; the game process gets the same
    // folder through its --assets option.
    platform::assets::Assets::SetRoot(fs::path(HEX_SOURCE_DIR) / "assets");
    const Expected e = FromLevelFile(n);
    // Level files are numbered from 1 and the saved level index from 0, so level_01 is played as
    // index 0.
    const gameplay_test::CommandOutput run = RunLevel(n - 1);
    ASSERT_EQ(run.status, 0) << run.Dump();
    for (const auto& l : run.lines) {
        // The tabs on both sides match a whole column, so the word inside a message does not count
        // as an error line.
        EXPECT_EQ(l.find("\tError\t"), std::string::npos) << l;
        EXPECT_EQ(l.find("\tException\t"), std::string::npos) << l;
    }
    std::vector<std::string> grid, islands, decor, units, shops, goal;
    std::vector<std::string> unitNames;
    for (const auto& f : WorldLines(run)) {
        if (f[0] == "grid") grid.push_back(Joined(f, 1));
        if (f[0] == "island") islands.push_back(Joined(f, 1));
        if (f[0] == "decor") decor.push_back(Joined(f, 1));
        if (f[0] == "unit" && f.size() == 4) {
            // The level file gives no names for characters, so the name is split off and checked
            // by itself below.
            unitNames.push_back(f[1]);
            units.push_back(f[2] + " " + f[3]);
        }
        if (f[0] == "shop") shops.push_back(Joined(f, 1));
        if (f[0] == "goal") goal.push_back(Joined(f, 1));
    }
    ASSERT_EQ(grid.size(), 1u) << run.Dump();
    EXPECT_EQ(grid[0],
              std::to_string(e.rows) + " " + std::to_string(e.columns) + " " + std::to_string(e.rows * e.columns));
    // These are ordered comparisons: the game must report things in the order in which the level
    // file lists them.
    EXPECT_EQ(islands, e.islands);
    EXPECT_EQ(decor, e.decor);
    EXPECT_EQ(units, e.units);
    ASSERT_FALSE(unitNames.empty());
    EXPECT_EQ(unitNames[0], "Player");
    // The number is the position among the placed characters counted from 1, and the player takes
    // the first, so the first enemy is Enemy_2.
    for (std::size_t i = 1; i < unitNames.size(); ++i) EXPECT_EQ(unitNames[i], "Enemy_" + std::to_string(i + 1));
    EXPECT_EQ(shops, e.shops);
    EXPECT_EQ(goal, std::vector<std::string>{e.goal});
}

// The end of the range is excluded, so levels 1 to 5 are run.
INSTANTIATE_TEST_SUITE_P(Levels, LevelTrace, ::testing::Range(1, 6));

}  // namespace
