/*
 * Covers three scene components: Vibro, CurvedShaderTester and CreateObj. The tests create the
 * component, fill in its fields and run a frame so that it does its work, then look at what it
 * left behind: calls kept by a recording bridge, trace and log lines, a material vector or cloned
 * objects. Device bridge, trace settings and the Vibro instance are shared by the whole process,
 * so VibroWorld resets what it installs.
 */
#include <gtest/gtest.h>

#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "gameplay/vibro.h"
#include "platform/assets/assets.h"
#include "platform/device/vibration.h"
#include "platform/render/render.h"
#include "platform/scene/template.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using gameplay_test::GameplayFixture;
using platform::device::RecordingBridge;

// The bridge has to be installed before the component's first frame, because that is when the
// vibrator is requested; one set later would record nothing.
struct VibroWorld : GameplayFixture {
    explicit VibroWorld(bool hasVibrator) : bridge(std::make_shared<RecordingBridge>(hasVibrator)) {
        platform::device::SetBridge(bridge);
        scene().CreateGameObject("Vibro")->AddComponent<Vibro>();
        RunFrame();  // Start takes the vibrator
    }
    // The trace sink set by a test captures a local vector by reference, so it must not stay
    // installed after the test ends.
    ~VibroWorld() {
        platform::device::SetBridge(nullptr);
        platform::trace::Trace::DisableAll();
        platform::trace::Trace::SetSink(nullptr);
    }
    // Shared with the device layer, so the test can still read the recorded calls after handing it
    // over.
    std::shared_ptr<RecordingBridge> bridge;
};

TEST(Vibro, OnlyThePlayerSideVibrates) {
    VibroWorld world(true);
    ASSERT_NE(Vibro::_instance, nullptr);
    EXPECT_EQ(world.bridge->serviceRequests(), std::vector<std::string>{"vibrator"});
    std::vector<std::string> lines;
    // Enabled only after the fixture's first frame, so `lines` holds nothing but the output of the
    // three calls below.
    platform::trace::Trace::Enable(platform::trace::Category::World);
    platform::trace::Trace::SetSink([&](std::string_view, std::string_view text) { lines.emplace_back(text); });
    Vibro::Vibrate(25, Owner::Player);
    Vibro::Vibrate(25, Owner::Enemy);
    Vibro::Vibrate(25, Owner::None);
    // Three calls leave one pulse and one trace line: the other two owners are dropped before
    // either is produced.
    EXPECT_EQ(world.bridge->vibrations(), std::vector<std::int64_t>{25});
    EXPECT_EQ(lines, std::vector<std::string>{"vibrate\t25"});
}

TEST(Vibro, WithoutAVibratorNothingHappens) {
    VibroWorld world(false);
    // On a device without a vibrator the pointer stays null, and the call below has to cope with
    // that.
    EXPECT_EQ(Vibro::_instance->vibrator, nullptr);
    Vibro::Vibrate(25, Owner::Player);
    EXPECT_EQ(world.bridge->vibrationCount(), 0);
}

TEST(Vibro, WithoutTheComponentTheSceneIsWarnedOnce) {
    GameplayFixture fixture;
    // The instance is static, so this also relies on earlier tests having cleared it when their
    // scene went away.
    ASSERT_EQ(Vibro::_instance, nullptr);
    Vibro::Vibrate(25, Owner::Player);
    Vibro::Vibrate(25, Owner::Player);
    EXPECT_EQ(fixture.log().FindContaining("no vibration component").size(), 1u);
}

TEST(CurvedShaderTester, FeedsThePlayersPositionToTheMaterial) {
    GameplayFixture fixture;
    auto* world = fixture.scene().CreateGameObject("World");
    auto* helper = world->AddComponent<GexaHelper>();
    // Disabled so that it builds no level but is still there to be looked up.
    helper->enabled(false);
    auto* tester = fixture.scene().CreateGameObject("Curved")->AddComponent<CurvedShaderTester>();
    tester->curvedSurfaceMat = std::make_shared<platform::render::Material>("Curved");
    fixture.RunFrame();
    EXPECT_EQ(tester->curvedSurfaceMat->GetVector("_BendOrigin"), glm::vec4(0.0f)) << "no player yet";
    auto* player = fixture.Instantiate("templates/player.json");
    player->transform()->position({1.0f, 2.0f, 3.0f});
    fixture.RunFrame();
    // Read back after the frame instead of reusing the values set above, so the exact comparison
    // still holds if the frame moved the character.
    const glm::vec3 p = player->transform()->position();
    EXPECT_EQ(tester->curvedSurfaceMat->GetVector("_BendOrigin"), glm::vec4(p, 0.0f));
}

TEST(CreateObj, FillsItsParentWithOneColouredTilePerSprite) {
    // Works on a copy of the assets, so the extra template never reaches the real folder. The
    // fixture below is rooted in that copy, which is how the path is found.
    core_test::AssetsCopy assets;
    assets.Write("templates/ui_tile.json", R"({"object": {"name": "Tile", "active": false,
        "components": [{"type": "RectTransform"}, {"type": "Image"}],
        "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}})");
    GameplayFixture fixture(assets.root());
    auto* parent = fixture.scene().CreateGameObject("Grid");
    // Moved off the origin so the check on local position means something: a clone that kept its
    // world position at the origin would end up at local x = -100.
    parent->transform()->position({100.0f, 0.0f, 0.0f});
    auto* creator = fixture.scene().CreateGameObject("Creator")->AddComponent<CreateObj>();
    creator->PP = platform::assets::Assets::Load<platform::scene::Template>("templates/ui_tile.json");
    creator->parent.reset(parent);
    creator->temp = {"apple", "pear"};
    creator->colorList = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 0, 1, 1)};
    // Picks the second entry, blue, for both tiles; the index selects one colour for the grid and
    // not one per sprite.
    creator->colorNo = 1;
    fixture.RunFrame();
    ASSERT_EQ(parent->transform()->childCount(), 2);
    const char* names[] = {"apple", "pear"};
    for (int i = 0; i < 2; ++i) {
        auto* clone = parent->transform()->GetChild(i)->gameObject();
        EXPECT_EQ(clone->name(), names[i]);
        EXPECT_TRUE(clone->activeSelf());
        EXPECT_EQ(clone->transform()->localPosition(), glm::vec3(0.0f)) << "the world position is not kept";
        // The tile's own image comes before its child's, so index 0 is the coloured background and
        // index 1 the icon that shows the sprite.
        const auto images = clone->GetComponentsInChildren<platform::ui::Image>(true);
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0]->color, glm::vec4(0, 0, 1, 1));
        EXPECT_EQ(images[1]->sprite, names[i]) << "the second image shows the sprite";
    }
}

}  // namespace
