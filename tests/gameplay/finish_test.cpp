/*
 * Checks that the finish turns a character's entry into a win or a loss, depending on who enters,
 * and that it blocks further touches. FinishLine builds the finish and a touch image, and its
 * Enter and Leave move a character in and out while frames run, so the trigger events come from
 * physics. Results stay in the world until Leave clears them, so a test with several visits must
 * leave between them.
 */
#include <gtest/gtest.h>

#include "core/common/ui_helper.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/ui/ui.h"
#include "tests/gameplay/support/structure_world.h"

namespace {

using gameplay_test::StructureWorld;

TEST(FinishTemplate, TriggerVolumeWithHiddenConfetti) {
    gameplay_test::GameplayFixture fixture;
    platform::scene::GameObject* root = fixture.Instantiate("templates/finish.json");
    ASSERT_NE(root, nullptr);
    auto* finish = root->GetComponent<Finish>();
    ASSERT_NE(finish, nullptr);
    auto* trigger = root->GetComponent<platform::physics::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_EQ(root->layer(), 11);
    ASSERT_TRUE(finish->_confetti);
    EXPECT_FALSE(finish->_confetti->activeSelf());
}

class FinishLine : public ::testing::Test {
protected:
    // The image is assigned to _tImage by hand, since the UI here is built in code and not loaded
    // from a template.
    void SetUp() override {
        finish = world.Instantiate("templates/finish.json")->GetComponent<Finish>();
        finish->transform()->position(kAt);
        platform::scene::GameObject* ui = world.scene().CreateGameObject("UIHelper");
        touch = world.scene().CreateGameObject("TouchImage", ui->transform())->AddComponent<platform::ui::Image>();
        ui->AddComponent<UIHelper>()->_tImage.reset(touch);
    }
    // Walks the character into the finish and reports the results of that frame.
    void Enter(Unit& unit) {
        StructureWorld::MoveTo(unit, kAt + glm::vec3(0.0f, 0.6f, 0.0f));
        // Stops at the first result and gives up after five frames without failing, so the caller
        // has to check the outcome itself.
        for (int i = 0; i < 5 && !world.victory() && !world.defeat(); ++i) world.RunFrame();
    }
    // The frames after the move let the exit register. Without it the next Enter would be no new
    // entry, and without the clearing it would stop at once on the old result.
    void Leave(Unit& unit) {
        StructureWorld::MoveTo(unit, kAt + glm::vec3(8.0f, 0.6f, 0.0f));
        world.RunFrames(3);
        world.ClearResults();
    }

    const glm::vec3 kAt{0.0f, 1.0f, 0.0f};
    StructureWorld world;
    Finish* finish = nullptr;
    platform::ui::Image* touch = nullptr;
};

TEST_F(FinishLine, ThePlayerWinsWithConfettiAndTheTouchImageStopsTakingTouches) {
    Unit* player = world.AddPlayer(kAt + glm::vec3(8.0f, 0.6f, 0.0f));
    world.RunFrame();
    ASSERT_TRUE(touch->raycastTarget);
    Enter(*player);
    EXPECT_TRUE(world.victory());
    EXPECT_FALSE(world.defeat());
    EXPECT_TRUE(finish->_confetti->activeSelf());
    EXPECT_FALSE(touch->raycastTarget);
}

TEST_F(FinishLine, AnOpponentEnteringLosesTheLevelAndAPlayerEnteringLaterStillWins) {
    // Both start 8 away in x and 6 apart in z, so neither is in the finish until it is moved
    // there.
    Unit* enemy = world.AddEnemy(kAt + glm::vec3(8.0f, 0.6f, 3.0f));
    Unit* player = world.AddPlayer(kAt + glm::vec3(8.0f, 0.6f, -3.0f));
    world.RunFrame();
    Enter(*enemy);
    EXPECT_TRUE(world.defeat());
    EXPECT_FALSE(world.victory());
    EXPECT_FALSE(finish->_confetti->activeSelf());
    EXPECT_FALSE(touch->raycastTarget);
    Leave(*enemy);
    Enter(*player);
    EXPECT_TRUE(world.victory());
    // Defeat is false only because Leave cleared it; the finish does not take it back.
    EXPECT_FALSE(world.defeat());
}

// Nothing disables the finish: every entry raises its transition again.
TEST_F(FinishLine, EveryEntryRaisesTheTransitionAgain) {
    Unit* player = world.AddPlayer(kAt + glm::vec3(8.0f, 0.6f, 0.0f));
    world.RunFrame();
    for (int visit = 0; visit < 3; ++visit) {
        Enter(*player);
        EXPECT_TRUE(world.victory()) << visit;
        Leave(*player);
    }
}

TEST_F(FinishLine, AColliderWithoutACharacterDoesNothing) {
    platform::scene::GameObject* rock = world.scene().CreateGameObject("Rock");
    // With gravity off the rock stays inside the volume for all five frames, so the silence comes
    // from the missing character and not from a missed contact.
    rock->AddComponent<platform::physics::Rigidbody>()->useGravity(false);
    rock->AddComponent<platform::physics::SphereCollider>();
    rock->transform()->position(kAt + glm::vec3(0.0f, 0.6f, 0.0f));
    world.RunFrames(5);
    EXPECT_FALSE(world.victory());
    EXPECT_FALSE(world.defeat());
    EXPECT_TRUE(touch->raycastTarget);
}

}  // namespace
