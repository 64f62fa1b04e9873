// The tile route searches: the greedy walk, the branching search over raised tiles with its
// budget, the shortcut pass, the route cost and the opponent's route construction.

#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtx/norm.hpp>

#include "platform/random/random.h"

#include "tests/gameplay/support/ai_fixture.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using gameplay_test::HexGrid;
using gameplay_test::Link;
using gameplay_test::MakeTile;

// Looks in a's list alone, so a link entered on one side counts in that direction only. The order
// of the arguments is therefore the direction of travel.
bool AreNeighbours(const Gexa* a, const Gexa* b) {
    for (const Gexa* n : a->_gexaNeighbor)
        if (n == b) return true;
    return false;
}

// Every step of the road goes to a neighbour.
void ExpectConnected(const std::vector<Gexa*>& road) {
    // A road of no tiles or one tile passes without a check, so callers test for emptiness or for
    // the end tiles separately.
    for (std::size_t i = 1; i < road.size(); ++i)
        EXPECT_TRUE(AreNeighbours(road[i - 1], road[i]))
            << "step " << i << ": tile " << road[i - 1]->_myIndex << " to " << road[i]->_myIndex;
}

std::vector<int> Indexes(const std::vector<Gexa*>& route) {
    std::vector<int> out;
    for (const Gexa* g : route) out.push_back(g->_myIndex);
    return out;
}

// One branching search's storage, kept from search to search as the opponents keep it.
struct BranchingSearch {
    GexaRoads roads;
    std::vector<Gexa*> exclusion;
    int counter = 0;
    // A fresh search from `from`; the counter starts at `calls` (0 in the opponent).
    void Run(Gexa* from, Gexa* goal, int calls = 0) {
        // Roads and exclusions of an earlier run must go first: an empty road list is what makes a
        // call the first one, which lists the starting roads.
        roads.clear();
        exclusion.clear();
        counter = calls;
        from->FindBuldingPath(roads, exclusion, nullptr, goal, counter);
    }
    // Gives the first road marked as reaching the goal, or null. The pointer leads into roads, so
    // the next Run makes it stale.
    const GexaCustom* Marked() const {
        for (const GexaCustom& road : roads)
            if (road.metka) return &road;
        return nullptr;
    }
};

class RouteSearch : public ::testing::Test {
protected:
    platform::scene::Scene& scene() { return fixture.scene(); }
    Gexa* Tile(float x, float z, int index) { return MakeTile(scene(), {x, 0.0f, z}, index); }
    std::vector<Gexa*> Greedy(Gexa* from, Gexa* goal, StateEnemy state = StateEnemy::MoveToResource) {
        // The walk appends to the route it is given, so the start has to be in it already; a walk
        // that goes nowhere leaves just that tile.
        std::vector<Gexa*> route{from};
        from->FindLowTimePath(goal, route, static_cast<int>(state));
        return route;
    }
    // The branching search steps only onto raised tiles, so on a fresh grid it would find no
    // candidates without this.
    static void RaiseAll(const std::vector<Gexa*>& tiles) {
        for (Gexa* t : tiles) t->_isBuldingTrig = true;
    }

    gameplay_test::GameplayFixture fixture;
};

// ---- Greedy walk ----

TEST_F(RouteSearch, GreedyGoalNextToTheStart) {
    HexGrid grid(scene(), 3, 3);
    Gexa* start = grid.at(1, 1);
    for (Gexa* goal : start->_gexaNeighbor) EXPECT_EQ(Greedy(start, goal), (std::vector<Gexa*>{start, goal}));
}

TEST_F(RouteSearch, GreedyWalksStraightAcrossAGrid) {
    HexGrid grid(scene(), 5, 6);
    const std::vector<Gexa*> route = Greedy(grid.at(0, 0), grid.at(4, 5));
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.back(), grid.at(4, 5));
    ExpectConnected(route);
    EXPECT_LE(route.size(), 8u);
}

TEST_F(RouteSearch, GreedyTakesTheEarlierOfTwoEquallyNearNeighbours) {
    Gexa* s = Tile(0, 0, 0);
    Gexa* a = Tile(1, 1, 1);
    Gexa* b = Tile(1, -1, 2);
    Gexa* g = Tile(2, 0, 3);
    s->_gexaNeighbor = {a, b};
    a->_gexaNeighbor = {s, g};
    b->_gexaNeighbor = {s, g};
    EXPECT_EQ(Greedy(s, g), (std::vector<Gexa*>{s, a, g}));
    // Both a and b are the square root of 2 away from g, so their place in the neighbour list
    // decides, and swapping the list has to swap the route.
    s->_gexaNeighbor = {b, a};
    EXPECT_EQ(Greedy(s, g), (std::vector<Gexa*>{s, b, g}));
}

TEST_F(RouteSearch, GreedyDeadEndEndsTheRouteShort) {
    Gexa* s = Tile(0, 0, 0);
    Gexa* a = Tile(1, 0, 1);
    Gexa* blocked = Tile(0, 1, 2);
    Gexa* g = Tile(5, 0, 3);
    blocked->_isimpassable = true;
    s->_gexaNeighbor = {blocked, a};
    a->_gexaNeighbor = {s};
    // The one way on from a leads back to s, which is already in the route, so the walk stops
    // there. It reports no failure: a caller has to compare the last tile with the goal.
    EXPECT_EQ(Greedy(s, g), (std::vector<Gexa*>{s, a}));
    // No neighbour at all.
    Gexa* alone = Tile(9, 9, 4);
    EXPECT_EQ(Greedy(alone, g), (std::vector<Gexa*>{alone}));
    // No goal: the route stays as it is.
    EXPECT_EQ(Greedy(s, nullptr), (std::vector<Gexa*>{s}));
}

TEST_F(RouteSearch, GreedyAvoidsShopAndCastleTilesUnlessTheyAreTheGoal) {
    Gexa* s = Tile(0, 0, 0);
    Gexa* shop = Tile(1, 0, 1);
    Gexa* castle = Tile(1, 0.2f, 2);
    Gexa* side = Tile(0.5f, 1.5f, 3);
    Gexa* g = Tile(2, 0, 4);
    shop->_isShop = true;
    castle->_isCastle = true;
    // Seen from g, shop is 1 away, castle about 1.02 and side about 2.12, so distance alone would
    // pick shop and then castle. The route through side shows that both kinds are passed over.
    s->_gexaNeighbor = {shop, castle, side};
    shop->_gexaNeighbor = {s, g};
    castle->_gexaNeighbor = {s, g};
    side->_gexaNeighbor = {s, g};
    for (StateEnemy state : {StateEnemy::MoveToResource, StateEnemy::FindResources})
        EXPECT_EQ(Greedy(s, g, state), (std::vector<Gexa*>{s, side, g})) << ToString(state);
    EXPECT_EQ(Greedy(s, shop), (std::vector<Gexa*>{s, shop}));
    EXPECT_EQ(Greedy(s, castle), (std::vector<Gexa*>{s, castle}));
}

// ---- Branching search ----

TEST_F(RouteSearch, BranchingSearchBudget) {
    HexGrid grid(scene(), 3, 3);
    RaiseAll(grid.tiles());
    BranchingSearch search;
    // A counter above 1000 ends the call before it counts or records anything, so 1001 stays 1001
    // and both lists stay empty.
    search.Run(grid.at(0, 0), grid.at(2, 2), 1001);  // the 1002nd call
    EXPECT_EQ(search.counter, 1001);
    EXPECT_TRUE(search.exclusion.empty());
    EXPECT_TRUE(search.roads.empty());

    // This call raises the counter to 1001, records the start and lists the two-tile roads. Its
    // calls for the neighbours then find 1001 and return at once, so those roads are neither
    // extended nor marked.
    search.Run(grid.at(0, 0), grid.at(2, 2), 1000);  // the 1001st call still works, and is the last one
    EXPECT_EQ(search.counter, 1001);
    EXPECT_EQ(search.exclusion, (std::vector<Gexa*>{grid.at(0, 0)}));
    EXPECT_EQ(search.roads.size(), grid.at(0, 0)->_gexaNeighbor.size()) << "the first roads only";
    EXPECT_EQ(search.Marked(), nullptr);
}

TEST_F(RouteSearch, BranchingSearchSpendsTheWholeBudgetOnAnUnreachableGoal) {
    HexGrid grid(scene(), 20, 20);
    RaiseAll(grid.tiles());
    Gexa* goal = grid.at(19, 19);
    goal->_isBuldingTrig = false;  // hidden: never a candidate
    BranchingSearch search;
    search.Run(grid.at(0, 0), goal);
    EXPECT_EQ(search.counter, 1001);
    EXPECT_EQ(search.Marked(), nullptr);
}

TEST_F(RouteSearch, BranchingSearchStopsAtTheFirstRoadThatReachesTheGoal) {
    HexGrid grid(scene(), 6, 6);
    RaiseAll(grid.tiles());
    grid.at(2, 2)->_isBuldingTrig = false;  // a hidden tile on the way
    grid.at(3, 2)->_isimpassable = true;    // and a blocked one
    Gexa* start = grid.at(0, 0);
    Gexa* goal = grid.at(5, 4);
    BranchingSearch search;
    search.Run(start, goal);
    // Here 10000 is not a number of calls but the value written once a marked road is found. Being
    // above 1000, it also stops the calls still to come, and it tells success from a spent budget,
    // which ends at 1001.
    EXPECT_EQ(search.counter, 10000);
    int marked = 0;
    for (const GexaCustom& road : search.roads) {
        if (!road.metka) continue;
        ++marked;
        ASSERT_FALSE(road._myGexaPath.empty());
        EXPECT_EQ(road._myGexaPath.front(), start);
        EXPECT_EQ(road._myGexaPath.back(), goal);
        ExpectConnected(road._myGexaPath);
        for (const Gexa* g : road._myGexaPath) {
            EXPECT_TRUE(g->_isBuldingTrig) << g->_myIndex;
            EXPECT_FALSE(g->_isimpassable) << g->_myIndex;
        }
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(search.exclusion.front(), start);
}

TEST_F(RouteSearch, BranchingSearchFindsAGoalNextToTheStartOnlyThroughALongerRoad) {
    HexGrid grid(scene(), 5, 5);
    RaiseAll(grid.tiles());
    Gexa* start = grid.at(2, 2);
    Gexa* goal = grid.at(3, 2);
    ASSERT_TRUE(AreNeighbours(start, goal));
    // The first call lists a two-tile road for each candidate, the goal included, without marking
    // any. A mark can come only from a deeper call, so the road found has at least three tiles
    // even though the goal is one step away.
    BranchingSearch search;
    search.Run(start, goal);
    EXPECT_EQ(search.counter, 10000);
    const GexaCustom* found = search.Marked();
    ASSERT_NE(found, nullptr);
    EXPECT_GT(found->_myGexaPath.size(), 2u);
    EXPECT_EQ(found->_myGexaPath.front(), start);
    EXPECT_EQ(found->_myGexaPath.back(), goal);
    ExpectConnected(found->_myGexaPath);
    EXPECT_FALSE(search.roads[0].metka) << "the first roads are not compared with the goal";
}

TEST_F(RouteSearch, BranchingSearchWithoutAGoalDoesNothing) {
    HexGrid grid(scene(), 3, 3);
    RaiseAll(grid.tiles());
    BranchingSearch search;
    search.Run(grid.at(1, 1), nullptr);
    EXPECT_EQ(search.counter, 0);
    EXPECT_TRUE(search.roads.empty());
}

TEST_F(RouteSearch, BranchingSearchRunAgainReusesItsRoads) {
    HexGrid grid(scene(), 4, 4);
    RaiseAll(grid.tiles());
    BranchingSearch search;
    search.Run(grid.at(0, 0), grid.at(3, 3));
    const std::size_t first = search.roads.size();
    // The same search on the same storage has to give the same number of roads; anything left over
    // from the first run would change it.
    search.Run(grid.at(0, 0), grid.at(3, 3));
    EXPECT_EQ(search.roads.size(), first);
    EXPECT_EQ(search.counter, 10000);
    EXPECT_TRUE(search.roads.candidates.empty()) << "every call drops its candidates";
}

// The branching search written out plainly, one new list per call, for comparison: the
// search above keeps its lists as scratch and looks tiles and roads up without scans.
void PlainBranchingSearch(Gexa* s, std::vector<GexaCustom>& allRoad, std::vector<Gexa*> exclusion, Gexa* end,
                          int& counter) {
    const auto in = [](const std::vector<Gexa*>& list, const Gexa* g) {
        return std::find(list.begin(), list.end(), g) != list.end();
    };
    if (counter > 1000) return;
    ++counter;
    // The list was passed by value, so s is excluded for this call and the branches below it,
    // while sibling branches do not see it.
    exclusion.push_back(s);
    std::vector<Gexa*> candidates;
    for (Gexa* n : s->_gexaNeighbor)
        if (n->_isBuldingTrig && !in(exclusion, n) && !n->_isimpassable) candidates.push_back(n);
    // Taken before the two-tile roads are added. Asked afterwards, the list would no longer be
    // empty and the same call would go on to extend them.
    const bool first = allRoad.empty();
    if (first)
        for (Gexa* c : candidates) allRoad.push_back(GexaCustom{{s, c}, false});
    std::vector<GexaDistanse> sorted;
    for (Gexa* c : candidates) sorted.push_back({c, glm::length2(c->Position() - end->Position())});
    // The sort has to be stable: tiles equally far from the goal keep their neighbour order, and
    // that order decides which road is extended first. Squared distances are enough for comparing.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a._dist < b._dist; });
    if (!first && !sorted.empty()) {
        // If no unmarked road ends at s, the last road is the one extended and copied stays empty.
        // Otherwise copied keeps the road as it was before the loop below lengthens it.
        std::size_t j = allRoad.size() - 1;
        std::vector<Gexa*> copied;
        for (std::size_t r = 0; r < allRoad.size(); ++r)
            if (!allRoad[r].metka && !allRoad[r]._myGexaPath.empty() && allRoad[r]._myGexaPath.back() == s) {
                j = r;
                copied = allRoad[r]._myGexaPath;
                break;
            }
        // The nearest candidate lengthens the road in place and the others branch off the saved
        // copy. From {p, s} with x nearer than y come {p, s, x} and a new road {p, s, y}.
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            Gexa* c = sorted[i]._gexa;
            if (i == 0) {
                allRoad[j]._myGexaPath.push_back(c);
                if (c == end) allRoad[j].metka = true;
            } else {
                GexaCustom road{copied, c == end};
                road._myGexaPath.push_back(c);
                allRoad.push_back(road);
            }
        }
    }
    for (const GexaDistanse& d : sorted) {
        // A branch also leaves out the candidates next to its own tile, since s reaches them
        // directly. If x and y are neighbours and both candidates, the descent into x will not
        // step to y.
        std::vector<Gexa*> next = exclusion;
        for (Gexa* n : d._gexa->_gexaNeighbor)
            if (in(candidates, n) && !in(next, n)) next.push_back(n);
        // Checked before each descent, so a road marked a few lines above ends the search within
        // the same call. Callers further up meet the same mark when control returns to their
        // loops.
        for (const GexaCustom& road : allRoad)
            if (road.metka) {
                counter = 10000;
                return;
            }
        PlainBranchingSearch(d._gexa, allRoad, next, end, counter);
    }
}

TEST_F(RouteSearch, BranchingSearchMatchesThePlainAlgorithmOnRandomGrids) {
    HexGrid grid(scene(), 9, 9);
    // A fixed seed makes the 200 rounds repeatable, so the round number in a failure message is
    // enough to find the case again.
    platform::random::Random::InitState(12345);
    BranchingSearch search;  // reused from search to search, as the opponents do
    int reached = 0;
    int spent = 0;
    for (int round = 0; round < 200; ++round) {
        // Tiles are drawn anew for each round, about 75 in 100 raised and 5 in 100 blocked. The
        // start may be hidden or equal to the goal; such rounds stay in, as both searches must
        // agree on them too.
        for (Gexa* g : grid.tiles()) {
            g->_isBuldingTrig = platform::random::Random::value() < 0.75f;
            g->_isimpassable = platform::random::Random::value() < 0.05f;
        }
        Gexa* start = grid.tiles()[static_cast<std::size_t>(platform::random::Random::Range(0, 81))];
        Gexa* goal = grid.tiles()[static_cast<std::size_t>(platform::random::Random::Range(0, 81))];
        std::vector<GexaCustom> plain;
        int plainCounter = 0;
        PlainBranchingSearch(start, plain, {}, goal, plainCounter);
        search.Run(start, goal);
        const int counter = search.counter;
        const GexaRoads& roads = search.roads;
        ASSERT_EQ(counter, plainCounter) << "round " << round;
        // Equal sizes are asserted before the loop, which uses one index for both lists.
        ASSERT_EQ(roads.size(), plain.size()) << "round " << round;
        for (std::size_t r = 0; r < plain.size(); ++r) {
            ASSERT_EQ(roads[r]._myGexaPath, plain[r]._myGexaPath) << "round " << round << " road " << r;
            ASSERT_EQ(roads[r].metka, plain[r].metka) << "round " << round << " road " << r;
        }
        // The comparison adds 1 or 0. Rounds that run out of tiles before reaching the goal or the
        // budget add to neither sum.
        reached += counter == 10000;
        spent += counter == 1001;
    }
    // The rounds cover both endings.
    EXPECT_GT(reached, 20);
    EXPECT_GT(spent, 5);
}

// ---- Neighbour queries ----

TEST_F(RouteSearch, FindLowNeighbor) {
    Gexa* s = Tile(0, 0, 0);
    Gexa* shop = Tile(1, 0, 1);
    Gexa* far = Tile(-1, 0, 2);
    Gexa* near1 = Tile(0, 1, 3);
    Gexa* near2 = Tile(0, -1, 4);
    shop->_isShop = true;
    s->_gexaNeighbor = {shop, far, near1, near2};
    platform::scene::GameObject* who = scene().CreateGameObject("who");
    // This is the shop's own position, so the shop would win at distance 0. Without it near1 and
    // near2 tie at the square root of 2, ahead of far at 2.
    who->transform()->position({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(s->FindLowNeighbor(who->transform()), near1) << "shop tiles are left out; the first of equals wins";
    s->_gexaNeighbor = {shop};
    EXPECT_EQ(s->FindLowNeighbor(who->transform()), nullptr);
    EXPECT_EQ(s->FindLowNeighbor(nullptr), nullptr);
}

TEST_F(RouteSearch, NeighbourQueriesNothingCalls) {
    HexGrid grid(scene(), 3, 3);
    Gexa* centre = grid.at(1, 1);
    EXPECT_FALSE(centre->IsShopInNeighbors());
    centre->_gexaNeighbor[2]->_isShop = true;
    EXPECT_TRUE(centre->IsShopInNeighbors());
    EXPECT_TRUE(centre->GexaHaveNeighborOnlyPath({}));
    // Four completed neighbours turn the answer to false. Making one of them a castle turns it
    // back to true, so a castle tile does not count among them even when completed.
    for (int i = 0; i < 4; ++i) centre->_gexaNeighbor[static_cast<std::size_t>(i)]->_isBuldingCompleeteStatus = true;
    EXPECT_FALSE(centre->GexaHaveNeighborOnlyPath({}));
    centre->_gexaNeighbor[0]->_isCastle = true;
    EXPECT_TRUE(centre->GexaHaveNeighborOnlyPath({}));
}

// ---- The opponent's route operations ----

class EnemyRoute : public RouteSearch {
protected:
    EnemyRoute() {
        world = gameplay_test::MakeWorld(scene());
        enemy = gameplay_test::MakeEnemy(scene(), glm::vec3(0.0f, 1.6f, 0.0f));
    }
    // Tiles 0..count-1 in a row, each a neighbour of the next; the route runs along them.
    std::vector<Gexa*> Chain(int count) {
        std::vector<Gexa*> tiles;
        for (int i = 0; i < count; ++i) {
            tiles.push_back(Tile(static_cast<float>(i), 0, i));
            if (i > 0) Link(tiles[static_cast<std::size_t>(i - 1)], tiles.back());
        }
        // The route is set directly, so the shortcut pass is tested without a search. Links that a
        // test adds later become shortcuts, as the route itself still visits the tiles in order.
        enemy->_lowPath = tiles;
        return tiles;
    }

    GexaHelper* world = nullptr;
    Enemy* enemy = nullptr;
};

TEST_F(EnemyRoute, ShortcutDropsTheTileBetweenTwoNeighbours) {
    const std::vector<Gexa*> t = Chain(3);
    Link(t[0], t[2]);
    enemy->CheckOptimizationPath();
    EXPECT_EQ(Indexes(enemy->_lowPath), (std::vector<int>{0, 2}));
}

TEST_F(EnemyRoute, ShortcutAfterASkippedTileKeepsTheRouteConnected) {
    // a, b, c, d, e with c next to a and e next to c: b and d go, c stays.
    const std::vector<Gexa*> t = Chain(5);
    Link(t[0], t[2]);
    // Tiles 0 and 4 are not neighbours, so dropping 2 along with 1 and 3 would leave a gap.
    Link(t[2], t[4]);
    enemy->CheckOptimizationPath();
    EXPECT_EQ(Indexes(enemy->_lowPath), (std::vector<int>{0, 2, 4}));
    ExpectConnected(enemy->_lowPath);
}

TEST_F(EnemyRoute, ShortcutIgnoresBlockedAndCastleNeighboursAndDropsTheTileAhead) {
    const std::vector<Gexa*> t = Chain(4);
    Gexa* a = t[0];
    Gexa* b = t[1];
    Gexa* c = t[2];
    Gexa* d = t[3];
    Link(a, c);
    Link(b, d);
    c->_isimpassable = true;  // a does not see past b through c
    d->_isCastle = true;      // nor b through d
    enemy->CheckOptimizationPath();
    EXPECT_EQ(enemy->_lowPath, (std::vector<Gexa*>{a, b, c, d}));

    // Now b is the tile ahead and is taken out although nothing was dropped before. The route
    // stays connected because a and c are linked; the blocked c and the castle d remain.
    enemy->_ForwardGexaRay = b;
    enemy->CheckOptimizationPath();
    EXPECT_EQ(enemy->_lowPath, (std::vector<Gexa*>{a, c, d}));
}

TEST_F(EnemyRoute, ShortcutKeepsTheTileAheadWhenTheRouteLeadsThere) {
    const std::vector<Gexa*> t = Chain(2);
    // The tile ahead is also the route's last one; dropping it would leave a route that ends where
    // it starts.
    enemy->_ForwardGexaRay = t[1];  // facing the goal from the tile next to it
    enemy->CheckOptimizationPath();
    EXPECT_EQ(enemy->_lowPath, t);
}

TEST_F(EnemyRoute, ShortcutOnAGreedyGridRoute) {
    HexGrid grid(scene(), 6, 6);
    enemy->_lowPath = Greedy(grid.at(0, 0), grid.at(5, 5));
    enemy->CheckOptimizationPath();
    ASSERT_FALSE(enemy->_lowPath.empty());
    EXPECT_EQ(enemy->_lowPath.front(), grid.at(0, 0));
    EXPECT_EQ(enemy->_lowPath.back(), grid.at(5, 5));
    ExpectConnected(enemy->_lowPath);
}

TEST_F(EnemyRoute, ReturnIndexGexaInPath) {
    Gexa* a = Tile(0, 0, 0);
    Gexa* b = Tile(1, 0, 1);
    Gexa* absent = Tile(2, 0, 2);
    enemy->_lowPath = {a, b, a};
    EXPECT_EQ(enemy->ReturnIndexGexaInPath(a), 0);
    EXPECT_EQ(enemy->ReturnIndexGexaInPath(b), 1);
    // For an absent tile the result is the route's length, one past the last index, so it has to
    // be checked before it is used to read the route.
    EXPECT_EQ(enemy->ReturnIndexGexaInPath(absent), 3);
}

TEST_F(EnemyRoute, RouteCost) {
    Unit* other = gameplay_test::MakeEnemy(scene(), glm::vec3(5.0f));
    Gexa* hidden1 = Tile(0, 0, 0);
    Gexa* hidden2 = Tile(1, 0, 1);
    Gexa* island = Tile(2, 0, 2);
    Gexa* foreign = Tile(3, 0, 3);
    Gexa* own = Tile(4, 0, 4);
    gameplay_test::RaiseAsIsland(island, 0);
    foreign->_unitOwner = other;
    own->_unitOwner = enemy;
    // The island tile is free, as the next check shows, so the two hidden tiles and the one owned
    // by another unit make up the 3.
    EXPECT_EQ(enemy->CalculateResourceNeded({hidden1, hidden2, island, foreign}), 3);
    EXPECT_EQ(enemy->CalculateResourceNeded({own, island}), 0);
    EXPECT_EQ(enemy->CalculateResourceNeded({}), 0);
    hidden1->_costCapture = 4;  // what is still owed on a tile counts
    EXPECT_EQ(enemy->CalculateResourceNeded({hidden1, own}), 4);
}

// A strip of island tiles (island 0), a lake of hidden tiles, and a raised road around it.
//   row 0: island tiles, columns 0..5
//   rows 1..5: column 0 raised (the road), columns 1..5 hidden
//   row 6: island tiles again, the pickup at column 5
class EnemyCreatePath : public EnemyRoute {
protected:
    EnemyCreatePath() : grid(scene(), 7, 6) {
        for (Gexa* g : grid.tiles()) {
            world->_allGexa.push_back(g);
            // Indexes run row by row with six columns: 5 is row 0, column 5, the start, and 41 is
            // row 6, column 5, the goal.
            const int row = g->_myIndex / 6;
            const int column = g->_myIndex % 6;
            if (row == 0 || row == 6 || column == 0) gameplay_test::RaiseAsIsland(g, 0);
        }
        start = grid.at(0, 5);
        goal = grid.at(6, 5);
        enemy->transform()->position(start->Position() + glm::vec3(0.0f, 1.6f, 0.0f));
        enemy->_lastGexaPlayerRay = start;
        enemy->NowGexaPlayerRay = start;
    }
    HexGrid grid;
    Gexa* start = nullptr;
    Gexa* goal = nullptr;
};

TEST_F(EnemyCreatePath, CarryingAPieceTakesTheGreedyRouteWhateverItCosts) {
    // The direct way crosses rows 1 to 5 and costs 5, yet one carried piece is enough to choose
    // it: the cost is not weighed against the load.
    enemy->_NowResourse = 1;
    enemy->CreatePath(start, goal);
    ASSERT_FALSE(enemy->_path.empty());
    EXPECT_EQ(enemy->_path.front(), start);
    EXPECT_EQ(enemy->_path.back(), goal);
    EXPECT_EQ(enemy->CalculateResourceNeded(enemy->_path), 5) << "straight over the lake";
    EXPECT_EQ(enemy->_indexPath, 0);
    EXPECT_EQ(enemy->Target(), start->transform());
    EXPECT_EQ(enemy->RouteGoal(), goal);
}

TEST_F(EnemyCreatePath, OwnTilesCostNothingEvenEmptyHanded) {
    // Tiles open to capture become the enemy's own, so the same way over the lake now costs 0 and
    // the greedy route is kept, even with nothing carried.
    for (Gexa* g : grid.tiles())
        if (!g->_isBlockCapture) g->_unitOwner = enemy;
    enemy->CreatePath(start, goal);
    EXPECT_EQ(enemy->CalculateResourceNeded(enemy->_path), 0);
    EXPECT_EQ(enemy->_path.back(), goal);
    EXPECT_EQ(enemy->LastSearchCalls(), 0) << "no branching search";
}

TEST_F(EnemyCreatePath, EmptyHandedTakesTheShortestRaisedRoadToItsPickup) {
    gameplay_test::MakePickup(scene(), *world, enemy, goal);
    enemy->CreatePath(start, goal);
    ASSERT_FALSE(enemy->_path.empty());
    // The branching search ended by finding the goal. The way round by column 0 is longer but uses
    // raised tiles alone, so it costs 0 against 5 straight across.
    EXPECT_EQ(enemy->LastSearchCalls(), 10000);
    EXPECT_EQ(enemy->_path.front(), start);
    EXPECT_EQ(enemy->_path.back(), goal);
    EXPECT_EQ(enemy->_indexPath, 1) << "its first tile is the one below";
    EXPECT_EQ(enemy->Target(), enemy->_path[1]->transform());
    ExpectConnected(enemy->_path);
    EXPECT_EQ(enemy->CalculateResourceNeded(enemy->_path), 0);
}

TEST_F(EnemyCreatePath, EmptyHandedWithoutARoadKeepsItsTarget) {
    platform::scene::GameObject* old = scene().CreateGameObject("old target");
    enemy->SetTarget(old->transform());
    // The road is cut: the pickup lies beyond the lake with no raised way round.
    for (int row = 1; row <= 5; ++row) grid.at(row, 0)->_isBuldingTrig = false;
    gameplay_test::MakePickup(scene(), *world, enemy, goal);
    enemy->CreatePath(start, goal);
    // A failed search leaves no route but does not clear the target, so code that steers by
    // Target() still has one; HasRoute() is what tells the two states apart.
    EXPECT_TRUE(enemy->_path.empty());
    EXPECT_EQ(enemy->Target(), old->transform());
    EXPECT_FALSE(enemy->HasRoute());
}

TEST_F(EnemyCreatePath, EmptyHandedWithoutAPickupSpendsNoBudget) {
    enemy->CreatePath(start, goal);
    EXPECT_TRUE(enemy->_path.empty());
    // With no pickup for this enemy the branching search is not started at all, which saves the
    // full budget it could spend on a goal of no use.
    EXPECT_EQ(enemy->LastSearchCalls(), 0);
}

TEST_F(EnemyCreatePath, AStartOnAShopTileMovesToTheNearestOtherNeighbour) {
    start->_isShop = true;
    // With pieces in hand the route may cross tiles that cost something. It begins on a neighbour
    // because start is a shop tile, so a caller cannot assume that _path.front() is the tile it
    // passed in.
    enemy->_NowResourse = 5;
    enemy->CreatePath(start, grid.at(0, 0));
    ASSERT_FALSE(enemy->_path.empty());
    EXPECT_NE(enemy->_path.front(), start);
    EXPECT_TRUE(AreNeighbours(enemy->_path.front(), start));
    EXPECT_EQ(enemy->_path.back(), grid.at(0, 0));
}

}  // namespace
