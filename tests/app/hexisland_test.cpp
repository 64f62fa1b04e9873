// Runs the game executable as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Result {
    int rc;
    std::string out;
};

Result RunGame(const std::string& args) {
    const std::string cmd = std::string(HEXISLAND_BIN) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    Result r{-1, {}};
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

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
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
}

TEST_F(HexislandTest, AMissingStartSceneIsReportedWithFrameZero) {
    fs::create_directories(dir / "empty");
    const Result r = RunGame(Common() + " --frames 3 --assets " + (dir / "empty").string());
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out.rfind("0\tError\tStart scene: scenes/start.json: file not found", 0), 0u) << r.out;
}

TEST_F(HexislandTest, ACorruptPreferencesFileIsReportedAndKept) {
    std::ofstream(dir / "prefs.sqlite") << "definitely not a database, just some text that is long enough";
    const Result r = RunGame(Common() + " --frames 1" + Assets());
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("0\tError\tPreferences file"), std::string::npos) << r.out;
    std::ifstream in(dir / "prefs.sqlite");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "definitely not a database, just some text that is long enough");
}

TEST_F(HexislandTest, HelpAndBadOptions) {
    const Result help = RunGame("--help");
    EXPECT_EQ(help.rc, 0);
    for (const char* opt : {"--headless", "--frames", "--dt", "--prefs", "--seed", "--assets", "--screenshot"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    EXPECT_EQ(RunGame("--frames nope").rc, 2);
    EXPECT_EQ(RunGame("--unknown").rc, 2);
    // The services' own options are known too, and checked before the run.
    const Result badScript = RunGame(Common() + Assets() + " --frames 1 --script " + (dir / "missing.txt").string());
    EXPECT_EQ(badScript.rc, 2) << badScript.out;
}

}  // namespace
