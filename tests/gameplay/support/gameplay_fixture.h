#pragma once
// A bare scene for gameplay tests: every type registered, the authored catalogs loaded (or
// those of an assets copy), a fixed 1/60 s clock, seeded randomness and a log recorder. No
// start scene and no entry object unless a test loads them.

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/core/core_harness.h"

namespace gameplay_test {

class GameplayFixture {
public:
    explicit GameplayFixture(const std::filesystem::path& assetsRoot = core_test::SourceAssets());
    ~GameplayFixture();

    core_test::CoreHarness& harness() { return harness_; }
    platform::scene::Scene& scene() { return harness_.scene(); }
    core_test::LogRecorder& log() { return harness_.log(); }
    void RunFrame() { harness_.RunFrame(); }
    void RunFrames(int count) { harness_.RunFrames(count); }

    // Instantiates a template of the assets folder at the origin.
    platform::scene::GameObject* Instantiate(std::string_view templatePath);
    // Loads an object description (the template file format, {"object": ...}) from text.
    platform::scene::GameObject* InstantiateJson(const std::string& objectJson);

private:
    core_test::CoreHarness harness_;
};

}  // namespace gameplay_test
