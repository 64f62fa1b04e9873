// One steady-state frame of the whole root system tree (after start-up, a level loaded and
// nothing requested), and the heap allocations such a frame makes.

#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "core/application_start/game_core.h"
#include "tests/core/core_harness.h"

using bench_support::gAllocations;

namespace {

struct SteadyGame {
    core_test::CoreHarness harness;
    platform::ecs::Systems* root = nullptr;
    SteadyGame() {
        harness.LoadScene();
        harness.RunFrames(30);  // start-up done, level loaded, buffers grown
        auto* core = harness.scene().FindObjectOfType<Core::GameCore>();
        root = core ? core->gameCoreSystems() : nullptr;
    }
};

void BM_RootTreeFrame(benchmark::State& state) {
    SteadyGame game;
    if (!game.root) {
        state.SkipWithError("no system tree");
        return;
    }
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        game.root->Execute();
        game.root->Cleanup();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RootTreeFrame);

// The same frame as the host runs it: the scene's whole frame with GameCore's step in it.
void BM_SceneFrame(benchmark::State& state) {
    SteadyGame game;
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        game.harness.RunFrame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_SceneFrame);

}  // namespace

BENCHMARK_MAIN();
