// Start-up of the game headless, to the end of its first frame (the goal: under 15 ms).
//   HeadlessStartToExit   `hexisland --headless --frames 1` as a child process: the wall time
//                         from the spawn to its exit (the dynamic loader, static
//                         initialisers, start-up, one frame, shut-down)
//   HeadlessFirstFrame    in a forked child of this program, from the host's Main (the
//                         command line) to the end of the first frame: the game's own
//                         start-up, without exec and the dynamic loader
// Both start from the repository's assets with a preferences file that a first run made, on
// disk in the temporary folder, as a player's second start does. Take the minimum of
// --benchmark_repetitions=5.
//
//   build/bench/app/bench_startup --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/modules.h"
#include "platform/host/host.h"
#include "platform/time/time.h"
#include "tests/app/game_process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Not the memory-backed scratch folder: a player's preferences are on a disk, and a start
// that commits to them waits for it.
fs::path PrefsFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> Arguments(const fs::path& dir) {
    return {"--headless",
            "--frames",
            "1",
            "--seed",
            "1",
            "--prefs",
            (dir / "prefs.sqlite").string(),
            "--assets",
            std::string(HEX_SOURCE_DIR) + "/assets"};
}

void HeadlessStartToExit(benchmark::State& state) {
    const fs::path dir = PrefsFolder("hexisland-startup-bench");
    const auto args = Arguments(dir);
    // The first start creates the preferences file.
    if (game_process::Run(HEXISLAND_EXE, args).status != 0) state.SkipWithError("the game did not exit with 0");
    for (auto _ : state) {
        if (game_process::Run(HEXISLAND_EXE, args).status != 0) {
            state.SkipWithError("the game did not exit with status 0");
            break;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(HeadlessStartToExit)->UseRealTime()->Unit(benchmark::kMillisecond);

// Ends the child at the end of its first frame and sends the time since `started` up the pipe.
class FirstFrameStop : public platform::host::IHostService {
public:
    FirstFrameStop(Clock::time_point started, int pipe) : started_(started), pipe_(pipe) {}
    void EndFrame(platform::host::Host&) override {
        if (platform::time::Time::frameCount() != 1) return;
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        const bool sent = write(pipe_, &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        _exit(sent ? 0 : 1);
    }

private:
    Clock::time_point started_;
    int pipe_;
};

// The child: what main does headless, timed from the host's Main on.
[[noreturn]] void FirstFrameChild(const std::vector<std::string>& args, int pipe) {
    std::vector<std::string> all{"hexisland"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (const auto& a : all) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(1);
    const auto started = Clock::now();
    platform::host::Main(
        static_cast<int>(all.size()), argv.data(),
        [&](platform::host::Host& host) {
            hexisland::RegisterGame(host, {});
            host.AddService(std::make_unique<FirstFrameStop>(started, pipe));
        },
        hexisland::ExtraOptions());
    _exit(1);  // never reached the end of a first frame
}

void HeadlessFirstFrame(benchmark::State& state) {
    const fs::path dir = PrefsFolder("hexisland-first-frame-bench");
    const auto args = Arguments(dir);
    if (game_process::Run(HEXISLAND_EXE, args).status != 0) state.SkipWithError("the game did not exit with 0");
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            FirstFrameChild(args, fds[1]);
        }
        close(fds[1]);
        double seconds = -1;
        const bool got = read(fds[0], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not reach the end of its first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(dir);
}
BENCHMARK(HeadlessFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
