/*
 * Checks that a scene document can create a Console by its type name and fill its options from
 * JSON. The type must be registered before the document is loaded, because the document refers to
 * it just by the string "Console". The good document is followed through to the prefixes of the
 * running backend. The bad one must end in a single LoadError that lists its problems and leave no
 * Console in the scene.
 */
#include "developer_console/console_registration.h"

#include <gtest/gtest.h>

#include "platform/scene/scene_file.h"
#include "tests/developer_console/console_test_support.h"

namespace developer_console::testing {
namespace {

using platform::assets::Json;

TEST(ConsoleRegistration, SceneFilesNameTheConsoleAndItsOptions) {
    RegisterConsoleComponent();
    RegisterConsoleComponent();  // twice does no harm
    ConsoleScene s;
    // Colours may be given as a hex string or as an array of channels from 0 to 1. The 0.5 here
    // comes out as hex 80 in the command prefix.
    const Json doc = Json::parse(R"({"objects": [{"name": "DeveloperConsole", "components": [
        {"type": "Console", "fields": {"consoleOptions": {
            "ConsoleKey": "f1", "TweenTime": 0.2, "classicRegim": true, "MaxConsoleLines": 50,
            "colors": {"error": "#FF0000", "command": [0, 0.5, 1, 1]}}}}]}]})");
    platform::scene::LoadSceneDocument(s.scene(), doc, "scenes/console.json");
    Console* console = s.scene().FindObjectOfType<Console>();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->consoleOptions.ConsoleKey, KeyCode::F1);
    EXPECT_FLOAT_EQ(console->consoleOptions.TweenTime, 0.2f);
    EXPECT_TRUE(console->consoleOptions.classicRegim);
    EXPECT_EQ(console->consoleOptions.MaxConsoleLines, 50);
    EXPECT_TRUE(console->consoleOptions.LogHandler);  // not given: the default
    ASSERT_NE(console->backend(), nullptr);
    EXPECT_EQ(console->backend()->errorPrefix(), "<color=#FF0000>[ERR]: ");
    EXPECT_EQ(console->backend()->commandPrefix(), "<color=#0080FF>[CMD]: ");
    EXPECT_EQ(Console::instance(), console);
}

TEST(ConsoleRegistration, BadOptionsAreReportedWithTheFileAndField) {
    RegisterConsoleComponent();
    ConsoleScene s;
    const Json doc = Json::parse(R"({"objects": [{"name": "DeveloperConsole", "components": [
        {"type": "Console", "fields": {"consoleOptions": {
            "ConsoleKey": "nokey", "TweenTime": "slow", "colors": {"log": "#12"}}}}]}]})");
    try {
        platform::scene::LoadSceneDocument(s.scene(), doc, "scenes/bad.json");
        FAIL() << "no error";
    } catch (const platform::assets::LoadError& e) {
        const std::string all = e.what();
        // The loader gathers the three bad fields into one error instead of stopping at the first.
        ASSERT_EQ(e.problems().size(), 3u) << all;
        // Position 0 means that each problem must begin with the file's path.
        for (const auto& p : e.problems()) EXPECT_EQ(p.rfind("scenes/bad.json", 0), 0u) << p;
        EXPECT_NE(all.find("ConsoleKey"), std::string::npos) << all;
        EXPECT_NE(all.find("unknown key \"nokey\""), std::string::npos) << all;
        EXPECT_NE(all.find("TweenTime"), std::string::npos) << all;
        EXPECT_NE(all.find("colors.log"), std::string::npos) << all;
    }
    EXPECT_EQ(s.scene().FindObjectOfType<Console>(), nullptr);
}

}  // namespace
}  // namespace developer_console::testing
