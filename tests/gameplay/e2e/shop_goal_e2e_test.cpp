// The built game, headless, plays the first level with a committed script of joystick drags:
// the player buys a shop in full and pays the goal building in full, which wins the level,
// and `--trace world` shows every payment. The level is played without its opponent and
// with the goal building on the second island: as authored, the opponent reaches the finish
// within seconds, and any character entering the finish ends the player's steering.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/gameplay/support/game_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr int kFrames = 400;
constexpr int kGoalTile = 68;  // on the second island, away from its pieces
const char* const kScript = HEX_SOURCE_DIR "/tests/gameplay/scripts/shop_and_goal_level_01.txt";

// The world manager's fields of a level template.
ordered_json* WorldFields(ordered_json& object) {
    for (auto& component : object["components"])
        if (component["type"] == "GexaHelper") return &component["fields"];
    for (auto& child : object["children"])
        if (ordered_json* found = WorldFields(child)) return found;
    return nullptr;
}

// A copy of the authored assets whose first level has no opponent and its goal building on
// the second island.
fs::path PrepareAssets(const fs::path& root) {
    fs::remove_all(root);
    fs::copy(HEX_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
    const fs::path level = root / "levels" / "level_01.json";
    ordered_json document;
    std::ifstream(level) >> document;
    ordered_json* world = WorldFields(document["object"]);
    if (!world) return {};
    ordered_json spawns = ordered_json::array();
    for (const auto& spawn : (*world)["_UnitSpawn"])
        if (spawn["_owner"] != "Enemy") spawns.push_back(spawn);
    (*world)["_UnitSpawn"] = spawns;
    (*world)["_castle"]["_gexaIndex"] = kGoalTile;
    std::ofstream(level) << document.dump(2) << "\n";
    return root;
}

gameplay_test::GameRun Play(const fs::path& assets, const fs::path& prefs) {
    return gameplay_test::RunGame(HEXISLAND_EXE, "--headless --seed 1 --frames " + std::to_string(kFrames) +
                                                     " --prefs '" + prefs.string() + "' --assets '" + assets.string() +
                                                     "' --script '" + kScript + "' --trace world,ui");
}

// The payments "<paid> <price>" in order, one a frame from the first.
void ExpectOnePaymentAFrame(const std::vector<gameplay_test::TraceLine>& payments, int price, const std::string& tail) {
    ASSERT_EQ(static_cast<int>(payments.size()), price) << tail;
    for (int k = 0; k < price; ++k) {
        const gameplay_test::TraceLine& l = payments[static_cast<std::size_t>(k)];
        EXPECT_EQ(l.fields[l.fields.size() - 2], std::to_string(k + 1)) << tail;
        EXPECT_EQ(l.fields.back(), std::to_string(price)) << tail;
        EXPECT_EQ(l.frame, payments.front().frame + k) << tail;
    }
}

TEST(ShopAndGoalScript, UsesJoystickDragsOnly) {
    int events = 0;
    EXPECT_EQ(gameplay_test::NonTouchEvents(kScript, events), std::vector<std::string>{});
    EXPECT_GT(events, 0) << kScript;
}

TEST(ShopAndGoalE2E, TheShopIsBoughtAndTheGoalBuildingPaidInFullWhichWinsTheLevel) {
    const std::string tag = std::to_string(::getpid());
    const fs::path assets = PrepareAssets(fs::temp_directory_path() / ("hexisland-shop-goal-assets-" + tag));
    ASSERT_FALSE(assets.empty()) << "the first level has no world manager";
    const fs::path prefs = fs::temp_directory_path() / ("hexisland-shop-goal-" + tag + ".sqlite");
    fs::remove(prefs);
    const gameplay_test::GameRun run = Play(assets, prefs);
    fs::remove(prefs);
    fs::remove_all(assets);
    ASSERT_EQ(run.status, 0) << run.Tail();
    EXPECT_EQ(run.Count("\tException\t"), 0) << run.Tail();

    // The opponent's shop: three pieces, one a frame, then it is the player's.
    const std::vector<gameplay_test::TraceLine> shopPaid = run.World({"shop-paid", "Shop_1", "Player"});
    ExpectOnePaymentAFrame(shopPaid, 3, run.Tail());
    const std::vector<gameplay_test::TraceLine> owned = run.World({"shop-owned", "Shop_1", "Player", "Player"});
    ASSERT_EQ(owned.size(), 1u) << run.Tail();
    EXPECT_EQ(owned[0].frame, shopPaid.back().frame);

    // The goal building: five pieces, one a frame; the last one wins.
    const std::vector<gameplay_test::TraceLine> goalPaid = run.World({"goal-paid", "Player"});
    ExpectOnePaymentAFrame(goalPaid, 5, run.Tail());
    EXPECT_GT(goalPaid.front().frame, owned[0].frame);
    const std::vector<gameplay_test::TraceLine> won = run.World({"level", "won"});
    ASSERT_EQ(won.size(), 1u) << run.Tail();
    EXPECT_EQ(won[0].fields, (std::vector<std::string>{"level", "won", "goal", "Player"}));
    EXPECT_EQ(won[0].frame, goalPaid.back().frame);
    EXPECT_TRUE(run.World({"level", "lost"}).empty()) << run.Tail();
    EXPECT_GE(run.FirstFrame("Trace.ui\tVictoryScreen\tshown"), won[0].frame) << run.Tail();
}

}  // namespace
