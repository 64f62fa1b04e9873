#pragma once
// A world manager without a level for the pickup, shop, finish and castle tests: it is
// there for its registries, palette and lookups, but builds nothing and drives nothing by
// itself (its component is disabled); a test steps what it needs, or calls the driver's
// frame step through DriveWorld. Characters come from the authored templates and float
// where they are put (no gravity), so a test moves them into and out of trigger volumes.

#include <functional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "gameplay/gameplay_common.h"
#include "tests/gameplay/support/gameplay_fixture.h"

class StateEntity;

namespace gameplay_test {

// Where the tests put a structure (on a tile top at the origin), a character standing in it
// (its pivot 0.6 above the top) and a character well outside it.
inline const glm::vec3 kSite{0.0f, 1.0f, 0.0f};
inline const glm::vec3 kInSite = kSite + glm::vec3(0.0f, 0.6f, 0.0f);
inline const glm::vec3 kOutside = kSite + glm::vec3(7.0f, 0.6f, 0.0f);

class StructureWorld : public GameplayFixture {
public:
    StructureWorld();

    GexaHelper& helper() { return *helper_; }
    // A character of the authored player or opponent template, standing at `position`.
    Unit* AddCharacter(std::string_view templatePath, const glm::vec3& position);
    Unit* AddPlayer(const glm::vec3& position) { return AddCharacter("templates/player.json", position); }
    Unit* AddEnemy(const glm::vec3& position) { return AddCharacter("templates/enemy.json", position); }
    // Moves a character (its body is synced before the next physics step).
    static void MoveTo(Unit& unit, const glm::vec3& position);
    // Shows `count` pieces in the character's backpack.
    static void GivePieces(Unit& unit, int count);

    // A shop of the authored template placed the way the world build places one.
    Shop* PlaceShop(const glm::vec3& position, int floors, Owner owner, int index = 0);
    // The authored goal building at `position`.
    Shop* PlaceGoal(const glm::vec3& position);
    // A solid tile stand-in: a static box on the tile layer with a Gexa, top at y = 1.
    Gexa* AddTile(const glm::vec3& position);

    // Runs fn once every frame, after the Update of the objects made before this call.
    void EveryFrame(std::function<void()> fn);
    // Runs the world driver's frame step every frame (respawn, characters, pick-ups, shops).
    void DriveWorld();
    // Frames until pred holds (at most `limit`); the number run, or -1.
    int RunUntil(const std::function<bool()>& pred, int limit = 600);

    // The AppState entity (made on first use) and its result flags.
    StateEntity* appState();
    bool victory();
    bool defeat();
    void ClearResults();

    // Palette entry k of the world manager: every channel k / 10 so each entry is told apart.
    static glm::vec4 PaletteColor(int k, int channel);

private:
    GexaHelper* helper_ = nullptr;
};

}  // namespace gameplay_test
