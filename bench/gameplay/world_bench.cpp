// The world build of a grid of authored tiles (12 x 10, 50 x 50, 100 x 100, with one
// island in the middle), and one world-driver frame (frame step and physics step) on the
// largest authored level with every opponent launched, with the heap allocations of that
// steady frame.

#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "gameplay/gexa.h"
#include "gameplay/unit.h"
#include "platform/assets/assets.h"
#include "platform/scene/scene.h"
#include "tests/gameplay/support/world_fixture.h"

namespace {

using platform::assets::Json;

// A level object whose world manager stays disabled: the benchmark calls the build itself.
std::string GridLevel(int rows, int columns) {
    const int centre = (rows / 2) * columns + columns / 2;
    Json level = gameplay_test::WorldLevel(
        {{"_x", rows},
         {"_y", columns},
         {"_island", Json::array({{{"index_Island_Number", 0}, {"CentreNumbGexa", centre}, {"CountCell", 2}}})}},
        "Level_Bench");
    level["object"]["children"][0]["components"][0]["enabled"] = false;
    return level.dump();
}

void BM_WorldBuild(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    gameplay_test::WorldFixture f;
    const std::string level = GridLevel(rows, columns);
    for (auto _ : state) {
        state.PauseTiming();
        f.InstantiateJson(level);
        GexaHelper* world = GexaHelper::_instance;
        state.ResumeTiming();
        world->Build();
        state.PauseTiming();
        if (static_cast<int>(world->_allGexa.size()) != rows * columns) state.SkipWithError("the grid was not built");
        platform::scene::Destroy(world->transform()->root()->gameObject());
        f.RunFrame();  // frees the level
        state.ResumeTiming();
    }
    state.counters["tiles"] = rows * columns;
    state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_WorldBuild)->Args({12, 10})->Args({50, 50})->Args({100, 100})->Unit(benchmark::kMillisecond);

// One frame of the world driver on level 5 (a few hundred tiles, four characters): the
// world manager is disabled so that the benchmark makes its two calls; the rest of the
// scene (physics, flights, routines) runs untimed between them.
void BM_WorldDriverFrame(benchmark::State& state) {
    gameplay_test::WorldFixture f;
    GexaHelper* world = f.BuildLevelFile("levels/level_05.json");
    if (!world || world->_allUnit.empty()) {
        state.SkipWithError("level 5 did not build");
        return;
    }
    f.RunFrames(30);  // characters settle on their tiles
    world->HeartLaunchEnUnit();
    world->enabled(false);
    const auto frame = [&] {
        world->FrameStep();
        world->PhysicsStep();
    };
    for (int i = 0; i < 600; ++i) {  // warm up: routes, pools, scratch storage
        frame();
        f.RunFrame();
    }
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = bench_support::Allocations();
        frame();
        allocations += bench_support::Allocations() - before;
        ++frames;
        state.PauseTiming();
        f.RunFrame();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["characters"] = static_cast<double>(world->_allUnit.size());
    state.counters["tiles"] = static_cast<double>(world->_allGexa.size());
    state.counters["pickups"] = static_cast<double>(world->allAllocateres.size());
}
BENCHMARK(BM_WorldDriverFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
