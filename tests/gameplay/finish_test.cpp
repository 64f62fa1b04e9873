#include <gtest/gtest.h>

#include "gameplay/structure.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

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

}  // namespace
