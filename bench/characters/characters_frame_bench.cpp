// One steady frame of the whole game on a level with every character active: the start
// scene with the application core, the level built, play started by a press, the player
// running under a held joystick that keeps turning, the opponents on their missions; input,
// UI events, systems, world driver, physics and routines. Reports the heap allocations per
// frame once warmed up (the goal is none).
//
//   build/bench/characters/characters_frame_bench [--benchmark_filter=...]
// The argument is the level's position in the level list (0 = the first level). The frames
// measured are fixed (300 to 900), so they stay in play on the largest level; on the first
// levels an opponent reaches the finish inside them, and the end of the level is counted too.

#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "tests/core/played_level.h"

using bench_support::gAllocations;

namespace {

using Game = core_test::PlayedLevel;

void BM_SteadyFrameAllCharactersActive(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    if (!game.ready()) {
        state.SkipWithError("the level has no player character");
        return;
    }
    for (int i = 0; i < 300; ++i) game.Frame();  // warm up: pools, scratch buffers, caches
    const long long before = gAllocations.load();
    long long frames = 0;
    for (auto _ : state) {
        game.Frame();
        ++frames;
    }
    const long long allocations = gAllocations.load() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["characters"] = game.characters();
    state.counters["tiles"] = game.tiles();
}
BENCHMARK(BM_SteadyFrameAllCharactersActive)->DenseRange(0, 4)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
