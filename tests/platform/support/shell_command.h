#pragma once
// Runs a shell command line from a test or benchmark and keeps what it prints: the built
// game as a child, read back line by line.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

struct ShellOutput {
    int status = -1;   // the exit status; -1 when it could not run or did not exit normally
    std::string text;  // its standard output (add 2>&1 to the command for the errors too)

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        if (start < text.size()) lines.push_back(text.substr(start));
        return lines;
    }
};

inline ShellOutput RunShell(const std::string& command) {
    ShellOutput r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.text.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace test_support
