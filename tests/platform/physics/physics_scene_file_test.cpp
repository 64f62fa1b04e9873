// Physics components authored in a scene file: a ball dropped on a ground box comes to rest
// on it, and bad field values are reported with their object and field.

#include <gtest/gtest.h>

#include "platform/assets/assets.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"

namespace {

using platform::assets::Json;
using platform::assets::LoadError;
using platform::scene::Scene;
using platform::time::Time;

// The ground's top is at -0.5 + 1 / 2 = 0, so a ball of radius 0.5 rests with its centre at 0.5.
// The fall of 2.5 takes about 0.7 s and the 150 frames cover 3 s, which leaves time to settle.
TEST(PhysicsSceneFile, AnAuthoredBallComesToRestOnTheAuthoredGround) {
    Time::Reset();
    // The loader finds component types by name, so they are registered before the document is
    // loaded.
    platform::physics::RegisterPhysicsComponents();
    platform::physics::Physics::gravity({0, -9.81f, 0});
    Scene scene;
    const Json doc = Json::parse(R"({"objects": [
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Ball", "transform": {"position": [0, 3, 0]},
         "components": [{"type": "Rigidbody", "fields": {"mass": 1}},
                        {"type": "SphereCollider", "fields": {"radius": 0.5}}]}
    ]})");
    platform::scene::LoadSceneDocument(scene, doc, "scenes/physics.json");
    for (int i = 0; i < 150; ++i) {
        Time::BeginFrame(0.02);
        scene.RunFrame();
    }
    auto* ball = scene.Find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
}

// One crate carries two bad fields, so the test also shows that loading goes on after the first
// problem and gathers them all in one error, in the order of the components.
TEST(PhysicsSceneFile, BadValuesNameTheirObjectAndField) {
    platform::physics::RegisterPhysicsComponents();
    Scene scene;
    const Json doc = Json::parse(R"({"objects": [
        {"name": "Crate", "components": [{"type": "BoxCollider", "fields": {"size": [1, -2, 1]}},
                                         {"type": "Rigidbody", "fields": {"mass": -1}}]}
    ]})");
    try {
        platform::scene::LoadSceneDocument(scene, doc, "scenes/bad.json");
        FAIL() << "expected a load error";
    } catch (const LoadError& e) {
        // An assertion, since the two lines below index the list.
        ASSERT_EQ(e.problems().size(), 2u);
        EXPECT_NE(e.problems()[0].find("scenes/bad.json: Crate: BoxCollider: size"), std::string::npos)
            << e.problems()[0];
        EXPECT_NE(e.problems()[1].find("scenes/bad.json: Crate: Rigidbody: mass"), std::string::npos)
            << e.problems()[1];
    }
    EXPECT_EQ(scene.Find("Crate"), nullptr) << "nothing is created from a bad file";
}

}  // namespace
