// One route search of an AI opponent and the heap allocations it makes once warmed up:
// the greedy route with its shortcut pass and cost across a 20 x 20 grid, and a branching
// search that spends its whole budget of 1001 calls on a 20 x 20 raised grid.

#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "tests/gameplay/support/ai_fixture.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

constexpr int kSide = 20;

struct Level {
    gameplay_test::GameplayFixture fixture;
    gameplay_test::HexGrid grid{fixture.scene(), kSide, kSide};
    GexaHelper* world = gameplay_test::MakeWorld(fixture.scene());
    Enemy* enemy = nullptr;

    explicit Level(bool raised) {
        for (Gexa* g : grid.tiles()) {
            world->_allGexa.push_back(g);
            if (raised) gameplay_test::RaiseAsIsland(g, 0);
        }
        enemy = gameplay_test::MakeEnemy(fixture.scene(), grid.at(0, 0)->Position() + glm::vec3(0.0f, 1.6f, 0.0f));
        enemy->_lastGexaPlayerRay = grid.at(0, 0);
        enemy->NowGexaPlayerRay = grid.at(0, 0);
    }
};

// Runs `search` once to warm its scratch storage up, then times it and counts its heap
// allocations per run.
template <class Search>
void Measure(benchmark::State& state, Search search) {
    search();
    long long allocations = 0;
    long long runs = 0;
    for (auto _ : state) {
        const long long before = bench_support::Allocations();
        search();
        allocations += bench_support::Allocations() - before;
        ++runs;
    }
    state.counters["allocs_per_search"] = runs ? static_cast<double>(allocations) / static_cast<double>(runs) : 0.0;
}

// Greedy walk + shortcut pass + cost, corner to corner over hidden tiles, carrying pieces.
void BM_GreedyRouteSearch(benchmark::State& state) {
    Level level(false);
    level.enemy->_NowResourse = 5;
    Gexa* from = level.grid.at(0, 0);
    Gexa* to = level.grid.at(kSide - 1, kSide - 1);
    Measure(state, [&] {
        level.enemy->CreatePath(from, to);
        benchmark::DoNotOptimize(level.enemy->_path.data());
    });
    state.counters["route_tiles"] = static_cast<double>(level.enemy->_path.size());
}
BENCHMARK(BM_GreedyRouteSearch);

// One branching search that spends its whole budget: the goal is hidden, so no road ends.
void BM_BranchingSearchFullBudget(benchmark::State& state) {
    Level level(true);
    Gexa* start = level.grid.at(0, 0);
    Gexa* goal = level.grid.at(kSide - 1, kSide - 1);
    goal->_isBuldingTrig = false;
    GexaRoads roads;
    std::vector<Gexa*> exclusion;
    int counter = 0;
    Measure(state, [&] {
        roads.clear();
        exclusion.clear();
        counter = 0;
        start->FindBuldingPath(roads, exclusion, level.enemy, goal, counter);
        benchmark::DoNotOptimize(counter);
    });
    state.counters["calls"] = counter;
    state.counters["roads"] = static_cast<double>(roads.size());
}
BENCHMARK(BM_BranchingSearchFullBudget);

// The whole route construction of an empty-handed opponent whose greedy route would cost
// pieces: greedy + shortcut + cost, then the branching search toward its pickup, which lies
// beyond a hidden goal ring so that the whole budget is spent.
void BM_EmptyHandedCreatePathFullBudget(benchmark::State& state) {
    Level level(true);
    Gexa* pickupTile = level.grid.at(kSide - 1, kSide - 1);
    for (Gexa* n : pickupTile->_gexaNeighbor) n->_isBuldingTrig = false;  // cut off
    for (Gexa* g : level.grid.tiles()) g->_isBlockCapture = false;        // raised, but not free to walk
    gameplay_test::MakePickup(level.fixture.scene(), *level.world, level.enemy, pickupTile);
    Gexa* from = level.grid.at(0, 0);
    Measure(state, [&] {
        level.enemy->CreatePath(from, pickupTile);
        benchmark::DoNotOptimize(level.enemy->_path.data());
    });
    state.counters["calls"] = level.enemy->LastSearchCalls();
}
BENCHMARK(BM_EmptyHandedCreatePathFullBudget);

}  // namespace

BENCHMARK_MAIN();
