#pragma once
// Running the built game headless from a test and reading what it prints: one line per
// engine log or trace line, "frame<TAB>type<TAB>text". Header only, so that tests that do
// not link the gameplay can use it too.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/support/shell_command.h"

namespace gameplay_test {

inline std::vector<std::string> SplitColumns(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

struct TraceLine {
    int frame = 0;
    std::vector<std::string> fields;  // after the frame and type columns
};

struct GameRun {
    int status = -1;
    std::vector<std::string> lines;

    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // The frame of the first line containing `part`, or -1.
    int FirstFrame(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return std::atoi(l.c_str());
        return -1;
    }
    // The `world` trace lines whose first fields are `prefix`.
    std::vector<TraceLine> World(const std::vector<std::string>& prefix = {}) const {
        std::vector<TraceLine> out;
        for (const auto& l : lines) {
            const std::vector<std::string> columns = SplitColumns(l);
            if (columns.size() < 3 || columns[1] != "Trace.world" || columns.size() - 2 < prefix.size()) continue;
            TraceLine t{std::atoi(columns[0].c_str()), {columns.begin() + 2, columns.end()}};
            bool match = true;
            for (std::size_t i = 0; i < prefix.size() && match; ++i) match = t.fields[i] == prefix[i];
            if (match) out.push_back(std::move(t));
        }
        return out;
    }
    std::string Dump() const { return Tail(lines.size()); }
    std::string Tail(std::size_t n = 60) const {
        std::string out;
        for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += lines[i] + "\n";
        return out;
    }
};

// Runs a shell command and collects its standard output line by line (add 2>&1 to the
// command for the error output too).
inline GameRun RunCommand(const std::string& command) {
    const test_support::ShellOutput out = test_support::RunShell(command);
    return {out.status, out.Lines()};
}
using CommandOutput = GameRun;

// Runs `executable arguments` with its error output joined to its output.
inline GameRun RunGame(const std::string& executable, const std::string& arguments) {
    return RunCommand("'" + executable + "' " + arguments + " 2>&1");
}

// The events of an input script that are not touches (a person plays with the joystick
// only); `events` counts every event.
inline std::vector<std::string> NonTouchEvents(const std::string& scriptPath, int& events) {
    std::vector<std::string> other;
    events = 0;
    std::ifstream in(scriptPath);
    for (std::string line; std::getline(in, line);) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frame, event;
        if (!(words >> frame >> event)) continue;
        ++events;
        if (event != "touch-began" && event != "touch-moved" && event != "touch-ended") other.push_back(line);
    }
    return other;
}

}  // namespace gameplay_test
