/*
 * Turns world events into lists of text fields and passes them, joined, to the trace output. Each
 * event helper puts a fixed tag first, then names and numbers in a fixed order, and sends them
 * through Write. The helpers test the category before building their fields, so a switched-off
 * trace costs no string work; Write repeats the test for callers that use it directly. No state is
 * kept here.
 */
#include "gameplay/world_trace.h"

#include "gameplay/unit.h"
#include "platform/trace/trace.h"

namespace world_trace {

namespace {
constexpr std::string_view kCloneSuffix = "(Clone)";
std::string Num(int value) { return std::to_string(value); }
}  // namespace

bool Active() { return platform::trace::Trace::IsActive(platform::trace::Category::World); }

void Write(const std::vector<std::string>& fields) {
    if (!Active()) return;
    platform::trace::Trace::Write(platform::trace::Category::World, platform::trace::Trace::Join(fields));
}

// Cuts one suffix at the very end: "Enemy_2(Clone)" has 14 characters, the suffix 7, so the first
// 7 remain. A unit without a scene object gives an empty name.
std::string UnitName(const Unit& unit) {
    std::string name = unit.gameObject() ? unit.gameObject()->name() : std::string();
    // The length test comes first because the subtraction is unsigned and would wrap around for a
    // shorter name.
    if (name.size() >= kCloneSuffix.size() &&
        name.compare(name.size() - kCloneSuffix.size(), kCloneSuffix.size(), kCloneSuffix) == 0)
        name.erase(name.size() - kCloneSuffix.size());
    return name;
}

// The return after the switch also covers values outside the enumeration, so the result is never
// null.
const char* SideName(Owner side) {
    switch (side) {
        case Owner::Player: return "Player";
        case Owner::Enemy: return "Enemy";
        case Owner::None: break;
    }
    return "None";
}

void GridBuilt(int rows, int columns, int tiles) {
    if (Active()) Write({"grid", Num(rows), Num(columns), Num(tiles)});
}
void IslandRaised(int islandNumber, int centreTile, int raised) {
    if (Active()) Write({"island", Num(islandNumber), Num(centreTile), Num(raised)});
}
void DecorRaised(int tile, int raised) {
    if (Active()) Write({"decor", Num(tile), Num(raised)});
}
void UnitCreated(const Unit& unit, int spawnTile) {
    if (Active()) Write({"unit", UnitName(unit), SideName(unit._unitOwner), Num(spawnTile)});
}
void PickupsDealt(int island, int pickups, int characters) {
    if (Active()) Write({"dealt", Num(island), Num(pickups), Num(characters)});
}
// The view is copied into a string at once, so the caller's text need only live for the call.
void ShopPlaced(std::string_view shopName, Owner side, int tile) {
    if (Active()) Write({"shop", std::string(shopName), SideName(side), Num(tile)});
}
void GoalPlaced(int tile) {
    if (Active()) Write({"goal", Num(tile)});
}

void TileTaken(int tile, const Unit& newOwner) {
    if (Active()) Write({"tile-taken", Num(tile), UnitName(newOwner)});
}
void PiecePicked(const Unit& unit, int piecesHeld) {
    if (Active()) Write({"piece-picked", UnitName(unit), Num(piecesHeld)});
}
void PieceSpent(const Unit& unit, std::string_view where, int piecesHeld) {
    if (Active()) Write({"piece-spent", UnitName(unit), std::string(where), Num(piecesHeld)});
}
void FightBegun(const Unit& unit, const Unit& rival) {
    if (Active()) Write({"fight-begun", UnitName(unit), UnitName(rival)});
}
// A missing rival is written as "-", which keeps the result in the same column.
void FightEnded(const Unit& unit, const Unit* rival, std::string_view result) {
    if (Active()) Write({"fight-ended", UnitName(unit), rival ? UnitName(*rival) : "-", std::string(result)});
}
void Death(const Unit& unit, std::string_view cause) {
    if (Active()) Write({"death", UnitName(unit), std::string(cause)});
}
// The tile is written as given, so -1 appears in the line as a number.
void Respawn(const Unit& unit, int tile) {
    if (Active()) Write({"respawn", UnitName(unit), Num(tile)});
}
void MissionStarted(const Unit& unit, StateEnemy mission) {
    if (Active()) Write({"mission", UnitName(unit), ToString(mission)});
}
void ShopPaid(std::string_view shopName, const Unit& payer, int paid, int price) {
    if (Active()) Write({"shop-paid", std::string(shopName), UnitName(payer), Num(paid), Num(price)});
}
// The side is passed separately because the owner may be null and then cannot supply one.
void ShopOwned(std::string_view shopName, const Unit* owner, Owner side) {
    if (Active()) Write({"shop-owned", std::string(shopName), owner ? UnitName(*owner) : "-", SideName(side)});
}
void GoalPaid(const Unit& payer, int paid, int price) {
    if (Active()) Write({"goal-paid", UnitName(payer), Num(paid), Num(price)});
}
// by may be null when no character decided the level; the last column then holds "-".
void LevelResult(bool won, std::string_view how, const Unit* by) {
    if (Active()) Write({"level", won ? "won" : "lost", std::string(how), by ? UnitName(*by) : "-"});
}

}  // namespace world_trace
