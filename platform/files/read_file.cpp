/*
 * Reads a file through POSIX calls into a string and turns errno values into a ReadResult, closing
 * the descriptor on each way out.
 */
#include "platform/files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::files {
namespace {

ReadResult FromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return {ReadProblem::NotFound, "no such file"};
        case EISDIR: return {ReadProblem::IsDirectory, "it is a directory"};
        case EACCES:
        case EPERM: return {ReadProblem::PermissionDenied, "permission denied"};
        default: return {ReadProblem::Other, std::generic_category().message(error)};
    }
}

}  // namespace

ReadResult ReadFile(const std::filesystem::path& path, std::string& contents) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FromErrno(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return FromErrno(error);
    }
    // Opening a directory read-only succeeds, so it has to be caught here.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return FromErrno(EISDIR);
    }
    // The size is only a hint for the allocation. The loop reads until read returns 0, so a file
    // that grows meanwhile is still read to its end.
    if (S_ISREG(info.st_mode) && info.st_size > 0) contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            // A failure midway drops the bytes read so far, so the caller never gets a partial
            // file.
            contents.clear();
            return FromErrno(error);
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}

}  // namespace platform::files
