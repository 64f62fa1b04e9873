// Costs of the scene's per-frame work and of cloning templates.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/assets.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/template.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"

using namespace platform::scene;
using platform::time::Time;

namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += Time::deltaTime(); }
    void FixedUpdate() override { angle -= 0.001f; }
};

struct Waiter : Component {
    platform::time::Routine Loop() {
        for (;;) co_await platform::time::NextFrame{};
    }
    void Start() override { StartCoroutine(Loop()); }
};

// One frame over a flat scene of N objects with one component each.
void BM_FrameUpdate(benchmark::State& state) {
    Time::Reset();
    Scene scene;
    for (int i = 0; i < state.range(0); ++i) scene.CreateGameObject("O")->AddComponent<Spinner>();
    for (auto _ : state) {
        Time::BeginFrame(0.02);
        scene.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(100)->Arg(1000);

// One frame resuming N routines that wait one frame each.
void BM_FrameRoutines(benchmark::State& state) {
    Time::Reset();
    Scene scene;
    for (int i = 0; i < state.range(0); ++i) scene.CreateGameObject("O")->AddComponent<Waiter>();
    Time::BeginFrame(0.02);
    scene.RunFrame();
    for (auto _ : state) {
        Time::BeginFrame(0.02);
        scene.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameRoutines)->Arg(100)->Arg(1000);

// World position of the leaf of a chain of N transforms.
void BM_DeepWorldPosition(benchmark::State& state) {
    Scene scene;
    Transform* parent = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* o = scene.CreateGameObject("O", parent);
        o->transform()->localPosition({1, 0, 0});
        parent = o->transform();
    }
    for (auto _ : state) benchmark::DoNotOptimize(parent->position());
}
BENCHMARK(BM_DeepWorldPosition)->Arg(2)->Arg(8);

// Cloning a tile-like template (root, three children, a component with a few fields),
// as the world build does a few hundred times; the clones are destroyed in batches.
void BM_InstantiateTemplate(benchmark::State& state) {
    ComponentRegistry::Register<Spinner>("Spinner").Field("angle", &Spinner::angle);
    const auto dir = std::filesystem::temp_directory_path() / "scene_bench_assets";
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates/tile.json")
        << R"({"object": {"name": "Tile", "components": [{"type": "Spinner", "fields": {"angle": 1}}],
        "children": [{"name": "Mesh", "components": [{"type": "Spinner"}]}, {"name": "Label"}, {"name": "Res", "active": false}]}})";
    platform::assets::Assets::SetRoot(dir);
    Time::Reset();
    Scene scene;
    const Template* tpl = platform::assets::Assets::Load<Template>("templates/tile.json");
    int made = 0;
    for (auto _ : state) {
        GameObject* o = scene.Instantiate(*tpl, glm::vec3(made, 0, 0), glm::quat(1, 0, 0, 0));
        benchmark::DoNotOptimize(o);
        if (++made % 256 == 0) {
            state.PauseTiming();
            for (GameObject* r : std::vector<GameObject*>(scene.rootObjects())) scene.Destroy(r);
            Time::BeginFrame(0.02);
            scene.RunFrame();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateTemplate);

// Quitting: the tear-down of N root objects. Linear in N.
void BM_ClearManyRoots(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene;
        for (int i = 0; i < state.range(0); ++i) scene.CreateGameObject("R");
        state.ResumeTiming();
        scene.Clear();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ClearManyRoots)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity()->Unit(benchmark::kMillisecond);

// Loading a scene file that is one chain of N objects, each the child of the one before.
// Linear in N.
void BM_LoadDeepChain(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "scene_bench_chain";
    std::filesystem::create_directories(dir / "scenes");
    std::string text = "{\"objects\": [";
    for (int i = 0; i < state.range(0); ++i)
        text += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"Object_with_a_longer_name_" +
                std::to_string(i) + "\"";
    for (int i = 0; i < state.range(0); ++i) text += i + 1 < state.range(0) ? "}]" : "}";
    text += "]}";
    std::ofstream(dir / "scenes/chain.json") << text;
    platform::assets::Assets::SetRoot(dir);
    for (auto _ : state) {
        Scene scene;
        LoadSceneFile(scene, "scenes/chain.json");
        benchmark::DoNotOptimize(scene.objectCount());
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadDeepChain)->RangeMultiplier(2)->Range(50, 400)->Complexity();

}  // namespace

BENCHMARK_MAIN();
