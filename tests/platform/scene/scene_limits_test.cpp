// Scenes at the edges of size: hierarchies nested far too deep in a file or in memory, and
// a scene of a great many root objects torn down at quit (its own test program, with a
// time limit: a tear-down that is not linear runs for minutes).

#include <gtest/gtest.h>

#include <fstream>

#include "platform/assets/assets.h"
#include "platform/assets/json_text.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_file.h"
#include "tests/platform/scene/test_support.h"

using namespace platform::scene;
using platform::assets::Assets;
using platform::assets::Json;
using platform::assets::LoadError;

namespace fs = std::filesystem;

namespace {

// The count is static, shared by all instances and kept from one test to the next, so SetUp has to
// put it back to zero.
struct Counted : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

// {"objects": [{"name": "N0", "children": [{"name": "N1", ... }]}]} written out as text.
std::string ChainText(std::size_t depth) {
    // The first loop leaves every object open and the second closes them from the inside out. For
    // depth 2, "}]" closes N1 and the children array around it, "}" closes N0, and the final "]}"
    // closes the objects array and the document.
    std::string text = "{\"objects\": [";
    for (std::size_t i = 0; i < depth; ++i) {
        if (i) text += ", \"children\": [";
        text += "{\"name\": \"N" + std::to_string(i) + "\"";
    }
    for (std::size_t i = 0; i < depth; ++i) text += i + 1 < depth ? "}]" : "}";
    return text + "]}";
}

// The same chain built in memory, without recursion.
Json ChainDocument(std::size_t depth) {
    // The depth must be at least 1: for 0 the unsigned depth - 1 would wrap round.
    Json leaf = {{"name", "N" + std::to_string(depth - 1)}};
    // The comparison reads i before the decrement, so the unsigned counter can stop at zero. For
    // depth 3 the leaf is N2 and the body sees 1, then 0.
    for (std::size_t i = depth - 1; i-- > 0;) {
        Json parent = {{"name", "N" + std::to_string(i)}, {"children", Json::array()}};
        // Moving hands the finished subtree to its parent. A copy here would duplicate the whole
        // chain built so far at each level, which is quadratic work.
        parent["children"].push_back(std::move(leaf));
        leaf = std::move(parent);
    }
    return Json{{"objects", Json::array({std::move(leaf)})}};
}

class SceneLimits : public ::testing::Test {
protected:
    void SetUp() override {
        platform::time::Time::Reset();
        root_ = fs::path(::testing::TempDir()) /
                ("scene_limits_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before its TearDown may have left files behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        Assets::SetRoot(root_);
        ComponentRegistry::Register<Counted>("Counted");
        Counted::destroyed = 0;
    }
    void TearDown() override { fs::remove_all(root_); }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a load opens it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    // Gives the text of a LoadError, or an empty string when the load succeeds. Any other
    // exception passes through and fails the test.
    std::string Problems(const std::function<void()>& load) {
        try {
            load();
        } catch (const LoadError& e) {
            return e.what();
        }
        return "";
    }
    fs::path root_;
};

TEST_F(SceneLimits, AHierarchyTwentyThousandDeepIsRefusedWithAClearErrorAndNothingIsCreated) {
    Write("scenes/deep.json", ChainText(20000));
    Scene scene("deep");
    const std::string problems = Problems([&] { LoadSceneFile(scene, "scenes/deep.json"); });
    // Searching backwards from position 0 makes this a prefix test, which leaves the column number
    // open.
    EXPECT_EQ(problems.rfind("scenes/deep.json: parse error at line 1, column ", 0), 0u) << problems;
    EXPECT_NE(problems.find("nest deeper than 1000 levels"), std::string::npos) << problems;
    EXPECT_EQ(scene.objectCount(), 0);

    // The same depth handed over in memory stops at the object limit.
    const std::string inMemory = Problems([&] { LoadSceneDocument(scene, ChainDocument(20000), "in memory"); });
    std::string path;
    // The bound is inclusive: N0 to N399 fill the 400 levels allowed, so the path ends at N400,
    // the first object refused.
    for (std::size_t i = 0; i <= kMaxObjectDepth; ++i) path += (i ? "/N" : "N") + std::to_string(i);
    EXPECT_EQ(inMemory, "in memory: " + path + ": objects nest deeper than 400 levels; this one is not read");
    // Even the 400 levels within the limit leave no object behind.
    EXPECT_EQ(scene.objectCount(), 0);
}

TEST_F(SceneLimits, AHierarchyAtTheDepthLimitLoadsAndOneLevelMoreDoesNot) {
    Write("scenes/limit.json", ChainText(kMaxObjectDepth));
    Scene scene("limit");
    LoadSceneFile(scene, "scenes/limit.json");
    EXPECT_EQ(scene.objectCount(), static_cast<int>(kMaxObjectDepth));
    std::string below;
    // The path is relative to N0, where the search starts, so it begins with N1.
    for (std::size_t i = 1; i < kMaxObjectDepth; ++i) below += (i > 1 ? "/N" : "N") + std::to_string(i);
    const GameObject* top = scene.Find("N0");
    ASSERT_NE(top, nullptr);
    const Transform* deepest = top->transform()->Find(below);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->gameObject()->name(), "N" + std::to_string(kMaxObjectDepth - 1));

    // In the text N400 lies 803 brackets deep: two for the document and its array, two for each of
    // the 400 objects above it, one of its own. That is below the parser's 1000, so the object
    // limit is what refuses it.
    Write("scenes/over.json", ChainText(kMaxObjectDepth + 1));
    Scene other("over");
    const std::string problems = Problems([&] { LoadSceneFile(other, "scenes/over.json"); });
    EXPECT_NE(problems.find("/N400: objects nest deeper than 400 levels"), std::string::npos) << problems;
    EXPECT_EQ(other.objectCount(), 0);
}

TEST_F(SceneLimits, ProblemsDeepInAHierarchyNameTheWholePath) {
    Json doc = ChainDocument(50);
    Json* leaf = &doc["objects"][0];
    // Forty-nine steps down from N0 reach N49, the last of the fifty.
    for (int i = 0; i < 49; ++i) leaf = &(*leaf)["children"][0];
    (*leaf)["components"] = Json::array({Json{{"type", "Nope"}}});
    (*leaf)["id"] = "dup";
    doc["objects"][0]["id"] = "dup";
    Scene scene("paths");
    const std::string problems = Problems([&] { LoadSceneDocument(scene, doc, "paths.json"); });
    std::string path;
    for (int i = 0; i < 50; ++i) path += (i ? "/N" : "N") + std::to_string(i);
    EXPECT_NE(problems.find("paths.json: " + path + ": the id \"dup\" is used twice (also by N0)"), std::string::npos)
        << problems;
    // Both problems come out of one load, so the first one found must not end the reading.
    EXPECT_NE(problems.find("paths.json: " + path + ": Nope: unknown component type \"Nope\""), std::string::npos)
        << problems;
}

TEST_F(SceneLimits, QuittingWithManyRootObjectsIsLinear) {
    // Hundreds of thousands of roots: a tear-down that removes each root from the list one
    // by one takes minutes here, a linear one a fraction of a second.
    constexpr int kRoots = 400000;
    Scene scene("many");
    for (int i = 0; i < kRoots; ++i) {
        GameObject* o = scene.CreateGameObject("R");
        if (i % 1000 == 0) o->AddComponent<Counted>();
    }
    ASSERT_EQ(scene.rootObjects().size(), static_cast<std::size_t>(kRoots));
    scene.SendApplicationQuit();
    scene.Clear();
    EXPECT_TRUE(scene.rootObjects().empty());
    EXPECT_EQ(scene.objectCount(), 0);
    // The indices 0, 1000, up to 399000 carry a Counted, which makes 400, each destroyed exactly
    // once.
    EXPECT_EQ(Counted::destroyed, kRoots / 1000);
}

TEST_F(SceneLimits, RootsCreatedWhileQuittingGoToo) {
    struct Spawner : Component {
        void OnDestroy() override {
            // This adds a root while Clear is still working through the roots, so Clear has to go
            // on until none are left.
            if (scene()) scene()->CreateGameObject("LateRoot")->AddComponent<Counted>();
        }
    };
    Scene scene("late");
    scene.CreateGameObject("A")->AddComponent<Spawner>();
    scene.CreateGameObject("B")->AddComponent<Counted>();
    scene.Clear();
    EXPECT_EQ(Counted::destroyed, 2) << "B and the root made during the tear-down";
    EXPECT_TRUE(scene.rootObjects().empty());
    EXPECT_EQ(scene.objectCount(), 0);
}

}  // namespace
