// What the game executable loads: headless it needs and loads no library of the desktop
// stack (SDL, OpenGL, ImGui, the desktop module); a window loads the desktop module found
// beside the executable's real file, and says so clearly when it is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/game_process.h"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellOutput;
using game_process::Capture;

// The libraries of the desktop stack, by the start of their file names.
const std::vector<std::string> kDesktopLibraries = {"libSDL2",  "libGL",     "libEGL",           "libOpenGL",
                                                    "libGLX",   "libimgui",  "libX11",           "libwayland",
                                                    "libpulse", "libasound", "hexisland-desktop"};

bool IsDesktopLibrary(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    for (const auto& lib : kDesktopLibraries)
        if (name.rfind(lib, 0) == 0) return true;
    return false;
}

// The libraries ldd would list: the first word of every line of LD_TRACE_LOADED_OBJECTS.
std::vector<std::string> TracedLibraries(const std::string& traceOutput) {
    std::vector<std::string> libs;
    std::istringstream lines(traceOutput);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (std::string first; words >> first) libs.push_back(first);
    }
    return libs;
}

// The files the dynamic loader tried or initialised for a run (LD_DEBUG=libs: "trying
// file=PATH" while searching, "calling init: PATH" for each object loaded).
std::set<std::string> LoadedFiles(const std::string& debugOutput) {
    std::set<std::string> files;
    std::istringstream lines(debugOutput);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string mark : {"trying file=", "calling init: "}) {
            const std::size_t at = line.find(mark);
            if (at != std::string::npos) files.insert(line.substr(at + mark.size()));
        }
    }
    return files;
}

bool AnyEndsWith(const std::set<std::string>& files, const std::string& name) {
    for (const auto& f : files)
        if (f.size() >= name.size() && f.compare(f.size() - name.size(), name.size(), name) == 0) return true;
    return false;
}

class HexislandLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("hexisland_loading_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Args(const std::string& more) const {
        return " --frames 3 --seed 1 --window 90x160 --prefs " + (dir / "prefs.sqlite").string() + " --assets " +
               HEX_SOURCE_DIR + "/assets " + more;
    }
    // The GL driver keeps allocations of its own until exit; they are not ours to check.
    static std::string Window() {
        return "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    }
    fs::path dir;
};

TEST_F(HexislandLoadingTest, TheExecutableNeedsNoDesktopLibrary) {
    // What ldd shows: every library the executable needs, directly or not.
    const Result r = Capture("LD_TRACE_LOADED_OBJECTS=1 " + std::string(HEXISLAND_EXE));
    ASSERT_EQ(r.status, 0) << r.text;
    const std::vector<std::string> libs = TracedLibraries(r.text);
    ASSERT_NE(std::find(libs.begin(), libs.end(), "libc.so.6"), libs.end()) << r.text;
    for (const auto& lib : libs) EXPECT_FALSE(IsDesktopLibrary(lib)) << lib << "\n" << r.text;
}

TEST_F(HexislandLoadingTest, AHeadlessRunLoadsNoDesktopLibrary) {
    struct Case {
        const char* what;
        std::string env;
        std::string flags;
    };
    const Case cases[] = {
        {"--headless with a video driver set", "SDL_VIDEODRIVER=offscreen", "--headless"},
        {"--headless with a display", "DISPLAY=:99", "--headless"},
        {"no display at all", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", ""},
    };
    for (const Case& c : cases) {
        const Result r = Capture(c.env + " LD_DEBUG=libs " + HEXISLAND_EXE + Args(c.flags));
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.text;
        const std::set<std::string> files = LoadedFiles(r.text);
        EXPECT_TRUE(AnyEndsWith(files, "libstdc++.so.6")) << c.what << ": no loader output\n" << r.text;
        for (const auto& f : files) EXPECT_FALSE(IsDesktopLibrary(f)) << c.what << ": " << f;
    }
}

TEST_F(HexislandLoadingTest, AWindowLoadsTheDesktopModuleBesideTheExecutable) {
    const Result r = Capture(Window() + "LD_DEBUG=libs " + HEXISLAND_EXE + Args(""));
    ASSERT_EQ(r.status, 0) << r.text;
    const std::set<std::string> files = LoadedFiles(r.text);
    EXPECT_TRUE(files.count(fs::path(HEXISLAND_DESKTOP_MODULE).string())) << r.text;
    EXPECT_TRUE(AnyEndsWith(files, "libSDL2-2.0.so.0")) << r.text;
}

TEST_F(HexislandLoadingTest, TheModuleIsFoundBesideTheRealFileThroughASymlink) {
    fs::create_symlink(HEXISLAND_EXE, dir / "hexisland");
    const Result r = Capture(Window() + (dir / "hexisland").string() + Args(""));
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.text.find("desktop module"), std::string::npos) << r.text;
}

// A copy of the executable without its module: the window is refused with the module's
// path and the loader's reason; headless runs do not need it.
TEST_F(HexislandLoadingTest, AMissingModuleIsReportedWhenAWindowIsAskedFor) {
    const fs::path exe = dir / "hexisland";
    std::error_code ec;
    fs::create_hard_link(HEXISLAND_EXE, exe, ec);
    if (ec) fs::copy_file(HEXISLAND_EXE, exe);
    const Result window = Capture(Window() + exe.string() + Args(""));
    EXPECT_EQ(window.status, 2) << window.text;
    EXPECT_NE(window.text.find("Cannot load the desktop module " + (dir / "hexisland-desktop.so").string()),
              std::string::npos)
        << window.text;
    EXPECT_NE(window.text.find("No such file or directory"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find("--headless"), std::string::npos) << window.text;

    const Result headless = Capture(exe.string() + Args("--headless"));
    EXPECT_EQ(headless.status, 0) << headless.text;
}

// The module carries only the desktop back ends: whatever else it uses is the executable's,
// so the game's singletons (log, scene, input, ...) exist once.
TEST_F(HexislandLoadingTest, TheModuleDefinesNothingTheExecutableDefines) {
    auto defined = [](const std::string& file) {
        const Result r = Capture("nm -D --defined-only " + file);
        std::set<std::string> names;
        std::istringstream lines(r.text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string address, type, name;
            // Strong definitions only: inline functions and templates (W, V, u) may repeat.
            if (fields >> address >> type >> name && (type == "T" || type == "D" || type == "B" || type == "R"))
                names.insert(name);
        }
        return std::make_pair(r.status, names);
    };
    const auto [exeRc, exe] = defined(HEXISLAND_EXE);
    const auto [moduleRc, module] = defined(HEXISLAND_DESKTOP_MODULE);
    if (exeRc != 0 || moduleRc != 0) GTEST_SKIP() << "nm (binutils) is not there";
    ASSERT_TRUE(module.count("hexisland_desktop_backends"));
    // The linker's own markers are in every file.
    const std::set<std::string> markers = {"_edata", "_end", "__bss_start", "_init", "_fini"};
    for (const auto& name : module) {
        if (markers.count(name)) continue;
        EXPECT_FALSE(exe.count(name)) << name << " is defined twice";
    }
}

}  // namespace
