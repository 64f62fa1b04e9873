// Peak memory of the game played headless over and over through the authored levels (start,
// win, complete; a level every 300 frames): a million frames against a hundred thousand.
// The counters give each run's peak resident set; the million-frame run should stay within
// 10% of the shorter one. It runs for minutes: every level builds its world.
//
//   build/bench/app/bench_memory

#include <benchmark/benchmark.h>

#include "tests/app/game_process.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kLongest = 1000000;
constexpr long long kPeriod = 300;

void BM_HeadlessPlayPeakMemory(benchmark::State& state) {
    const long long frames = state.range(0);
    const fs::path dir = game_process::ScratchFolder("hexisland-memory-bench");
    // Both runs read the same script, so that only the frames played differ.
    game_process::WritePlayScript(dir / "play.txt", kLongest, kPeriod);
    game_process::Outcome outcome;
    for (auto _ : state) {
        fs::remove(dir / "prefs.sqlite");
        outcome = game_process::Run(
            HEXISLAND_EXE, {"--headless", "--frames", std::to_string(frames), "--seed", "1", "--prefs",
                            (dir / "prefs.sqlite").string(), "--assets", std::string(HEX_SOURCE_DIR) + "/assets",
                            "--script", (dir / "play.txt").string()});
    }
    fs::remove_all(dir);
    if (outcome.status != 0) state.SkipWithError("the game did not exit with status 0");
    state.counters["peak_rss_kb"] = static_cast<double>(outcome.peakRssKb);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessPlayPeakMemory)
    ->Arg(kLongest / 10)
    ->Arg(kLongest)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
