#pragma once
// The AI's world built in code, without physics: bare objects carrying a Gexa with their
// neighbour lists set directly, a world manager whose lists the test fills, opponents and
// pickups. For the mission bookkeeping, the route searches and the opponent's logic.

#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/allocate_res.h"
#include "gameplay/enemy.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "platform/scene/scene.h"

namespace gameplay_test {

// A tile at a position; its grid index is `index`.
Gexa* MakeTile(platform::scene::Scene& scene, const glm::vec3& position, int index);
// Appends each tile to the other's neighbour list.
void Link(Gexa* a, Gexa* b);
// Raised like an island tile: solid, not capturable.
void RaiseAsIsland(Gexa* tile, int islandIndex);

// Where tile (row, column) of a level grid stands (tile radius 1).
glm::vec3 HexPosition(int row, int column);

// A rows x columns grid in the tile template's geometry, indexed row by row; neighbour lists
// in the order of the template's six probes.
class HexGrid {
public:
    HexGrid(platform::scene::Scene& scene, int rows, int columns);
    Gexa* at(int row, int column) const { return tiles_[static_cast<std::size_t>(row * columns_ + column)]; }
    const std::vector<Gexa*>& tiles() const { return tiles_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    int rows_;
    int columns_;
    std::vector<Gexa*> tiles_;
};

// A world manager on its own object; it is never built (no frame runs its Start), the test
// fills _allGexa, allAllocateres and the island numbers itself.
GexaHelper* MakeWorld(platform::scene::Scene& scene);
// An opponent at a position with a destination setter (its agent's target) and the mission
// list of the opponent template; registered with the world manager when one exists.
Enemy* MakeEnemy(platform::scene::Scene& scene, const glm::vec3& position);
// A pickup of `owner` lying on `tile`, listed by the world manager.
AllocateRes* MakePickup(platform::scene::Scene& scene, GexaHelper& world, Unit* owner, Gexa* tile);
// One entry per mission the opponents use, in the template's order.
std::vector<ChoisePart> MissionList();
// The entry of a mission (the first one).
ChoisePart* Entry(Unit& unit, StateEnemy state);

}  // namespace gameplay_test
