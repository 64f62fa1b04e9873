#pragma once
// Worlds for tests: a level object holding one world manager whose fields are the given
// ones over small defaults (the authored tile, character, shop and pickup templates), built
// by the first frame.

#include <string>

#include "gameplay/gexa_helper.h"
#include "platform/assets/assets.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace gameplay_test {

// The tile spacing of the authored tile template.
inline constexpr float kOffsetX = 1.5f;
inline constexpr float kOffsetZ = 1.7320508f;
inline constexpr float kPopravka = 0.8660254f;

// {"object": level root {"World" with a GexaHelper, "Tiles" under it}}; `fields` replace
// the defaults member by member.
platform::assets::Json WorldLevel(const platform::assets::Json& fields, const std::string& rootName = "Level_Test");

class WorldFixture : public GameplayFixture {
public:
    using GameplayFixture::GameplayFixture;
    // Loads the level object and runs one frame, in which the world builds.
    GexaHelper* Build(const platform::assets::Json& fields, const std::string& rootName = "Level_Test");
    // Instantiates a level template of the assets folder and runs one frame.
    GexaHelper* BuildLevelFile(const std::string& path);
    GexaHelper* world() const { return GexaHelper::_instance; }
    Gexa* Tile(int index) const { return world() ? world()->GiveMeGexa(index) : nullptr; }
    // Lines logged as errors since the fixture started.
    int ErrorLines() const;
};

}  // namespace gameplay_test
