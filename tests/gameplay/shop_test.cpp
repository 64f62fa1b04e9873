#include <gtest/gtest.h>

#include "gameplay/allocate_res.h"
#include "gameplay/structure.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using platform::scene::GameObject;

// The build names the parent of the Shop component, so the component sits on a child.
TEST(ShopTemplate, ShopOnAChildWithTriggerPanelsLabelsAndDroppedPiecePool) {
    gameplay_test::GameplayFixture fixture;
    GameObject* root = fixture.Instantiate("templates/shop.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<Shop>(), nullptr);
    Shop* shop = root->GetComponentInChildren<Shop>(true);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->transform()->parent(), root->transform());
    EXPECT_FALSE(shop->_castle);
    EXPECT_EQ(shop->gameObject()->layer(), 11);
    auto* trigger = shop->GetComponent<platform::physics::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    ASSERT_NE(shop->_buidGexPrefab, nullptr);
    EXPECT_EQ(shop->_buidGexPrefab->path(), "templates/floor.json");
    EXPECT_EQ(shop->_panelList.size(), 2u);
    for (const auto& panel : shop->_panelList) EXPECT_TRUE(panel);
    EXPECT_TRUE(shop->_costLevel && shop->_upgradeLevel && shop->_resPerSec && shop->_upgradeText && shop->_MAXTXT);
    EXPECT_TRUE(shop->_vedro && shop->_mrBase);
    ASSERT_FALSE(shop->_resourcesPool.empty());
    for (const auto& piece : shop->_resourcesPool) {
        ASSERT_TRUE(piece);
        EXPECT_TRUE(piece->_isDropRes);
        EXPECT_EQ(piece->gameObject()->tag(), "AResDrop");
        EXPECT_EQ(piece->gameObject()->layer(), 12);
        EXPECT_FALSE(piece->gameObject()->activeSelf());
    }
}

TEST(ShopTemplate, GoalBuildingIsACastleShopWithItsCostAndFacade) {
    gameplay_test::GameplayFixture fixture;
    GameObject* root = fixture.Instantiate("templates/goal_building.json");
    ASSERT_NE(root, nullptr);
    Shop* goal = root->GetComponentInChildren<Shop>(true);
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->_castle);
    EXPECT_GT(goal->_buyCost, 0);
    EXPECT_TRUE(goal->_facade);
    EXPECT_TRUE(goal->_costLevel && goal->_castleCostLevel);
    auto* trigger = goal->GetComponent<platform::physics::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_EQ(goal->gameObject()->layer(), 11);
}

}  // namespace
