#pragma once
// Runs the game executable as a child process and measures it: its exit status and its
// peak resident memory, or its output. Shared by the game's tests and benchmarks.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/support/shell_command.h"

extern char** environ;

namespace game_process {

struct Outcome {
    int status = -1;     // the exit status; -1 when it did not exit normally
    long peakRssKb = 0;  // the child's own peak resident set
};

// Runs `exe` with `args`, its output thrown away, and waits for it.
inline Outcome Run(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Outcome out;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return out;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return out;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.peakRssKb = usage.ru_maxrss;
    return out;
}

// Runs a shell command line and keeps what it prints, errors interleaved.
inline test_support::ShellOutput Capture(const std::string& command) {
    return test_support::RunShell(command + " 2>&1");
}

// An input script that plays levels over and over for `frames` frames, one level every
// `period` frames (at least 12): the start button, a victory by debug key 2 a third of the
// period later and the complete button after another third, which loads the next level.
inline void WritePlayScript(const std::filesystem::path& file, long long frames, long long period) {
    std::ofstream out(file);
    const long long step = period / 3;
    for (long long start = 10; start + 2 * step <= frames; start += period)
        out << start << " click ButtonStart\n"
            << start + step << " key 2\n"
            << start + 2 * step << " click ButtonComplete\n";
}

// A folder for the preferences file of a long run: memory-backed when the machine has one,
// since every level saves the player data and a disk makes each save wait for the write.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0)
        base = std::filesystem::temp_directory_path();
    const auto dir = base / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace game_process
