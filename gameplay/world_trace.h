#pragma once
// The `world` trace category (--trace world): one tab-separated line per thing the world
// does that a player would see. Every helper returns at once while the category is off, so
// callers need no test of their own. The line formats are listed in the README.
//
// Names: a character is named by its scene object's name without the "(Clone)" a clone
// gets ("Player", "Enemy_2"); a shop by its object's name ("Shop_0"); tiles by their index.

#include <string>
#include <string_view>
#include <vector>

#include "gameplay/gameplay_common.h"
#include "gameplay/state_enemy.h"

namespace world_trace {
bool Active();
// Writes the fields joined by tabs when `--trace world` is on.
void Write(const std::vector<std::string>& fields);

// The names used in the lines.
std::string UnitName(const Unit& unit);
const char* SideName(Owner side);

// ---- The build ----
// grid <rows> <columns> <tiles>
void GridBuilt(int rows, int columns, int tiles);
// island <number> <centre tile> <tiles raised>
void IslandRaised(int islandNumber, int centreTile, int raised);
// decor <tile> <tiles raised>
void DecorRaised(int tile, int raised);
// unit <name> <side> <spawn tile>
void UnitCreated(const Unit& unit, int spawnTile);
// dealt <island> <pickups> <characters>
void PickupsDealt(int island, int pickups, int characters);
// shop <name> <side> <tile>
void ShopPlaced(std::string_view shopName, Owner side, int tile);
// goal <tile>
void GoalPlaced(int tile);

// ---- Play ----
// tile-taken <tile> <new owner>
void TileTaken(int tile, const Unit& newOwner);
// piece-picked <character> <pieces held after>
void PiecePicked(const Unit& unit, int piecesHeld);
// piece-spent <character> <where: tile, shop, goal, castle, ...> <pieces held after>
void PieceSpent(const Unit& unit, std::string_view where, int piecesHeld);
// fight-begun <character> <rival>
void FightBegun(const Unit& unit, const Unit& rival);
// fight-ended <character> <rival or -> <result: won, lost, even, broken off, ...>
void FightEnded(const Unit& unit, const Unit* rival, std::string_view result);
// death <character> <cause: fell, tile, ...>
void Death(const Unit& unit, std::string_view cause);
// respawn <character> <spawn tile or -1>
void Respawn(const Unit& unit, int tile);
// mission <character> <mission>
void MissionStarted(const Unit& unit, StateEnemy mission);
// shop-paid <shop> <payer> <paid> <price>
void ShopPaid(std::string_view shopName, const Unit& payer, int paid, int price);
// shop-owned <shop> <new owner or -> <side>
void ShopOwned(std::string_view shopName, const Unit* owner, Owner side);
// goal-paid <payer> <paid> <price>
void GoalPaid(const Unit& payer, int paid, int price);
// level <won|lost> <how: goal, finish, ...> <character or ->
void LevelResult(bool won, std::string_view how, const Unit* by);
}  // namespace world_trace
