#pragma once
// Runs a command (the built game, headless) and collects what it prints, line by line.

#include <string>
#include <vector>

namespace gameplay_test {

struct CommandOutput {
    int status = -1;  // as pclose returns it
    std::vector<std::string> lines;
    std::string Dump() const;
};

// stdout of the command (add 2>&1 to the command for stderr too).
CommandOutput RunCommand(const std::string& command);

}  // namespace gameplay_test
