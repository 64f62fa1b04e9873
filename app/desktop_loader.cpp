#include "app/desktop_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/desktop_backends.h"

namespace hexisland {

namespace fs = std::filesystem;

namespace {

// <folder of the executable>/hexisland-desktop.so.
fs::path DesktopModulePath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("Cannot find the desktop module " HEX_DESKTOP_MODULE ": /proc/self/exe: " +
                                 ec.message());
    return exe.parent_path() / HEX_DESKTOP_MODULE;
}

}  // namespace

DesktopBackends LoadDesktopBackends() {
    const fs::path module = DesktopModulePath();
    // Every symbol now, so that a module that does not fit the executable fails here, with
    // the reason, rather than in the middle of a frame.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto fail = [&module](const std::string& what) {
        const char* why = dlerror();
        return std::runtime_error("Cannot load the desktop module " + module.string() + " (" + what +
                                  (why ? std::string(": ") + why : std::string()) +
                                  "); it is needed for the window, --headless runs without it");
    };
    if (!handle) throw fail("dlopen");
    using Entry = void (*)(DesktopBackends&);
    auto* entry = reinterpret_cast<Entry>(dlsym(handle, kDesktopBackendsEntry));
    if (!entry) throw fail(std::string("no ") + kDesktopBackendsEntry);
    DesktopBackends desktop;
    entry(desktop);
    return desktop;
}

}  // namespace hexisland
