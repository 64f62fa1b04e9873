// One physics step of a scene with 50 bodies on a field of static tiles, and one with 50
// moving bodies on a hex field of a level's shape: half the tiles hidden triggers, half
// solid, every contact and trigger event delivered to a listening component.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/support/allocation_counter.h"

#include "platform/physics/physics.h"
#include "platform/time/time.h"

namespace {

using namespace platform::physics;
using platform::time::Time;

void BM_PhysicsFrame50Bodies(benchmark::State& state) {
    Time::Reset();
    platform::scene::Scene scene("Bench");
    for (int x = 0; x < 15; ++x)
        for (int z = 0; z < 15; ++z) {
            auto* t = scene.CreateGameObject("Tile");
            t->transform()->position({x * 1.0f, -0.5f, z * 1.0f});
            t->AddComponent<BoxCollider>()->size({1, 1, 1});
        }
    for (int i = 0; i < 50; ++i) {
        auto* b = scene.CreateGameObject("Body");
        b->transform()->position({float(i % 7) * 2.0f, 0.5f + float(i / 7), float(i % 5) * 2.5f});
        b->AddComponent<SphereCollider>()->radius(0.4f);
        b->AddComponent<Rigidbody>()->constraints(FreezeRotationX | FreezeRotationZ);
    }
    for (int i = 0; i < 100; ++i) {  // let them settle into resting contacts
        Time::BeginFrame(0.02);
        scene.RunFrame();
    }
    for (auto _ : state) {
        Time::BeginFrame(0.02);
        scene.RunFrame();
    }
}
BENCHMARK(BM_PhysicsFrame50Bodies);

// Walks its body round a circle and counts what the physics tells it.
class Walker final : public platform::scene::Component {
public:
    float phase = 0.0f;
    long long events = 0;
    // Looked up once: the body stays on the walker's object for the whole run.
    void Start() override { body_ = GetComponent<Rigidbody>(); }
    void FixedUpdate() override {
        phase += 0.02f;
        if (body_) body_->velocity({2.0f * std::cos(phase), 0.0f, 2.0f * std::sin(phase)});
    }
    void OnCollisionEnter(const Collision& c) override { events += 1 + c.contactCount(); }
    void OnCollisionStay(const Collision& c) override { events += c.contactCount(); }
    void OnCollisionExit(const Collision&) override { ++events; }
    void OnTriggerEnter(Collider*) override { ++events; }
    void OnTriggerStay(Collider*) override { ++events; }
    void OnTriggerExit(Collider*) override { ++events; }

private:
    Rigidbody* body_ = nullptr;
};

void BM_PhysicsStep50BodiesHexTiles(benchmark::State& state) {
    Time::Reset();
    {
        platform::scene::Scene scene("Bench");
        const float apothem = std::sqrt(3.0f) * 0.5f;
        for (int col = 0; col < 15; ++col)
            for (int row = 0; row < 15; ++row) {
                auto* t = scene.CreateGameObject("Tile");
                const float z = (2.0f * static_cast<float>(row) + static_cast<float>(col % 2)) * apothem;
                t->transform()->position({1.5f * static_cast<float>(col), -1.0f, z});
                auto* hex = t->AddComponent<HexPrismCollider>();
                hex->radius(1.0f);
                hex->height(1.0f);
                hex->isTrigger((col + row) % 2 == 0);  // a hidden tile not yet built
            }
        for (int i = 0; i < 50; ++i) {
            auto* b = scene.CreateGameObject("Body");
            // Resting a hair into the tiles' tops: solid tiles touch, hidden ones trigger.
            b->transform()->position({1.5f + float(i % 10) * 2.0f, 0.74f, 1.5f + float(i / 10) * 4.0f});
            auto* capsule = b->AddComponent<CapsuleCollider>();
            capsule->radius(0.3f);
            capsule->height(1.5f);
            auto* rb = b->AddComponent<Rigidbody>();
            rb->useGravity(false);
            rb->constraints(FreezeRotation | FreezePositionY);
            b->AddComponent<Walker>()->phase = 0.37f * float(i);
        }
        const std::vector<Walker*> walkers = scene.FindObjectsOfType<Walker>();
        for (int i = 0; i < 300; ++i) {  // warm up: pair caches, manifolds, scratch lists
            Time::BeginFrame(Time::fixedDeltaTime());
            scene.RunFrame();
        }
        // What the warm-up left, to tell a change of behaviour from a change of speed.
        long long events = 0;
        double placed = 0.0;
        for (Walker* w : walkers) {
            events += w->events;
            const glm::vec3 p = w->transform()->position();
            placed += static_cast<double>(p.x) * 3.0 + static_cast<double>(p.z);
        }
        char label[64];
        std::snprintf(label, sizeof label, "warm-up: %lld events, positions %.9g", events, placed);
        state.SetLabel(label);
        const long long before = bench_support::Allocations();
        const auto bulletBefore = PhysicsHeapAllocations();
        long long steps = 0;
        for (auto _ : state) {
            Time::BeginFrame(Time::fixedDeltaTime());
            scene.RunFrame();
            ++steps;
        }
        const double n = steps ? static_cast<double>(steps) : 1.0;
        state.counters["allocs_per_step"] = static_cast<double>(bench_support::Allocations() - before) / n;
        state.counters["bullet_allocs_per_step"] = static_cast<double>(PhysicsHeapAllocations() - bulletBefore) / n;
        state.counters["objects"] = CollisionObjectCount(scene);
    }
}
BENCHMARK(BM_PhysicsStep50BodiesHexTiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
