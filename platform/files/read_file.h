#pragma once
// Reading a whole file with the reason in words when it cannot be read, so that a missing
// file, a folder given for a file and a file without read permission get their own
// messages.

#include <filesystem>
#include <string>

namespace platform::files {

enum class ReadProblem { None, NotFound, IsDirectory, PermissionDenied, Other };

struct ReadResult {
    ReadProblem problem = ReadProblem::None;
    // "no such file", "it is a directory", "permission denied", or the system's words.
    std::string reason;
    explicit operator bool() const { return problem == ReadProblem::None; }
};

// Reads the file's bytes into `contents` (emptied first).
ReadResult ReadFile(const std::filesystem::path& path, std::string& contents);

}  // namespace platform::files
