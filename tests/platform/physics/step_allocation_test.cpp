// A warmed-up physics step takes nothing from the heap: bodies walking over a field of hex
// tiles, half of them triggers, with every contact and trigger callback listened to.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/time/time.h"
#include "tests/platform/support/allocation_count.h"

namespace {

using namespace platform::physics;
using platform::time::Time;

// Steers its body through its velocity and counts each callback it receives, so the measured steps
// also pass through the listener code.
class Walker final : public platform::scene::Component {
public:
    float phase = 0.0f;
    int events = 0;
    void FixedUpdate() override {
        // At 0.05 radians a step a full turn takes about 126 steps, so a 400-step warm-up goes
        // round a little over three times.
        phase += 0.05f;
        GetComponent<Rigidbody>()->velocity({2.0f * std::cos(phase), 0.0f, 2.0f * std::sin(phase)});
    }
    void OnCollisionEnter(const Collision&) override { ++events; }
    void OnCollisionStay(const Collision&) override { ++events; }
    void OnCollisionExit(const Collision&) override { ++events; }
    void OnTriggerEnter(Collider*) override { ++events; }
    void OnTriggerStay(Collider*) override { ++events; }
    void OnTriggerExit(Collider*) override { ++events; }
};

TEST(PhysicsStepAllocations, AWarmStepWithContactsAndTriggersAllocatesNothing) {
    Time::Reset();
    platform::scene::Scene scene("Steps");
    for (int col = 0; col < 6; ++col)
        for (int row = 0; row < 6; ++row) {
            auto* t = scene.CreateGameObject("Tile");
            // Odd columns are shifted by half a row: column 0 starts at z = 0, column 1 at 0.866,
            // with rows 1.732 apart.
            t->transform()->position({1.5f * static_cast<float>(col), -1.0f,
                                      (2.0f * static_cast<float>(row) + static_cast<float>(col % 2)) * 0.8660254f});
            t->AddComponent<HexPrismCollider>()->isTrigger((col + row) % 2 == 0);
        }
    std::vector<Walker*> walkers;
    for (int i = 0; i < 8; ++i) {
        auto* b = scene.CreateGameObject("Body");
        b->transform()->position(
            {1.5f + static_cast<float>(i % 4) * 1.8f, 0.29f, 1.5f + static_cast<float>(i / 4) * 3.0f});
        b->AddComponent<SphereCollider>()->radius(0.3f);
        auto* rb = b->AddComponent<Rigidbody>();
        rb->useGravity(false);
        // With gravity off and Y frozen, contacts cannot lift the spheres away from the tiles they
        // move over.
        rb->constraints(FreezeRotation | FreezePositionY);
        walkers.push_back(b->AddComponent<Walker>());
        // Different starting phases send the bodies in different directions.
        walkers.back()->phase = 0.7f * static_cast<float>(i);
    }
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Time::BeginFrame(Time::fixedDeltaTime());
            scene.RunFrame();
        }
    };
    steps(400);  // a full circle: every pair the walk meets has been seen once
    // Read after the warm-up, because the check below compares totals and not a count that starts
    // at zero.
    const auto bullet = PhysicsHeapAllocations();
    alloc_count::g_allocations = 0;
    // Counting covers the 200 steps alone, which keeps scene setup and the test macros out of the
    // result.
    alloc_count::g_counting = true;
    steps(200);
    alloc_count::g_counting = false;
    EXPECT_EQ(alloc_count::g_allocations.load(), 0);
    EXPECT_EQ(PhysicsHeapAllocations(), bullet);
    int events = 0;
    for (const Walker* w : walkers) events += w->events;
    // Without this check, a run in which no callback ever fired would pass as free of allocations.
    EXPECT_GT(events, 0);
}

}  // namespace
