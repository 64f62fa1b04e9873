/*
 * Turns a set of world fields into a level template and instantiates it, so a test can have its
 * own world without a file on disk. Build passes the JSON on as text, BuildLevelFile passes a
 * path; each then runs one frame before it reads the world pointer.
 */
#include "tests/gameplay/support/world_fixture.h"

#include "platform/log/engine_log.h"

namespace gameplay_test {

using platform::assets::Json;

Json WorldLevel(const Json& fields, const std::string& rootName) {
    Json helper = {
        {"_gexaPrefab", "templates/tile.json"},
        {"_playerPrefab", "templates/player.json"},
        {"_enemyPrefab", "templates/enemy.json"},
        {"_ShopPrefab", "templates/shop.json"},
        {"_allocateResPl", "templates/dropped_piece.json"},
        {"colorChanger", "Resources/Configs/ColorChanger.json"},
        {"_parent", {{"ref", "tiles"}}},
        {"_radiusBase", 1.75},
        {"_x", 3},
        {"_y", 4},
    };
    // Overrides work on whole top-level keys, not as a deep merge: a given "_parent" replaces the
    // full reference object, and a key without a default, such as "_island", is added.
    for (auto it = fields.begin(); it != fields.end(); ++it) helper[it.key()] = it.value();
    // The id "tiles" has to stay equal to the "ref" in the `_parent` default above.
    Json world = {{"name", "World"},
                  {"components", Json::array({{{"type", "GexaHelper"}, {"fields", helper}}})},
                  {"children", Json::array({{{"name", "Tiles"}, {"id", "tiles"}}})}};
    return {{"object", {{"name", rootName}, {"children", Json::array({world})}}}};
}

GexaHelper* WorldFixture::Build(const Json& fields, const std::string& rootName) {
    InstantiateJson(WorldLevel(fields, rootName).dump());
    RunFrame();
    return world();
}

GexaHelper* WorldFixture::BuildLevelFile(const std::string& path) {
    Instantiate(path);
    RunFrame();
    return world();
}

int WorldFixture::ErrorLines() const {
    int n = 0;
    for (const auto& line : const_cast<WorldFixture*>(this)->log().lines())
        if (line.type == platform::log::LogType::Error) ++n;
    return n;
}

}  // namespace gameplay_test
