/*
 * Drives a player through a simulated joystick and checks what comes out: the start of play, the
 * glide after release, turning, speed and the camera. CharacterWorld supplies tiles, units and
 * frames; a press or drag takes effect when the next frame runs, so each input is followed by at
 * least one. Tests that are not about the first press set first to true, which keeps the start of
 * play out of the way. The glide test calls the fixed step directly instead of running frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/ui_helper.h"
#include "entity/contexts.h"
#include "gameplay/enemy.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/player.h"
#include "platform/render/camera.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/character_fixture.h"

namespace {

using gameplay_test::CharacterWorld;
using gameplay_test::TileKind;

// Brings the angle into -180 to 180, so a slight turn to the left reads as -1 and not as 359,
// which would pass a plain lower bound.
float Yaw(const Unit* unit) { return std::remainder(unit->transform()->eulerAngles().y, 360.0f); }

TEST(PlayerControl, TheFirstPressStartsPlayAndLaunchesTheOpponentsOnce) {
    CharacterWorld world;
    Contexts::sharedInstance()->state()->isStaticAppState(true);
    StateEntity* app = Contexts::sharedInstance()->state()->appStateEntity();
    ASSERT_NE(app, nullptr);
    auto* ui = world.scene().CreateGameObject("UIHelper");
    auto* helper = ui->AddComponent<UIHelper>();
    auto* tutorial = world.scene().CreateGameObject("Tutorial", ui->transform());
    helper->_tutorial.reset(tutorial);

    auto row = world.AddRow(3, TileKind::Island);
    auto* player = static_cast<Player*>(world.AddPlayer(row[0]));
    Unit* first = world.AddEnemy(row[1]);
    Unit* second = world.AddEnemy(row[2]);
    world.Frames(2);
    EXPECT_FALSE(player->first);
    EXPECT_FALSE(first->_notFirst);

    // A press with no deflection is enough to start play; the start depends on the touch and not
    // on movement.
    world.PressJoystick({0.0f, 0.0f});
    world.Frame();
    EXPECT_TRUE(player->first);
    EXPECT_TRUE(player->_touch);
    EXPECT_TRUE(app->transitionGame());
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_TRUE(first->_notFirst);
    EXPECT_TRUE(second->_notFirst);

    // Later presses start nothing again.
    app->transitionGame(false);
    // A marker value: it has to survive the second press, so a repeated launch that wrote a new
    // result would be noticed.
    first->_resultResorceNeeded = -1;
    world.ReleaseJoystick();
    world.Frame();
    EXPECT_FALSE(player->_touch);
    world.PressJoystick({0.0f, 0.0f});
    world.Frame();
    EXPECT_TRUE(player->_touch);
    EXPECT_FALSE(app->transitionGame());
    EXPECT_EQ(first->_resultResorceNeeded, -1) << "no second launch";
}

TEST(PlayerControl, ReleasingTheFingerGlidesTwoPercentSlowerPerStep) {
    CharacterWorld world;
    auto row = world.AddRow(2, TileKind::Island);
    auto* player = static_cast<Player*>(world.AddPlayer(row[0]));
    world.Frames(3);
    for (const bool growing : {false, true}) {
        SCOPED_TRACE(growing);
        // The tile below is set by hand because LogickFixedUpdate is called directly. That gives
        // exactly one damping step, with no physics frame changing the velocity in between: x goes
        // from 2 to 1.96 and z from 3 to 2.94.
        player->NowGexaPlayerRay = row[0];
        row[0]->_isBuldingTrig = growing;
        player->_touch = false;
        player->_rgb->velocity(glm::vec3(2.0f, -1.0f, 3.0f));
        player->LogickFixedUpdate();
        const glm::vec3 v = player->_rgb->velocity();
        EXPECT_NEAR(v.x, 2.0f * 0.98f, 1e-5f);
        EXPECT_NEAR(v.z, 3.0f * 0.98f, 1e-5f);
        EXPECT_NEAR(v.y, growing ? -0.98f : -1.0f, 1e-5f) << "vertical damping only over a tile being raised";
        EXPECT_EQ(player->_rgb->angularVelocity(), glm::vec3(0.0f));
    }
}

TEST(PlayerControl, TurningIsSoftEarlyInALevelAndImmediateFromTwentyFiveSeconds) {
    for (const float gameTime : {1.0f, 25.0f}) {
        SCOPED_TRACE(gameTime);
        CharacterWorld world;
        auto row = world.AddRow(1, TileKind::Island);
        auto* player = static_cast<Player*>(world.AddPlayer(row[0]));
        player->first = true;
        world.Frames(2);
        world.PressJoystick({1.0f, 0.0f});
        world.Frame();  // the press (no offset yet)
        player->transform()->rotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        world.DragJoystick({1.0f, 0.0f});
        // The coming frame adds 1/60 s, so that is included to make the level's age exactly
        // gameTime when the turn is computed. With the clock at 3 and gameTime 25, _buildTime
        // becomes 3.0167 - 25 = -21.9833, and the frame at 3.0167 sees 25, the first value that
        // turns at once.
        world.helper()->_buildTime = platform::time::Time::time() + 1.0f / 60.0f - gameTime;
        world.Frame();
        EXPECT_FLOAT_EQ(player->newAngle, 90.0f) << "right on the joystick is yaw 90";
        if (gameTime < 25.0f) {
            // A 4 % blend of the quaternions turns about 3.6 degrees toward 90.
            EXPECT_GT(Yaw(player), 2.5f);
            // The bounds leave room for the kind of blend: by angle it gives 3.6 degrees, while a
            // normalised linear blend of the quaternions gives about 3.3.
            EXPECT_LT(Yaw(player), 5.0f);
        } else {
            EXPECT_NEAR(Yaw(player), 90.0f, 0.01f);
        }
    }
}

TEST(PlayerControl, SpeedFollowsTheJoysticksDeflection) {
    CharacterWorld world;
    auto row = world.AddRow(3, TileKind::Island);
    auto* player = static_cast<Player*>(world.AddPlayer(row[0]));
    player->first = true;
    world.PressJoystick({0.0f, 0.5f});
    world.Frames(3);
    EXPECT_NEAR(player->_nowSpeed, player->_maxSpeed * 0.5f, 1e-4f);
    world.ReleaseJoystick();
    world.Frame();
    EXPECT_EQ(player->_nowSpeed, 0.0f);
    EXPECT_FALSE(player->_touch);
}

TEST(PlayerCamera, TheRigLeavesThePlayerAndTheMainCameraFollowsAtAFixedOffset) {
    CharacterWorld world;
    auto* cameraObject = world.scene().CreateGameObject("Main Camera");
    cameraObject->tag("MainCamera");
    auto* camera = cameraObject->AddComponent<platform::render::Camera>();
    auto row = world.AddRow(3, TileKind::Island);
    auto* player = static_cast<Player*>(world.AddPlayer(row[0]));
    player->CameraToWorldSpace();
    EXPECT_EQ(player->_camera->parent(), world.helper()->transform());
    EXPECT_EQ(player->_vCamera->parent(), world.helper()->transform());
    player->first = true;
    world.PressJoystick({0.0f, 1.0f});
    world.Frames(30);
    auto* follow = player->_vCamera->gameObject()->GetComponent<platform::render::CameraFollow>();
    ASSERT_NE(follow, nullptr);
    // The offset is added in world axes, without the player's rotation; a rig still parented to
    // the player would swing round as it turns.
    const glm::vec3 expected = player->transform()->position() + follow->offset;
    EXPECT_NEAR(glm::distance(player->_vCamera->position(), expected), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(camera->transform()->position(), expected), 0.0f, 1e-4f);
    const glm::vec3 toPlayer = glm::normalize(player->transform()->position() - camera->transform()->position());
    // For unit vectors a dot product of 1 means the same direction; the tolerance of 1e-4 allows
    // about 0.8 degrees.
    EXPECT_NEAR(glm::dot(camera->transform()->forward(), toPlayer), 1.0f, 1e-4f) << "looking at the player";
    // The name label turns toward the virtual camera.
    const glm::vec3 toCamera = glm::normalize(player->_vCamera->position() - player->_tmpRes->transform()->position());
    EXPECT_NEAR(glm::dot(player->_tmpRes->transform()->forward(), toCamera), 1.0f, 1e-3f);
}

}  // namespace
