#include <gtest/gtest.h>

#include "gameplay/allocate_res.h"
#include "platform/assets/assets.h"
#include "platform/scene/template.h"
#include "tests/gameplay/support/gameplay_fixture.h"

namespace {

using platform::scene::GameObject;

struct PieceTemplateCase {
    const char* path;
    const char* tag;
    int layer;
    bool isDropRes;
};

class PieceTemplates : public ::testing::TestWithParam<PieceTemplateCase> {};

// Pickups lie on their tile by physics and are coloured in slot 1.
TEST_P(PieceTemplates, CarryBodyColliderTwoMaterialsAndFollower) {
    gameplay_test::GameplayFixture fixture;
    const PieceTemplateCase c = GetParam();
    GameObject* piece = fixture.Instantiate(c.path);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->tag(), c.tag);
    EXPECT_EQ(piece->layer(), c.layer);
    auto* res = piece->GetComponent<AllocateRes>();
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->_isDropRes, c.isDropRes);
    EXPECT_NE(piece->GetComponent<platform::physics::Rigidbody>(), nullptr);
    EXPECT_NE(piece->GetComponent<platform::physics::Collider>(), nullptr);
    ASSERT_TRUE(res->_mR);
    EXPECT_EQ(res->_mR->sharedMaterials().size(), 2u);
    ASSERT_TRUE(res->_pF);
    EXPECT_FALSE(res->_pF->enabled());
    EXPECT_EQ(res->_pF->endOfPathBehaviour, platform::bezier::EndOfPath::Stop);
    EXPECT_GT(res->_TimeCoolDown, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Templates, PieceTemplates,
                         ::testing::Values(PieceTemplateCase{"templates/pickup.json", "ARes", 10, false},
                                           PieceTemplateCase{"templates/dropped_piece.json", "AResDrop", 12, true}));

}  // namespace
