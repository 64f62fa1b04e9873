// One steady-state frame of the whole root system tree (after start-up, a level loaded and
// nothing requested), and the heap allocations such a frame makes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/application_start/game_core.h"
#include "tests/core/core_harness.h"

namespace {

std::atomic<long long> gAllocations{0};

}  // namespace

// Replacing the global allocation functions pairs malloc with free by design; g++ cannot see
// that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
