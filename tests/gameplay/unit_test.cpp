#include <gtest/gtest.h>

#include "gameplay/allocate_res.h"
#include "gameplay/enemy.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/player.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using gameplay_test::GameplayFixture;

// The authored character templates load, and set-up builds the backpack, the flying
// copies and the path pool from them.
TEST(UnitTemplates, PlayerAndOpponentSetUpFromTheirTemplates) {
    GameplayFixture fixture;
    for (const char* path : {"templates/player.json", "templates/enemy.json"}) {
        SCOPED_TRACE(path);
        auto* object = fixture.Instantiate(path);
        ASSERT_NE(object, nullptr);
        auto* unit = object->GetComponent<Unit>();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(object->tag(), "Unit");
        EXPECT_EQ(object->layer(), 9);
        EXPECT_EQ(unit->_layerGexa, 256);
        EXPECT_EQ(unit->_resInBack.size(), 20u) << "the places of the highest capacity level";
        EXPECT_EQ(unit->_allPartSystemTrail.size(), 20u);
        EXPECT_EQ(unit->_resPc.size(), 10u);
        EXPECT_EQ(unit->_maxResourceCapacity, 10);
        EXPECT_FLOAT_EQ(unit->_resultRadiusCR, 1.5f);
        EXPECT_NEAR(unit->_deltaH, 0.2f, 1e-5f);
        EXPECT_EQ(unit->hashCode, std::to_string(object->GetHashCode()));
        for (auto* piece : unit->_resInBack) EXPECT_FALSE(piece->activeSelf());
        for (auto& record : unit->_allPartSystemTrail) {
            EXPECT_FALSE(record._go->activeSelf()) << "flying copies start hidden";
            ASSERT_NE(record._partSystem, nullptr);
            EXPECT_FALSE(record._partSystem->emissionEnabled);
            ASSERT_NE(record._tPf, nullptr);
            EXPECT_EQ(record._parentReturn, unit->_backPackParent.get());
        }
        for (auto* path : unit->_resPc) EXPECT_FALSE(path->gameObject()->activeSelf());
        ASSERT_NE(unit->_rgb.get(), nullptr);
        EXPECT_EQ(unit->_rgb->constraints(),
                  platform::physics::FreezeRotationX | platform::physics::FreezeRotationZ);
        ASSERT_NE(unit->_sphColl.get(), nullptr);
        EXPECT_FLOAT_EQ(unit->_sphColl->radius(), 0.6f);
    }
    EXPECT_TRUE(fixture.log().FindContaining("Error").empty()) << fixture.log().Dump();
}

}  // namespace
