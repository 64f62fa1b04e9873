/*
 * Exercises the Shop component together with the Unit calls that pay into it, first on the bare
 * templates and then inside a small simulated world. In the world tests a unit is moved into the
 * shop's trigger, which sets its _nowShop; a per-frame callback then calls ShopBuy or ShopUpgrade,
 * and each piece paid leaves _NowResourse and counts in _payedAmount or _upgradeAmount.
 * CheckRestoreResource turns those counters and the owner into panels and texts, and also throws
 * eruptions from the piece pool. A placed shop needs one RunFrame before its floors, panels and
 * colours can be checked, so tests set their special field values either before that frame or
 * directly before the call they examine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "entity/state/state_entity.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/render/render.h"
#include "platform/time/time.h"
#include "tests/gameplay/support/structure_world.h"

namespace {

using gameplay_test::StructureWorld;
using platform::scene::GameObject;

// Entering and leaving are driven only by moving a unit between the last two points, so kInShop
// has to lie inside the trigger of a shop placed at kShopAt, and kAway outside it.
const glm::vec3 kShopAt = gameplay_test::kSite;
const glm::vec3 kInShop = gameplay_test::kInSite;
const glm::vec3 kAway = gameplay_test::kOutside;

// Which floors of the shop are shown, bottom first.
std::vector<bool> FloorsShown(const Shop& shop) {
    std::vector<bool> shown;
    for (const GameObject* floor : shop._floorList) shown.push_back(floor->activeSelf());
    return shown;
}

// The at() call throws for a slot the renderer lacks, so a missing material fails the test instead
// of reading past the list.
glm::vec4 SlotColor(platform::render::Renderer* renderer, std::size_t slot, const char* property = "_Color") {
    return renderer->sharedMaterials().at(slot)->GetColor(property);
}

// ---- Templates ----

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
    EXPECT_TRUE(shop->_vulkan);
    EXPECT_EQ(shop->gameObject()->layer(), 11);
    auto* trigger = shop->GetComponent<platform::physics::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    ASSERT_NE(shop->_buidGexPrefab, nullptr);
    EXPECT_EQ(shop->_buidGexPrefab->path(), "templates/floor.json");
    // The index matters to the other tests: panel 0 is the one shown for an owned shop and panel 1
    // the one shown while the shop is for sale.
    EXPECT_EQ(shop->_panelList.size(), 2u);
    for (const auto& panel : shop->_panelList) EXPECT_TRUE(panel);
    EXPECT_TRUE(shop->_costLevel && shop->_upgradeLevel && shop->_resPerSec && shop->_upgradeText && shop->_MAXTXT);
    EXPECT_TRUE(shop->_vedro && shop->_mrBase);
    ASSERT_FALSE(shop->_resourcesPool.empty());
    // The pieces wait inactive in the pool. Later tests count an eruption by how many have become
    // active, so a piece that started active would spoil those counts.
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
    // The goal building has no floors to derive a price from, so its template has to bring a cost
    // above zero. An ordinary shop's price follows its floor count: 5 floors cost 5.
    EXPECT_GT(goal->_buyCost, 0);
    EXPECT_TRUE(goal->_facade);
    EXPECT_TRUE(goal->_costLevel && goal->_castleCostLevel);
    auto* trigger = goal->GetComponent<platform::physics::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_EQ(goal->gameObject()->layer(), 11);
}

// ---- Start ----

TEST(Shop, StartRaisesTheFloorsAboveTheShopAndShowsAnUnownedTowerForSale) {
    StructureWorld world;
    Shop* shop = world.PlaceShop(kShopAt, 0, Owner::None);
    world.RunFrame();
    ASSERT_EQ(shop->_floorList.size(), 5u);  // an authored floor count of 0 means 5
    EXPECT_EQ(shop->_buyCost, 5);
    EXPECT_EQ(shop->_upgradeBy, 1);
    // The spawn countdown starts full, so both values agree after the first frame.
    EXPECT_FLOAT_EQ(shop->_nowCdSpawn, shop->_maxCdSpawn);
    float y = kShopAt.y;
    for (std::size_t i = 0; i < shop->_floorList.size(); ++i) {
        // The first floor sits 3.4 above the shop and each further one 0.4 above the last, which
        // puts the five floors at 3.4, 3.8, 4.2, 4.6 and 5.0 over kShopAt.
        y += i == 0 ? 3.4f : 0.4f;
        const glm::vec3 p = shop->_floorList[i]->transform()->position();
        EXPECT_NEAR(p.y, y, 1e-4f) << i;
        EXPECT_NEAR(p.x, kShopAt.x, 1e-4f);
        EXPECT_NEAR(shop->_floorList[i]->transform()->eulerAngles().y, 30.0f, 1e-3f);
    }
    EXPECT_EQ(FloorsShown(*shop), std::vector<bool>(5, true));
    EXPECT_TRUE(shop->_panelList[1]->activeSelf());
    EXPECT_FALSE(shop->_panelList[0]->activeSelf());
    EXPECT_NEAR(shop->_vedro->transform()->position().y, kShopAt.y + 3.2f, 1e-4f);
    // Counting, rather than just finding, also catches a shop that registers itself twice.
    EXPECT_EQ(std::count(world.helper()._allShops.begin(), world.helper()._allShops.end(), shop), 1);
}

TEST(Shop, AnOwnedShopStartsWithItsOwnedPanelAndNoFloor) {
    StructureWorld world;
    Shop* shop = world.PlaceShop(kShopAt, 3, Owner::Enemy);
    world.RunFrame();
    // Floors mean opposite things by ownership: an unowned shop shows them all and loses them as
    // it is paid for, while an owned one starts with none and gains them by upgrading.
    EXPECT_EQ(FloorsShown(*shop), std::vector<bool>(3, false));
    EXPECT_TRUE(shop->_panelList[0]->activeSelf());
    EXPECT_FALSE(shop->_panelList[1]->activeSelf());
}

// A player outside a five-floor shop, doing `each` every frame.
class ShopVisit : public ::testing::Test {
protected:
    // The unit is added before the shop because a shop placed for a side refers to that side's
    // unit straight away in _shopOwnerRef. The closing frame runs with the unit still outside, so
    // the shop has started before any visit.
    void Place(Owner owner, std::function<void()> each) {
        player = world.AddPlayer(kAway);
        shop = world.PlaceShop(kShopAt, 5, owner);
        world.EveryFrame(std::move(each));
        world.RunFrame();
    }

    // The world is built anew for each test, and the two plain pointers below refer to objects
    // placed in it; they stay null until Place has run.
    StructureWorld world;
    Unit* player = nullptr;
    Shop* shop = nullptr;
};

// ---- Buying ----

class ShopBuying : public ShopVisit {
protected:
    void SetUp() override {
        // The callback captures the fixture and not the player pointer, which is still null when
        // this lambda is built. It reads the member on each frame, after Place has filled it in.
        Place(Owner::None, [this] { player->ShopBuy(); });
    }
    // Enters the shop and records the paid amount after each frame.
    std::vector<int> Visit(int frames) {
        StructureWorld::MoveTo(*player, kInShop);
        std::vector<int> paid;
        for (int i = 0; i < frames; ++i) {
            world.RunFrame();
            paid.push_back(shop->_payedAmount);
        }
        // The frames after the move let the trigger exit be noticed, so that _nowShop is cleared
        // before the next visit or check.
        StructureWorld::MoveTo(*player, kAway);
        world.RunFrames(3);
        return paid;
    }
};

TEST_F(ShopBuying, FiveFloorShopBoughtWithThreeAndTwoPiecesOverTwoVisitsTopFloorFirst) {
    StructureWorld::GivePieces(*player, 3);
    const std::vector<int> first = Visit(8);
    // One piece a frame from the frame the player enters, then nothing more to pay with.
    ASSERT_EQ(first.back(), 3);
    // The entry may be noticed a frame or more after the move, so the list can begin with zeros.
    // The search finds the frame of the first payment, and the two entries after it must then rise
    // by one each, which proves one piece per frame.
    const auto firstPaid = std::find(first.begin(), first.end(), 1);
    ASSERT_NE(firstPaid, first.end());
    EXPECT_EQ(*(firstPaid + 1), 2);
    EXPECT_EQ(*(firstPaid + 2), 3);
    EXPECT_EQ(player->_NowResourse, 0);
    // Three of five pieces are paid, and each has hidden the highest floor still showing, so only
    // the bottom two remain.
    EXPECT_EQ(FloorsShown(*shop), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(shop->_shopOwner, Owner::None);
    EXPECT_EQ(player->_nowShop, nullptr);

    // Progress survives the absence: 3 paid earlier plus 2 now reach the price of 5. The purchase
    // resets _payedAmount to 0 and leaves every floor hidden, ready for upgrades.
    StructureWorld::GivePieces(*player, 2);
    Visit(8);
    EXPECT_EQ(shop->_shopOwner, Owner::Player);
    EXPECT_EQ(shop->_shopOwnerRef, player);
    EXPECT_EQ(shop->_payedAmount, 0);
    EXPECT_EQ(FloorsShown(*shop), std::vector<bool>(5, false));
    EXPECT_EQ(player->_NowResourse, 0);
}

TEST_F(ShopBuying, AnOwnerDoesNotBuyItsOwnShopAgain) {
    // Two pieces more than the price: 7 - 5 = 2 must be left although ShopBuy keeps being called
    // inside the shop for the remaining frames.
    StructureWorld::GivePieces(*player, 7);
    Visit(10);
    EXPECT_EQ(shop->_shopOwnerRef, player);
    EXPECT_EQ(player->_NowResourse, 2);
    EXPECT_EQ(shop->_payedAmount, 0);
}

TEST_F(ShopBuying, AUniqueShopIsNeverBought) {
    shop->_unique = true;
    // Exactly the price of the five-floor shop, so neither a lack of pieces nor the owner can
    // explain why nothing is paid; only _unique differs from the buying test.
    StructureWorld::GivePieces(*player, 5);
    Visit(8);
    EXPECT_EQ(shop->_payedAmount, 0);
    EXPECT_EQ(player->_NowResourse, 5);
    EXPECT_EQ(shop->_shopOwner, Owner::None);
}

TEST(Shop, APaymentTowardAnOpponentsShopCountsWithoutTouchingItsFloorsAndTakesItOver) {
    StructureWorld world;
    Unit* enemy = world.AddEnemy(kAway + glm::vec3(0, 0, 5));
    Unit* player = world.AddPlayer(kAway);
    Shop* shop = world.PlaceShop(kShopAt, 2, Owner::Enemy);
    EXPECT_EQ(shop->_shopOwnerRef, enemy);
    world.RunFrame();
    // BuyingShop is called directly here, without ShopBuy, so the payer has to be recorded by
    // hand. It becomes _shopOwnerRef when the second of the two pieces completes the price.
    shop->_LastUnitOwnerStruct = player;
    shop->BuyingShop(Owner::Player);
    EXPECT_EQ(shop->_payedAmount, 1);
    EXPECT_EQ(FloorsShown(*shop), std::vector<bool>(2, false));
    shop->BuyingShop(Owner::Player);
    EXPECT_EQ(shop->_shopOwner, Owner::Player);
    EXPECT_EQ(shop->_shopOwnerRef, player);
    EXPECT_EQ(shop->_payedAmount, 0);
}

TEST(Shop, ANewPayerFirstUndoesOnePieceOfThePreviousPayersProgress) {
    StructureWorld world;
    Unit* first = world.AddPlayer(kAway);
    Unit* second = world.AddPlayer(kAway + glm::vec3(0, 0, 3));
    Shop* shop = world.PlaceShop(kShopAt, 5, Owner::None);
    world.RunFrame();
    // Setting _nowShop by hand spares the walk into the trigger, and one piece per turn makes each
    // ShopBuy a single payment. The count goes 1, 2, then back to 1 and up to 2 for the second
    // unit; without the undo it would end at 3.
    for (Unit* payer : {first, first, second}) {
        StructureWorld::GivePieces(*payer, 1);
        payer->_nowShop = shop;
        payer->ShopBuy();
    }
    // 2 by the first payer, then the second undoes one and pays one.
    EXPECT_EQ(shop->_payedAmount, 2);
    EXPECT_EQ(shop->_LastUnitOwnerStruct, second);
}

// ---- The goal building ----

TEST(GoalBuilding, WonOnItsLastPieceWhileItsFacadeGrowsWithEveryPayment) {
    StructureWorld world;
    Unit* player = world.AddPlayer(kAway);
    Shop* goal = world.PlaceGoal(kShopAt);
    // A price of 3 against the 5 pieces given below leaves 2 over, so the test can tell that
    // paying stops at the win.
    goal->_buyCost = 3;
    Unit* p = player;
    world.EveryFrame([p] {
        p->ShopUpgrade();  // the goal building has no floors: nothing to upgrade
        p->ShopBuy();
    });
    world.RunFrame();
    EXPECT_EQ(std::count(world.helper()._allShops.begin(), world.helper()._allShops.end(), goal), 1);
    EXPECT_TRUE(goal->_floorList.empty());
    const float facadeY = goal->_facade->transform()->localScale().y;
    StructureWorld::GivePieces(*player, 5);
    StructureWorld::MoveTo(*player, kInShop);
    std::vector<bool> results;
    std::vector<float> growth;
    for (int i = 0; i < 8; ++i) {
        world.RunFrame();
        results.push_back(world.victory());
        growth.push_back(goal->_facade->transform()->localScale().y - facadeY);
        // Clearing the result after every frame makes a true entry mark the frame of the win
        // itself, and a second win would show up as a second true entry.
        world.ClearResults();
    }
    EXPECT_EQ(std::count(results.begin(), results.end(), true), 1);
    const auto won = std::find(results.begin(), results.end(), true) - results.begin();
    // The growth checks index back to won - 2, so the win must not come before the third recorded
    // frame.
    ASSERT_GE(won, 2);
    // Each payment stretches the facade by 0.02 in y. The win falls on the third piece, so the two
    // frames before it show 0.02 and 0.04, the winning frame 0.06, and later frames stay at 0.06.
    EXPECT_NEAR(growth[static_cast<std::size_t>(won - 2)], 0.02f, 1e-5f);
    EXPECT_NEAR(growth[static_cast<std::size_t>(won - 1)], 0.04f, 1e-5f);
    EXPECT_NEAR(growth[static_cast<std::size_t>(won)], 0.06f, 1e-5f);
    EXPECT_NEAR(growth.back(), 0.06f, 1e-5f);
    EXPECT_EQ(player->_NowResourse, 2);
    EXPECT_EQ(goal->_shopOwnerRef, player);
    EXPECT_EQ(goal->_payedAmount, 0);
    EXPECT_EQ(goal->_upgradeAmount, 0);
}

TEST(GoalBuilding, CountersShowThePaymentsOnBothLabels) {
    StructureWorld world;
    Shop* goal = world.PlaceGoal(kShopAt);
    goal->_buyCost = 4;
    world.RunFrame();
    goal->_payedAmount = 3;
    goal->CheckRestoreResource();
    EXPECT_EQ(goal->_costLevel->text, "3/4");
    EXPECT_EQ(goal->_castleCostLevel->text, "3/4");
}

// ---- Upgrading ----

class ShopUpgrading : public ShopVisit {
protected:
    void SetUp() override {
        Place(Owner::Player, [this] {
            // The velocity is written every frame before ShopUpgrade looks at the unit, so the
            // push member alone decides whether it counts as moving.
            if (auto* body = player->_rgb.get()) body->velocity(push);
            player->ShopUpgrade();
        });
        // A fatal failure in SetUp keeps the test body from running, so no upgrade test starts
        // with a shop that belongs to nobody.
        ASSERT_EQ(shop->_shopOwnerRef, player);
    }

    // Zero keeps the unit standing still, which upgrading requires; a test changes it to make the
    // unit move.
    glm::vec3 push{0.0f};
};

TEST_F(ShopUpgrading, FloorsRiseAfterTwoThreeAndFourPiecesWhileTheEruptionGrowsOneFourNine) {
    // Three floors cost 2 + 3 + 4 = 9 pieces, so one of the ten remains at the end.
    StructureWorld::GivePieces(*player, 10);
    StructureWorld::MoveTo(*player, kInShop);
    world.RunUntil([&] { return player->_nowShop == shop; }, 10);
    const float entered = player->_waitForUpgrade;  // the game time of the trigger entry
    struct Step {
        int pieces, floors, nextCost, spawnCount;
    };
    std::vector<Step> floorsRisen;
    std::vector<float> paymentTimes;
    int lastAmount = 0, lastFloors = 0;
    int paid = 0;
    // The frame limit ends the loop if the floors stop rising, and the size check after it then
    // reports the failure.
    for (int frame = 0; frame < 60 * 7 && shop->_currentGexFloors < 3; ++frame) {
        world.RunFrame();
        // A payment shows as a changed _upgradeAmount or as a risen floor. For the first floor the
        // amount goes from 0 to 1, then back to 0 as the floor count becomes 1, which this counts
        // as two pieces. Both values are compared because a payment that completes a floor resets
        // the amount.
        if (shop->_upgradeAmount != lastAmount || shop->_currentGexFloors != lastFloors) {
            ++paid;
            paymentTimes.push_back(platform::time::Time::time());
        }
        if (shop->_currentGexFloors != lastFloors)
            floorsRisen.push_back({paid, shop->_currentGexFloors, shop->_upgradeCost, shop->_resSpawnCount});
        lastAmount = shop->_upgradeAmount;
        lastFloors = shop->_currentGexFloors;
    }
    ASSERT_EQ(floorsRisen.size(), 3u);
    EXPECT_EQ(floorsRisen[0].pieces, 2);
    EXPECT_EQ(floorsRisen[1].pieces, 2 + 3);
    EXPECT_EQ(floorsRisen[2].pieces, 2 + 3 + 4);
    EXPECT_EQ(floorsRisen[0].nextCost, 3);
    EXPECT_EQ(floorsRisen[1].nextCost, 4);
    EXPECT_EQ(floorsRisen[2].nextCost, 5);
    // The spawn count grows by a step that itself grows by 2: 1, then 1 + 3 = 4, then 4 + 5 = 9.
    // That leaves _upgradeBy at 7 for the next floor.
    EXPECT_EQ(floorsRisen[0].spawnCount, 1);
    EXPECT_EQ(floorsRisen[1].spawnCount, 4);
    EXPECT_EQ(floorsRisen[2].spawnCount, 9);
    EXPECT_EQ(shop->_upgradeBy, 7);
    EXPECT_EQ(player->_NowResourse, 1);
    EXPECT_EQ(FloorsShown(*shop), (std::vector<bool>{true, true, true, false, false}));
    // The first payment comes _waitBetweenUpgrade after entering, the next ones as often.
    ASSERT_GE(paymentTimes.size(), 2u);
    EXPECT_GT(paymentTimes[0] - entered, player->_waitBetweenUpgrade);
    EXPECT_LT(paymentTimes[0] - entered, player->_waitBetweenUpgrade + 0.05f);
    EXPECT_NEAR(paymentTimes[1] - paymentTimes[0], player->_waitBetweenUpgrade, 0.05f);
    // The bucket sits half a unit above the top raised floor, a little larger each time.
    EXPECT_NEAR(shop->_vedro->transform()->position().y, shop->_floorList[2]->transform()->position().y + 0.5f, 1e-4f);
    EXPECT_NEAR(shop->_vedro->transform()->localScale().x, 1.3f, 1e-4f);
}

TEST_F(ShopUpgrading, NothingIsPaidWhileTheCharacterMoves) {
    StructureWorld::GivePieces(*player, 4);
    StructureWorld::MoveTo(*player, kInShop);
    push = glm::vec3(0.25f, 0.0f, 0.0f);
    world.RunFrames(60 * 2);
    // The unit must still be inside the shop after the push, otherwise the missing payments would
    // prove only that it had left.
    EXPECT_EQ(player->_nowShop, shop);
    EXPECT_EQ(shop->_upgradeAmount, 0);
    EXPECT_EQ(player->_NowResourse, 4);
    push = glm::vec3(0.0f);
    EXPECT_GE(world.RunUntil([&] { return shop->_upgradeAmount == 1; }, 60), 1);
    EXPECT_TRUE(shop->_upgrading);
    EXPECT_EQ(player->_NowResourse, 3);
}

TEST_F(ShopUpgrading, TheTopLevelEndsUpgradingAndShowsMax) {
    StructureWorld::GivePieces(*player, 10);
    // With a cost of 1 that never increases, each piece raises one floor, so the five floors take
    // 5 of the 10 pieces and the other 5 show whether paying stops at the top.
    shop->_upgradeCost = 1;
    shop->_upgradeIncrease = 0;
    StructureWorld::MoveTo(*player, kInShop);
    world.RunUntil([&] { return shop->_maxUpgrade(); }, 60 * 5);
    ASSERT_TRUE(shop->_maxUpgrade());
    EXPECT_EQ(shop->_currentGexFloors, 5);
    EXPECT_EQ(FloorsShown(*shop), std::vector<bool>(5, true));
    EXPECT_EQ(player->_NowResourse, 5);
    world.RunFrames(60);
    EXPECT_EQ(player->_NowResourse, 5);
    shop->CheckRestoreResource();
    EXPECT_TRUE(shop->_MAXTXT->gameObject()->activeSelf());
    EXPECT_FALSE(shop->_upgradeLevel->gameObject()->activeSelf());
    EXPECT_FALSE(shop->_upgradeText->gameObject()->activeSelf());
    // The displayed level is the floor count plus one: five floors read as level 6, and an owned
    // shop without floors reads as level 1.
    EXPECT_EQ(shop->_resPerSec->text, "6 lvl");
}

TEST_F(ShopUpgrading, LeavingOrRunningOutOfPiecesEndsTheUpgradingState) {
    StructureWorld::GivePieces(*player, 1);
    StructureWorld::MoveTo(*player, kInShop);
    world.RunUntil([&] { return shop->_upgradeAmount == 1; }, 120);
    EXPECT_FALSE(shop->_upgrading);  // the last piece went in
    // The first piece left the counter at 1 of 2, so one of these completes the first floor and
    // the other remains in hand.
    StructureWorld::GivePieces(*player, 2);
    world.RunUntil([&] { return shop->_upgradeAmount == 0 && shop->_currentGexFloors == 1; }, 120);
    // With pieces still in hand after a payment, _upgrading stays true, so it is the departure
    // below, not an empty hand, that ends it.
    StructureWorld::GivePieces(*player, 2);
    world.RunUntil([&] { return shop->_upgrading; }, 120);
    StructureWorld::MoveTo(*player, kAway);
    world.RunFrames(3);
    EXPECT_FALSE(shop->_upgrading);
    EXPECT_EQ(player->_nowShop, nullptr);
}

// ---- Refresh of panels and texts ----

TEST(Shop, RefreshShowsTheSaleCounterOrTheUpgradeCountersByOwnership) {
    StructureWorld world;
    Unit* player = world.AddPlayer(kAway);
    Shop* shop = world.PlaceShop(kShopAt, 5, Owner::None);
    world.RunFrame();
    shop->_payedAmount = 2;
    shop->CheckRestoreResource();
    EXPECT_EQ(shop->_costLevel->text, "2/5");
    EXPECT_TRUE(shop->_panelList[1]->activeSelf());
    EXPECT_FALSE(shop->_panelList[0]->activeSelf());
    // An unowned shop does not erupt, so the refresh starts no pause.
    EXPECT_FALSE(shop->_wait);

    // Ownership is switched by writing the fields, without a purchase, so the same shop can be
    // refreshed in both states. An amount of 1 against the first cost of 2 gives the text 1/2.
    shop->_payedAmount = 0;
    shop->_shopOwnerRef = player;
    shop->_shopOwner = Owner::Player;
    shop->_upgradeAmount = 1;
    shop->_upgrading = true;
    shop->CheckRestoreResource();
    EXPECT_FALSE(shop->_panelList[1]->activeSelf());
    EXPECT_TRUE(shop->_panelList[0]->activeSelf());
    EXPECT_EQ(shop->_resPerSec->text, "1 lvl");
    EXPECT_EQ(shop->_upgradeLevel->text, "1/2");
    EXPECT_EQ(shop->_upgradeText->color, shop->_upgradeColor);
    EXPECT_TRUE(shop->_upgradeLevel->GetComponent<platform::render::Animator>()->GetBool("isUpgrading"));
    shop->_upgrading = false;
    shop->CheckRestoreResource();
    EXPECT_EQ(shop->_upgradeText->color, shop->_defaultColor);
    EXPECT_FALSE(shop->_upgradeLevel->GetComponent<platform::render::Animator>()->GetBool("isUpgrading"));
}

TEST(Shop, TheWorldDriverRefreshesEveryShopEveryFrame) {
    StructureWorld world;
    Shop* shop = world.PlaceShop(kShopAt, 5, Owner::None);
    // From here the refresh has to come from running frames: the test itself makes no call to
    // CheckRestoreResource.
    world.DriveWorld();
    world.RunFrame();
    shop->_payedAmount = 4;
    world.RunFrame();
    EXPECT_EQ(shop->_costLevel->text, "4/5");
}

TEST(Shop, EnteringShowsTheUpZoneUnlessAtTheTopOrTheGoal) {
    StructureWorld world;
    Unit* player = world.AddPlayer(kAway);
    Shop* shop = world.PlaceShop(kShopAt, 5, Owner::Player);
    world.RunFrame();
    auto* zone = shop->_panelList[0]->GetComponent<platform::render::Animator>();
    StructureWorld::MoveTo(*player, kInShop);
    world.RunUntil([&] { return player->_nowShop == shop; }, 10);
    // One entry fires the trigger once. The next check holds that both timers are set to the same
    // moment, so the wait before the first upgrade payment counts from the entry.
    EXPECT_EQ(zone->TriggerCount("UpZone"), 1);
    EXPECT_FLOAT_EQ(player->_waitForUpgrade, player->_lastTransferShop);
}

// ---- Eruption ----

// An opponent's shop that throws `count` pool pieces an eruption, `pause` seconds apart,
// started (after its first frame); with `tile`, a tile under it catches them.
Shop* EruptingShop(StructureWorld& world, int count, float pause, bool tile) {
    // The tile lies one unit below the shop's position. Tests that need a piece to fall past the
    // shop leave it out.
    if (tile) world.AddTile(kShopAt - glm::vec3(0.0f, 1.0f, 0.0f));
    world.AddEnemy(kAway + glm::vec3(0.0f, 0.0f, 5.0f));
    Shop* shop = world.PlaceShop(kShopAt, 5, Owner::Enemy);
    shop->_resSpawnCount = count;
    shop->_nowCdSpawn = pause;
    world.RunFrame();
    return shop;
}

TEST(Shop, AnOpponentsShopEruptsItsSpawnCountOfPoolPiecesEveryPause) {
    StructureWorld world;
    Shop* shop = EruptingShop(world, 3, 1.0f, true);
    auto active = [&] {
        int n = 0;
        for (const auto& piece : shop->_resourcesPool) n += piece->gameObject()->activeSelf() ? 1 : 0;
        return n;
    };
    shop->CheckRestoreResource();
    EXPECT_TRUE(shop->_wait);
    EXPECT_EQ(active(), 3);
    // Around the spawn point above the shop, each in a spot of its own.
    const glm::vec3 spawn = kShopAt + glm::vec3(0.0f, shop->_resSpawnPoint, 0.0f);
    // No frame has run since the eruption, so these are the starting points before physics moves
    // anything. Each lies 0.35 from the spawn axis; three points spread evenly on that circle
    // would be about 0.61 apart, well over the 0.3 asked for.
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 p = shop->_resourcesPool[static_cast<std::size_t>(i)]->transform()->position();
        EXPECT_NEAR(p.y, spawn.y, 1e-4f) << i;
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(spawn.x, spawn.z)), 0.35f, 1e-4f) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_GT(glm::distance(p, shop->_resourcesPool[static_cast<std::size_t>(j)]->transform()->position()),
                      0.3f);
    }
    shop->CheckRestoreResource();
    EXPECT_EQ(active(), 3);  // pending until the pause is over
    // The second refresh threw nothing because _wait was set. Once the pause clears it, the next
    // refresh adds three more to the three still out, making 6.
    world.RunUntil([&] { return !shop->_wait; }, 120);
    shop->CheckRestoreResource();
    EXPECT_EQ(active(), 6);
}

TEST(Shop, APlayersShopEruptsOnlyWithItsVulkanFlag) {
    for (bool vulkan : {false, true}) {
        StructureWorld world;
        world.AddPlayer(kAway);
        Shop* shop = world.PlaceShop(kShopAt, 5, Owner::Player);
        shop->_vulkan = vulkan;
        shop->_resSpawnCount = 1;
        world.RunFrame();
        shop->CheckRestoreResource();
        // The pause starts in both cases; the flag decides only whether pieces are thrown, not
        // whether the cooldown runs.
        EXPECT_TRUE(shop->_wait);
        EXPECT_EQ(shop->_resourcesPool[0]->gameObject()->activeSelf(), vulkan);
    }
}

TEST(Shop, AnEruptionWithTheWholePoolOutThrowsNothingMore) {
    StructureWorld world;
    // Sixteen pieces are asked of a pool of twelve, so the eruption has to stop when no inactive
    // piece is left.
    Shop* shop = EruptingShop(world, 12 + 4, 100.0f, false);
    ASSERT_EQ(shop->_resourcesPool.size(), 12u);
    shop->CheckRestoreResource();
    for (const auto& piece : shop->_resourcesPool) EXPECT_TRUE(piece->gameObject()->activeSelf());
}

// A whole eruption lands on the shop's tile and stays there to be collected.
TEST(Shop, AnEruptionSettlesOnTheShopsTile) {
    StructureWorld world;
    Shop* shop = EruptingShop(world, 12, 100.0f, true);
    ASSERT_EQ(shop->_resourcesPool.size(), 12u);
    shop->CheckRestoreResource();
    // These frames give the pieces time to fall and come to rest before their positions are read.
    world.RunFrames(180);
    for (const auto& piece : shop->_resourcesPool) {
        ASSERT_TRUE(piece->gameObject()->activeSelf());
        const glm::vec3 p = piece->transform()->position();
        EXPECT_GT(p.y, kShopAt.y - 0.2f);
        // Pieces start 0.35 from the centre, so this allows them to roll about half a unit outward
        // while still counting as collectable on the tile.
        EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(kShopAt.x, kShopAt.z)), 0.85f);
    }
}

// Nor is a pool piece that rolled off into the water.
TEST(Shop, APoolPieceThatFellIntoTheWaterGoesBackToItsShop) {
    StructureWorld world;
    // The long pause matters once the world is driven: each frame refreshes the shop, and a short
    // one could throw the returned piece again before the checks.
    Shop* shop = EruptingShop(world, 1, 100.0f, false);
    AllocateRes* piece = shop->_resourcesPool[0].get();
    // The parent is noted while the piece still rests in the pool, so the later comparison shows
    // that it came back to the same place in the hierarchy.
    platform::scene::Transform* home = piece->transform()->parent();
    shop->CheckRestoreResource();  // no tile below: it falls
    ASSERT_TRUE(piece->gameObject()->activeSelf());
    world.DriveWorld();
    EXPECT_GT(world.RunUntil([&] { return !piece->gameObject()->activeSelf(); }, 240), 0);
    EXPECT_EQ(piece->transform()->parent(), home);
    EXPECT_GT(piece->transform()->position().y, world.helper().HRespawn - 0.5f);
}

// A collected pool piece is not lost: the shop takes it back for its next eruption.
TEST(Shop, ACollectedPoolPieceGoesBackToItsShop) {
    StructureWorld world;
    Shop* shop = EruptingShop(world, 1, 100.0f, false);
    AllocateRes* piece = shop->_resourcesPool[0].get();
    platform::scene::Transform* home = piece->transform()->parent();
    shop->CheckRestoreResource();
    ASSERT_TRUE(piece->gameObject()->activeSelf());
    // Calling the respawn directly puts the piece through its collected path without needing a
    // unit to touch it.
    piece->ActivateStateRespawn();
    world.RunFrame();
    // The pool's own entry is tested first, because the plain pointer in piece cannot tell whether
    // its object has been destroyed.
    ASSERT_TRUE(shop->_resourcesPool[0]);
    EXPECT_FALSE(piece->gameObject()->activeSelf());
    EXPECT_EQ(piece->transform()->parent(), home);
}

// Erupted pieces are dropped pieces: whoever stands under the shop catches them by touch.
TEST(Shop, AnyCharacterCollectsAnEruptedPieceByContact) {
    StructureWorld world;
    // No per-frame payment is set up in this test, so a caught piece stays in the unit's hands and
    // the count can be waited for.
    Unit* player = world.AddPlayer(kInShop);
    Shop* shop = EruptingShop(world, 1, 100.0f, true);
    AllocateRes* piece = shop->_resourcesPool[0].get();
    platform::scene::Transform* home = piece->transform()->parent();
    shop->CheckRestoreResource();
    ASSERT_TRUE(piece->gameObject()->activeSelf());
    EXPECT_GT(world.RunUntil([&] { return player->_NowResourse == 1; }, 240), 0);
    EXPECT_EQ(player->flygexCount, 0);
    ASSERT_TRUE(shop->_resourcesPool[0]);
    EXPECT_FALSE(piece->gameObject()->activeSelf());
    EXPECT_EQ(piece->transform()->parent(), home);
}

// ---- Owner colours ----

TEST(Shop, OwnerColoursComeFromThePaletteBySide) {
    struct Case {
        Owner side;
        bool goal;
        int current, secondary, resource, shop;
    };
    // The four numbers are palette indexes. An unowned goal building differs from an unowned shop
    // only in its shop colour, 5 instead of 0.
    for (const Case& c : {Case{Owner::None, false, 0, 0, 0, 0}, Case{Owner::None, true, 0, 0, 0, 5},
                          Case{Owner::Player, false, 1, 3, 6, 7}, Case{Owner::Enemy, false, 2, 4, 2, 2}}) {
        StructureWorld world;
        Shop* shop = c.goal ? world.PlaceGoal(kShopAt) : world.PlaceShop(kShopAt, 5, Owner::None);
        // The side is written before the first frame because the colours are chosen at start; no
        // unit of that side is needed for it.
        shop->_shopOwner = c.side;
        world.RunFrame();  // placed: coloured at start
        const auto& palette = world.helper()._allColor;
        EXPECT_EQ(shop->_currentVColor.name, palette[static_cast<std::size_t>(c.current)].name);
        EXPECT_EQ(shop->_secondaryVColor.name, palette[static_cast<std::size_t>(c.secondary)].name);
        EXPECT_EQ(shop->_resourceVColor.name, palette[static_cast<std::size_t>(c.resource)].name);
        EXPECT_EQ(shop->_shopVColor.name, palette[static_cast<std::size_t>(c.shop)].name);
        for (int channel : {1, 2, 3}) {
            const char* property = channel == 1 ? "_Color" : channel == 2 ? "_HColor" : "_SColor";
            EXPECT_EQ(SlotColor(shop->_mrBase.get(), 0, property), StructureWorld::PaletteColor(c.shop, channel));
        }
        // The goal building raises no floors, so the floor checks that follow concern ordinary
        // shops.
        if (c.goal) continue;
        for (std::size_t slot : {0u, 1u}) {
            EXPECT_EQ(SlotColor(shop->_resourcesPool[0]->_mR.get(), slot), StructureWorld::PaletteColor(c.resource, 1));
            EXPECT_EQ(SlotColor(shop->_vedro->GetComponent<platform::render::Renderer>(), slot),
                      StructureWorld::PaletteColor(c.shop, 1));
            // Floors alternate by index: even ones take the secondary colour and odd ones the
            // current one. For a player's shop, floors 0, 2 and 4 use entry 3, and floors 1 and 3
            // use entry 1.
            for (std::size_t i = 0; i < shop->_floorList.size(); ++i)
                EXPECT_EQ(SlotColor(shop->_floorList[i]->GetComponent<platform::render::Renderer>(), slot),
                          StructureWorld::PaletteColor(i % 2 == 1 ? c.current : c.secondary, 1))
                    << i;
        }
    }
}

TEST(Shop, ABoughtShopTakesItsNewOwnersColours) {
    StructureWorld world;
    Unit* player = world.AddPlayer(kAway);
    Shop* shop = world.PlaceShop(kShopAt, 1, Owner::None);
    world.RunFrame();
    EXPECT_EQ(SlotColor(shop->_mrBase.get(), 0), StructureWorld::PaletteColor(0, 1));
    shop->_LastUnitOwnerStruct = player;
    // One floor means a price of one piece, so this single call completes the purchase. No frame
    // runs before the colour is checked, so the purchase itself has to repaint the shop from entry
    // 0 to entry 7.
    shop->BuyingShop(Owner::Player);
    EXPECT_EQ(SlotColor(shop->_mrBase.get(), 0), StructureWorld::PaletteColor(7, 1));
}

TEST(Shop, APaletteTooShortIsReportedAndTheColoursStay) {
    StructureWorld world;
    // The highest entry in use is 7, the shop colour of the player's side, which is why eight are
    // needed. The palette is cut before the shop is placed so that its colouring at start already
    // meets the short list.
    world.helper()._allColor.resize(3);
    Shop* shop = world.PlaceShop(kShopAt, 1, Owner::Player);
    world.RunFrame();
    EXPECT_FALSE(world.log().FindContaining("_allColor has 3 entries, 8 are needed").empty());
    EXPECT_EQ(shop->_shopVColor.name, "");
}

}  // namespace
