// One physics step of a scene with 50 bodies on a field of static tiles.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
