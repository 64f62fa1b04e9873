// One steady frame of the whole game on a level with every character active: the start
// scene with the application core, the level built, play started by a press, the player
// running under a held joystick that keeps turning, the opponents on their missions; input,
// UI events, systems, world driver, physics and routines. Reports the heap allocations per
// frame once warmed up (the goal is none).
//
//   build-u/bench/characters/characters_frame_bench [--benchmark_filter=...]
// The argument is the level's position in the level list (0 = the first level).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/input/event_queue.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/event_system.h"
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

class Game {
public:
    explicit Game(int levelIndex) : harness_(core_test::SourceAssets(), StoreAt(levelIndex)) {
        source_ = std::make_shared<platform::input::QueuedInputSource>();
        platform::input::Input::SetSource(source_);
        harness_.LoadScene();
        for (int i = 0; i < 600 && !(GexaHelper::_instance && GexaHelper::_instance->_first); ++i) Frame();
        // The first press starts play and launches the opponents.
        source_->queue().PointerDown(0, kCentre);
        Frame();
    }
    ~Game() { platform::input::Input::Reset(); }

    bool ready() const { return GexaHelper::_instance && GexaHelper::_instance->_player; }
    int characters() const { return GexaHelper::_instance ? static_cast<int>(GexaHelper::_instance->_allUnit.size()) : 0; }
    int tiles() const { return GexaHelper::_instance ? static_cast<int>(GexaHelper::_instance->_allGexa.size()) : 0; }

    // One frame with the finger a little further round its circle.
    void Frame() {
        angle_ += 0.02f;
        source_->queue().PointerMoved(kCentre + 120.0f * glm::vec2(std::sin(angle_), std::cos(angle_)));
        platform::input::Input::Poll();
        platform::ui::EventSystem::Process(harness_.scene());
        harness_.RunFrame();
    }

private:
    static constexpr glm::vec2 kCentre{360.0f, 640.0f};
    static std::unique_ptr<platform::prefs::IPreferencesStore> StoreAt(int levelIndex) {
        auto store = platform::prefs::MakeMemoryStore();
        store->SetString("playerData", "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" +
                                           std::to_string(levelIndex) +
                                           ",\"Core.PlayerData.PlayerGameLevelCountComponent\":0,"
                                           "\"Core.PlayerData.PlayerMoneyComponent\":0,"
                                           "\"Core.PlayerData.PlayerTotalScoreComponent\":0}");
        return store;
    }

    core_test::CoreHarness harness_;
    std::shared_ptr<platform::input::QueuedInputSource> source_;
    float angle_ = 0.0f;
};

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
BENCHMARK(BM_SteadyFrameAllCharactersActive)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
