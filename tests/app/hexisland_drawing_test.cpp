// The game as a player sees it in the window (SDL's offscreen driver, the software
// rasteriser): the start scene's main menu, the first level after the start button, the
// victory screen after the debug key. Colours are checked at a few known pixels of the last
// frame's screenshot (--screenshot), in a 720x1280 window.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/game_process.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Rows from the top, as in the picture.
    Rgb At(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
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

bool Near(const Rgb& p, const Rgb& q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

std::string Describe(const Rgb& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

constexpr Rgb kButtonOrange{0xF5, 0xA6, 0x23};

// The screen layout of the start scene at 720x1280: rectangles centred at (360, 640) plus
// their anchored position (y up), here in picture rows from the top.
constexpr int kCentreX = 360;
constexpr int kFirstButtonRow = 640 + 200;  // the start / next-level button (360 x 110)

class HexislandDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("hexisland_drawing_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // Runs the game in the window for `frames` frames with the script and returns the last
    // frame's picture.
    Image Run(int frames, const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        const fs::path shot = dir_ / "frame.png";
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                std::string(HEXISLAND_EXE) + " --window 720x1280 --frames " + std::to_string(frames) +
                                " --seed 7 --prefs " + (dir_ / "prefs.sqlite").string() + " --assets " +
                                HEX_SOURCE_DIR + "/assets --script " + (dir_ / "script.txt").string() +
                                " --screenshot " + shot.string();
        const test_support::ShellOutput run = game_process::Capture(cmd);
        out_ += run.text;
        EXPECT_EQ(run.status, 0) << out_;
        Image img = ReadPng(shot);
        EXPECT_EQ(img.width, 720) << out_;
        EXPECT_EQ(img.height, 1280);
        return img;
    }

    // Pixels of a title's black text inside a band of rows around `row`.
    static int InkAround(const Image& img, int row, int halfWidth) {
        int ink = 0;
        for (int y = row - 40; y < row + 40; ++y)
            for (int x = kCentreX - halfWidth; x < kCentreX + halfWidth; ++x) {
                const Rgb p = img.At(x, y);
                ink += p.r < 12 && p.g < 12 && p.b < 12;
            }
        return ink;
    }

    fs::path dir_;
    std::string out_;
};

TEST_F(HexislandDrawingTest, TheStartSceneShowsTheMainMenuWithItsStartButton) {
    const Image img = Run(12, "# nothing pressed\n");
    ASSERT_GT(img.width, 0);
    // The start and store buttons: orange left and right of their labels.
    for (int row : {kFirstButtonRow, kFirstButtonRow + 150})
        for (int x : {kCentreX - 150, kCentreX + 150})
            EXPECT_TRUE(Near(img.At(x, row), kButtonOrange, 2)) << x << "," << row << " " << Describe(img.At(x, row));
    // The label "Play" in the middle of the start button: dark ink on the orange.
    int label = 0;
    for (int y = kFirstButtonRow - 20; y < kFirstButtonRow + 20; ++y)
        for (int x = kCentreX - 50; x < kCentreX + 50; ++x) label += img.At(x, y).r < 60;
    EXPECT_GT(label, 100) << "no label on the button";
    // The title "Hex Island" above, in the main menu's place (500 above the centre).
    EXPECT_GT(InkAround(img, 640 - 500, 300), 1000);
    EXPECT_EQ(InkAround(img, 640 - 400, 300), 0) << "where the victory title would be";
    // Between title and buttons the scene behind the menu shows, not a button.
    EXPECT_FALSE(Near(img.At(kCentreX, 640), kButtonOrange, 40));
}

TEST_F(HexislandDrawingTest, TheStartButtonShowsTheFirstLevelAroundThePlayer) {
    const Image img = Run(40, "5 click ButtonStart\n");
    ASSERT_GT(img.width, 0);
    EXPECT_NE(out_.find("level started 0"), std::string::npos) << out_;
    // The menu is gone: no orange button where the start button was.
    EXPECT_FALSE(Near(img.At(kCentreX - 150, kFirstButtonRow), kButtonOrange, 30));
    // The island tiles' tops: the tile template's sand "_Color" #E8D8B0 lit from above, its
    // shade #B89F74 and highlight #FFF4D6 mixed in by the light's angle.
    const Rgb islandTop{228, 211, 172};
    int island = 0;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) island += Near(img.At(x, y), islandTop, 10);
    EXPECT_GT(island, img.width * img.height / 4 / 20) << "island tops cover less than a twentieth of the frame";
    // The player's blue body near the middle of the frame, where the camera follows it.
    int body = 0;
    for (int y = 640 - 160; y < 640 + 160; ++y)
        for (int x = kCentreX - 160; x < kCentreX + 160; ++x) {
            const Rgb p = img.At(x, y);
            body += p.b > 150 && p.r < 90 && p.g > 60 && p.g < 160;
        }
    EXPECT_GT(body, 2000) << "no player near the centre";
    // Nothing of the loading screen is left.
    EXPECT_FALSE(Near(img.At(5, 5), {0x1B, 0x2A, 0x3A}, 4));
}

TEST_F(HexislandDrawingTest, DebugKeyTwoShowsTheVictoryScreen) {
    const Image img = Run(12, "6 key 2\n");
    ASSERT_GT(img.width, 0);
    EXPECT_NE(out_.find("level finished completed=true"), std::string::npos) << out_;
    // The next-level and x3 buttons sit where the menu's were; the title is lower.
    for (int row : {kFirstButtonRow, kFirstButtonRow + 150})
        EXPECT_TRUE(Near(img.At(kCentreX - 150, row), kButtonOrange, 2))
            << row << " " << Describe(img.At(kCentreX - 150, row));
    EXPECT_GT(InkAround(img, 640 - 400, 300), 500) << "the victory title";
    EXPECT_EQ(InkAround(img, 640 - 500, 300), 0) << "the main menu's title is gone";
}

}  // namespace
