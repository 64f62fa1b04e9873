// Runs the game executable as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "tests/app/game_process.h"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellOutput;

Result RunGame(const std::string& args) { return game_process::Capture(std::string(HEXISLAND_EXE) + " " + args); }

class HexislandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("hexisland_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/scenes");
        std::ofstream(dir / "assets/scenes/start.json") << R"({"objects": [{"name": "Empty"}]})";
    }
    std::string Assets() const { return " --assets " + (dir / "assets").string(); }
    std::string Common() const { return "--headless --prefs " + (dir / "prefs.sqlite").string(); }
    fs::path dir;
};

TEST_F(HexislandTest, RunsTheStartSceneHeadlessForTheGivenFrames) {
    const Result r = RunGame(Common() + " --frames 3" + Assets());
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
}

TEST_F(HexislandTest, AMissingStartSceneIsReportedWithFrameZero) {
    fs::create_directories(dir / "empty");
    const Result r = RunGame(Common() + " --frames 3 --assets " + (dir / "empty").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.text.rfind("0\tError\tStart scene: scenes/start.json: file not found", 0), 0u) << r.text;
}

TEST_F(HexislandTest, ACorruptPreferencesFileIsReportedAndKept) {
    std::ofstream(dir / "prefs.sqlite") << "definitely not a database, just some text that is long enough";
    const Result r = RunGame(Common() + " --frames 1" + Assets());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.text.find("0\tError\tPreferences file"), std::string::npos) << r.text;
    std::ifstream in(dir / "prefs.sqlite");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "definitely not a database, just some text that is long enough");
}

TEST_F(HexislandTest, HelpAndBadOptions) {
    const Result help = RunGame("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* opt : {"--headless", "--frames", "--dt", "--prefs", "--seed", "--assets", "--screenshot"})
        EXPECT_NE(help.text.find(opt), std::string::npos) << opt;
    EXPECT_EQ(RunGame("--frames nope").status, 2);
    EXPECT_EQ(RunGame("--unknown").status, 2);
    // The services' own options are known too, and checked before the run.
    const Result badScript = RunGame(Common() + Assets() + " --frames 1 --script " + (dir / "missing.txt").string());
    EXPECT_EQ(badScript.status, 2) << badScript.text;
}

}  // namespace

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Image ReadPng(const fs::path& file) {
    Image img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return img;
    png.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) img = Image{};
    return img;
}

int Brightness(const unsigned char* p) { return (p[0] + p[1] + p[2]) / 3; }

}  // namespace

// The desktop host under SDL's offscreen driver: the toggle key (scripted) opens the console
// over the game, and the screenshot shows the dark panel with light text at the top while
// the rest of the frame keeps the game's clear colour.
TEST_F(HexislandTest, TheToggleKeyOpensTheConsoleInTheWindow) {
    std::ofstream(dir / "script.txt") << "2 key backquote\n";
    const fs::path shot = dir / "console.png";
    // The slide runs on real time: 400 uncapped frames leave it time to open fully. The GL
    // driver keeps allocations of its own until exit; they are not ours to check here.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                            std::string(HEXISLAND_EXE) + " --frames 400 --window 720x1280 --prefs " +
                            (dir / "prefs.sqlite").string() + " --assets " + HEX_SOURCE_DIR + "/assets --script " +
                            (dir / "script.txt").string() + " --screenshot " + shot.string();
    const auto [rc, out] = game_process::Capture(cmd);
    ASSERT_EQ(rc, 0) << out;

    const Image img = ReadPng(shot);
    ASSERT_GT(img.width, 0) << "no readable screenshot\n" << out;

    // The panel's band: dark background across the top rows.
    const int bandY = img.height / 50;
    int dark = 0;
    for (int x = 0; x < img.width; ++x) dark += Brightness(img.At(x, bandY)) < 70;
    EXPECT_GT(dark, img.width * 9 / 10) << "no panel across the top";

    // Text rows inside the panel: some light pixels in its upper part.
    int light = 0;
    for (int y = 0; y < img.height / 3; ++y)
        for (int x = 0; x < img.width; ++x) light += Brightness(img.At(x, y)) > 180;
    EXPECT_GT(light, 200) << "no text in the panel";

    // Below the panel the game shows: the main menu's orange start button, left of its label.
    const unsigned char* button = img.At(img.width / 2 - 150, img.height / 2 + 200);
    EXPECT_GT(button[0], 200);
    EXPECT_GT(button[1], 130);
    EXPECT_LT(button[2], 80);
}
