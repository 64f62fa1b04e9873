/*
 * Checks the state that render components keep, without drawing anything: gradients, materials,
 * animator parameters, a pose weight and particle colours. Components are added to objects of a
 * scene local to each test and then used directly, with no frame stepped. Many accessors share one
 * name for both directions: with an argument they set, without one they read.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/render.h"

namespace {

using namespace platform::render;

TEST(Gradient, BlendsKeysAndHoldsTheEnds) {
    // Colour and alpha have separate key lists, each entry a value followed by its time. At 0.5
    // both are halfway, which gives (0.5, 0, 0.5, 0.5); times outside 0 to 1 take the nearest end
    // key.
    Gradient g({{{1, 0, 0}, 0.0f}, {{0, 0, 1}, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    struct Case {
        float t;
        Color want;
    } cases[] = {{0.0f, {1, 0, 0, 1}},
                 {0.5f, {0.5f, 0, 0.5f, 0.5f}},
                 {1.0f, {0, 0, 1, 0}},
                 {-3.0f, {1, 0, 0, 1}},
                 {7.0f, {0, 0, 1, 0}}};
    for (const Case& c : cases) {
        const Color got = g.Evaluate(c.t);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6f) << "t " << c.t << " channel " << i;
    }
    // A gradient without keys is opaque white at any time.
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color(1.0f));
    // Keys given out of order are sorted.
    Gradient rev({{{0, 1, 0}, 1.0f}, {{0, 0, 0}, 0.0f}}, {});
    EXPECT_NEAR(rev.Evaluate(0.25f).g, 0.25f, 1e-6f);
}

TEST(Renderer, OwnMaterialCopiesLeaveSharedOnesAlone) {
    platform::scene::Scene scene;
    auto shared = std::make_shared<Material>("Tile");
    shared->SetColor("_HColor", {0, 1, 0, 1});
    auto* a = scene.CreateGameObject("A")->AddComponent<Renderer>();
    auto* b = scene.CreateGameObject("B")->AddComponent<Renderer>();
    // One material fills both slots of both renderers, so a write that reached the shared object
    // would show up in the other renderer.
    a->sharedMaterials({shared, shared});
    b->sharedMaterials({shared, shared});
    auto mats = a->materials();
    mats[1]->color({1, 0, 0, 1});
    // A second call has to return the same copies as the first; a fresh copy would have lost the
    // red set through mats.
    EXPECT_EQ(a->materials()[1]->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(a->materials()[1]->GetColor("_HColor"), Color(0, 1, 0, 1)) << "copied with its properties";
    EXPECT_EQ(b->sharedMaterials()[1]->color(), Color(1.0f));
    EXPECT_EQ(shared->color(), Color(1.0f));
    // material() stands for slot 0 of the renderer's own copies, as the next check through
    // materials() shows.
    a->material().SetFloat("_Glow", 2.0f);
    EXPECT_EQ(a->materials()[0]->GetFloat("_Glow"), 2.0f);
    EXPECT_FALSE(shared->HasProperty("_Glow"));
    a->enabled(false);
    EXPECT_FALSE(a->rendererEnabled());
    EXPECT_EQ(a->sharedMaterials().size(), 2u);
}

TEST(Animator, BoolsTriggersAndSpeed) {
    platform::scene::Scene scene;
    auto* anim = scene.CreateGameObject("A")->AddComponent<Animator>();
    EXPECT_FALSE(anim->GetBool("Run"));
    anim->SetBool("Run", true);
    EXPECT_TRUE(anim->GetBool("Run"));
    anim->SetTrigger("UpZone");
    anim->SetTrigger("UpZone");
    EXPECT_TRUE(anim->IsTriggerSet("UpZone"));
    EXPECT_EQ(anim->TriggerCount("UpZone"), 2);
    // Setting a trigger counts up, but one consume clears the whole count: after two sets the
    // second consume finds nothing.
    EXPECT_TRUE(anim->ConsumeTrigger("UpZone"));
    EXPECT_FALSE(anim->ConsumeTrigger("UpZone"));
    anim->speed = 1.5f;
    EXPECT_EQ(anim->speed, 1.5f);
}

TEST(Animator, ABoolAndATriggerOfOneNameAreSeparateAndManyParametersAreKept) {
    platform::scene::Scene scene;
    auto* anim = scene.CreateGameObject("A")->AddComponent<Animator>();
    anim->SetTrigger("PVP");
    EXPECT_FALSE(anim->GetBool("PVP")) << "a trigger is no bool";
    anim->SetBool("PVP", true);
    EXPECT_EQ(anim->TriggerCount("PVP"), 1);
    anim->ResetTrigger("PVP");
    EXPECT_FALSE(anim->IsTriggerSet("PVP"));
    EXPECT_TRUE(anim->GetBool("PVP"));
    // Resetting a name that was never set is allowed and leaves its count at 0.
    anim->ResetTrigger("Never");
    EXPECT_EQ(anim->TriggerCount("Never"), 0);
    // Twenty more names with alternating values: each must keep its own value, and PVP, set before
    // them, must survive the growth.
    for (int i = 0; i < 20; ++i) anim->SetBool("b" + std::to_string(i), i % 2 == 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(anim->GetBool("b" + std::to_string(i)), i % 2 == 0) << i;
    EXPECT_TRUE(anim->GetBool("PVP"));
}

TEST(PoseLayerAndParticles, WeightIsClampedAndColourFollowsTheGradient) {
    platform::scene::Scene scene;
    auto* go = scene.CreateGameObject("A");
    auto* rig = go->AddComponent<PoseLayer>();
    rig->weight(3.0f);
    EXPECT_EQ(rig->weight(), 1.0f);
    rig->weight(-1.0f);
    EXPECT_EQ(rig->weight(), 0.0f);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emissionEnabled = false;
    ps->colorOverLifetimeEnabled = true;
    // Both colour keys are equal, so only alpha changes over the lifetime: 0.5 halfway, while blue
    // stays at 0.6.
    ps->colorOverLifetime.SetKeys({{{0.2f, 0.4f, 0.6f}, 0}, {{0.2f, 0.4f, 0.6f}, 1}}, {{1, 0}, {0, 1}});
    EXPECT_NEAR(ps->ColorAt(0.5f).a, 0.5f, 1e-6f);
    EXPECT_NEAR(ps->ColorAt(0.0f).b, 0.6f, 1e-6f);
}

}  // namespace
