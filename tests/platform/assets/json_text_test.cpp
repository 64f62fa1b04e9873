/*
 * Checks how JSON text becomes a document or a readable error at three levels: parsing a string,
 * naming the place a JSON pointer leads to, and loading a file below the asset root. The string
 * tests compare the overflow list, the parsed values or the exception text directly. The file
 * tests write into a temporary folder, make it the root of Assets and read through ReadJsonFile,
 * so they see file name, place and position joined in one message. That root is static state, so
 * it has to be set before a file is read.
 */
#include "platform/assets/json_text.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::assets::Assets;
using platform::assets::DescribeJsonPlace;
using platform::assets::Json;
using platform::assets::JsonOverflow;
using platform::assets::JsonTextError;
using platform::assets::LoadError;
using platform::assets::ParseJsonText;

namespace fs = std::filesystem;

namespace {

// Gives text that is valid JSON at any depth above zero, so depth alone can make it fail:
// Nested(2) is "[[]]".
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// An out-of-range number does not fail the parse when a list is passed for it: the value becomes
// null and the list gets its pointer, text and position.
TEST(JsonText, NumbersOutOfRangeReadAsNullWithTheirPlace) {
    struct Case {
        std::string text;
        const char* pointer;
        const char* token;
        std::size_t line, column;
    };
    // Lines and columns count from 1, and the column is that of the number's first character, sign
    // included. In {"a": [1, -1E+400]} the minus sign is the 11th character, hence column 11. The
    // last case overflows by its 400 digits, without an exponent, and its null token skips the
    // text comparison.
    const Case cases[] = {
        {R"({"a": 1e400})", "/a", "1e400", 1, 7},
        {R"({"a": [1, -1E+400]})", "/a/1", "-1E+400", 1, 11},
        {"{\n  \"big\": 2.5e309\n}", "/big", "2.5e309", 2, 10},
        {R"([{"x": [0, {"y": 1e99999999999999999999}]}])", "/0/x/1/y", "1e99999999999999999999", 1, 18},
        {"[" + std::string(400, '9') + "]", "/0", nullptr, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<JsonOverflow> found;
        const Json doc = ParseJsonText(c.text, {}, &found);
        // Stops the test here on a wrong count, since the lines below index found[0].
        ASSERT_EQ(found.size(), 1u) << c.text;
        EXPECT_EQ(found[0].where.to_string(), c.pointer) << c.text;
        if (c.token) {
            EXPECT_EQ(found[0].token, c.token) << c.text;
        }
        EXPECT_EQ(found[0].line, c.line) << c.text;
        EXPECT_EQ(found[0].column, c.column) << c.text;
        // The reported pointer must resolve in the returned document too, so a caller can go from
        // an overflow to the null that replaced it.
        EXPECT_TRUE(doc.at(found[0].where).is_null()) << c.text;
    }
}

// The string "1e400" has the same characters as the overflowing number, so a search over the raw
// text instead of over number tokens would report it wrongly.
TEST(JsonText, OnlyNumbersAreTouchedAndTheRestOfTheTextIsKept) {
    std::vector<JsonOverflow> found;
    const Json doc =
        ParseJsonText(R"({"s": "1e400", "tiny": 1e-400, "n": 2, "k": 1e400, "after": [true, null]})", {}, &found);
    EXPECT_EQ(doc["s"], "1e400");
    EXPECT_EQ(doc["tiny"].get<double>(), 0.0) << "too small is zero, as the library reads it";
    EXPECT_EQ(doc["n"], 2);
    EXPECT_TRUE(doc["k"].is_null());
    EXPECT_EQ(doc["after"], Json::parse("[true, null]"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].where.to_string(), "/k");

    // Emptied first, so that the check below speaks of the second parse alone.
    found.clear();
    const Json commented = ParseJsonText("{ // 1e400\n \"a\": /* 1e400 */ 1 }", {.allowComments = true}, &found);
    EXPECT_EQ(commented["a"], 1);
    EXPECT_TRUE(found.empty());
}

// Here the parse itself must throw, unlike for an overflow, and the exception text must hold the
// expected fragment.
TEST(JsonText, SyntaxErrorsAndDeepNestingAreRefusedWithLineAndColumn) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // The depth cases go one level past the limit and far past it; both must end in the same
    // error. The last case puts an overflowing number into an array that is never closed, and the
    // syntax error must still come out.
    const Case cases[] = {
        {"{\"a\": tru}", "line 1, column"},
        {"[1, 2", "line 1, column"},
        {"{} {}", "line 1, column"},
        {Nested(platform::assets::kMaxJsonDepth + 1), "nest deeper than 1000 levels"},
        {Nested(20000), "nest deeper than 1000 levels"},
        {"[1e400", "line 1, column"},
    };
    for (const Case& c : cases) {
        try {
            ParseJsonText(c.text);
            ADD_FAILURE() << c.text.substr(0, 40);
        } catch (const JsonTextError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // The limit is inclusive: exactly kMaxJsonDepth levels still parse.
    EXPECT_NO_THROW(ParseJsonText(Nested(platform::assets::kMaxJsonDepth)));
}

TEST(JsonText, PlacesAreNamedTheWayTheLoadersNameThem) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Core"},
        {"name": "World", "children": [{"name": "Tile", "components": [{"type": "Gexa", "fields": {"cost": [1, 2]}}]},
                                       {"components": [{"fields": {}}]}]}]})");
    const Json tpl = Json::parse(R"({"object": {"name": "Shop", "transform": {"position": [0, 0, 0]}}})");
    const Json config = Json::parse(R"({"type": "GameLevelsConfig", "fields": {"gameLevels": [{"reusable": 1}]}})");
    struct Case {
        const Json* doc;
        const char* pointer;
        const char* place;
    };
    // Object names are joined with "/", then come the component type and the field, with array
    // indexes in brackets. An object without a name shows as its index among its siblings ("#1"),
    // a component without a type as components[0]. The "speed" field is not in the scene, so a
    // pointer need not resolve to be named. In the config, which has no object, the leading
    // "fields" is dropped.
    const Case cases[] = {
        {&scene, "/objects/1/children/0/components/0/fields/cost/1", "World/Tile: Gexa: cost[1]"},
        {&scene, "/objects/1/children/1/components/0/fields/speed", "World/#1: components[0]: speed"},
        {&tpl, "/object/transform/position/2", "Shop: transform.position[2]"},
        {&config, "/fields/gameLevels/0/reusable", "gameLevels[0].reusable"},
        {&config, "/type", "type"},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeJsonPlace(*c.doc, Json::json_pointer(c.pointer)), c.place);
}

// Gives each test its own root folder, named after the test, so files of one test cannot show up
// in another.
class JsonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) /
                ("json_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, as TearDown would not have run
        // then.
        fs::remove_all(root_);
        fs::create_directories(root_);
        Assets::SetRoot(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        // Binary mode keeps "\n" as one byte on every platform, so the text on disk is the text
        // given. The temporary stream closes at the end of the statement, before anything reads
        // the file.
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    // Returns the problem list of the LoadError, or an empty list if the file loads. Other
    // exception types pass through and fail the test.
    std::vector<std::string> Problems(const std::string& rel) {
        try {
            Assets::ReadJsonFile(rel);
        } catch (const LoadError& e) {
            return e.problems();
        }
        return {};
    }
    fs::path root_;
};

TEST_F(JsonFiles, EveryProblemOfADataFileNamesTheFileAndThePlace) {
    Write("scenes/start.json", R"({"objects": [
  {"name": "UIHelper", "children": [
    {"name": "Joystick", "components": [{"type": "RectTransform", "fields": {"anchorMin": [1e400, 0.5]}}]}]},
  {"name": "Second", "layer": -1e400}
]})");
    const auto problems = Problems("scenes/start.json");
    // Both bad numbers come from a single read, in text order: the first does not stop the search
    // for the second.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0],
              "scenes/start.json: UIHelper/Joystick: RectTransform: anchorMin[0]: the number 1e400 is out of range "
              "(line 3, column 92)");
    EXPECT_EQ(problems[1], "scenes/start.json: Second: layer: the number -1e400 is out of range (line 4, column 31)");

    Write("Resources/Configs/Levels.json", "{\"type\": \"GameLevelsConfig\",\n \"fields\": {\"count\": 1e400}}");
    EXPECT_EQ(Problems("Resources/Configs/Levels.json"),
              std::vector<std::string>{"Resources/Configs/Levels.json: count: the number 1e400 is out of range "
                                       "(line 2, column 22)"});

    Write("levels/deep.json", "{\"object\": " + Nested(5000) + "}");
    const auto deep = Problems("levels/deep.json");
    ASSERT_EQ(deep.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // exact column open.
    EXPECT_EQ(deep[0].rfind("levels/deep.json: parse error at line 1, column ", 0), 0u) << deep[0];
    EXPECT_NE(deep[0].find("nest deeper than 1000 levels"), std::string::npos) << deep[0];
}

TEST_F(JsonFiles, AFolderOrAMissingFileIsSaidSo) {
    // Makes a folder whose name looks like a scene file, so the path exists but cannot be read as
    // one.
    fs::create_directories(root_ / "scenes" / "start.json");
    auto problems = Problems("scenes/start.json");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("scenes/start.json: cannot be read: it is a directory"), std::string::npos)
        << problems[0];
    problems = Problems("scenes/none.json");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("scenes/none.json: file not found"), std::string::npos) << problems[0];
}

}  // namespace
