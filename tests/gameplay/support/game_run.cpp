/*
 * Runs a shell command through a pipe and returns its standard output split into lines.
 */
#include "tests/gameplay/support/game_run.h"

#include <cstdio>
#include <sstream>

namespace gameplay_test {

std::string CommandOutput::Dump() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

CommandOutput RunCommand(const std::string& command) {
    CommandOutput run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string all;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) all += buffer;
    // This is the wait status from pclose, not the bare exit code: on Linux, exit 1 gives 256.
    run.status = ::pclose(pipe);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

}  // namespace gameplay_test
