// Drawing cost of one frame on the offscreen window (Mesa's software rasteriser under SDL's
// offscreen driver): a synthetic island of hex tiles with characters and labels, at
// 1280x720, glFinish included so that the rasterising is counted too.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/ui.h"
#include "tests/platform/render/gl/gl_test_window.h"

namespace {

using namespace platform;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Each call makes a new material, so shapes share one only when the caller passes the same
// pointer, as the tiles do with `side` and `top`.
render::Renderer::MaterialPtr Mat(glm::vec4 c) {
    auto m = std::make_shared<render::Material>();
    m->color(c);
    return m;
}

// `mesh` names both the object and its mesh. The size goes on the filter, which leaves the
// transform's scale free for hiding the shape.
scene::GameObject* Shape(scene::Scene& s, scene::Transform* parent, const char* mesh, glm::vec3 pos, glm::vec3 size,
                         std::vector<render::Renderer::MaterialPtr> mats) {
    scene::GameObject* o = s.CreateGameObject(mesh, parent);
    o->transform()->localPosition(pos);
    auto* f = o->AddComponent<render::MeshFilter>();
    f->mesh = mesh;
    f->size = size;
    o->AddComponent<render::Renderer>()->sharedMaterials(std::move(mats));
    return o;
}

// rows x columns tiles (a third of them hidden, as the bridges not built yet), `units`
// characters of five parts and a label each, and one label per tile when `tileLabels`.
void BuildIsland(scene::Scene& s, int rows, int columns, int units, bool tileLabels) {
    auto side = Mat({0.44f, 0.75f, 0.55f, 1}), top = Mat({0.56f, 0.85f, 0.45f, 1});
    side->SetColor("_SColor", {0.2f, 0.5f, 0.3f, 1});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            scene::GameObject* tile = s.CreateGameObject("Tile");
            // A hex grid of unit circumradius: rows 1.5 apart, columns √3, odd rows moved back
            // half a column. Tile r=1, c=0 lands at (1.5, 0, -0.866), which is √3 from tile 0,0,
            // as far as two neighbours in one row.
            tile->transform()->position({1.5f * r, 0.0f, 1.7320508f * c - (r % 2 ? 0.8660254f : 0.0f)});
            scene::GameObject* mesh =
                Shape(s, tile->transform(), "hex_prism", {0, 0.5f, 0}, {0.97f, 1, 0.97f}, {side, top});
            // Zero scale hides the mesh but keeps its object in the scene; at 12x12 this takes 48
            // of 144. The label hangs on the tile, not on the mesh, so this scale does not reach
            // it.
            if ((r * columns + c) % 3 == 2) mesh->transform()->localScale(glm::vec3(0.0f));
            if (tileLabels) {
                scene::GameObject* label = s.CreateGameObject("Index", tile->transform());
                label->transform()->localPosition({0, 1.05f, 0});
                label->transform()->localEulerAngles({90, 0, 0});
                auto* t = label->AddComponent<ui::WorldText>();
                t->text = std::to_string(r * columns + c);
                t->fontSize = 20;
                t->characterSize = 0.1f;
            }
        }
    for (int u = 0; u < units; ++u) {
        scene::GameObject* unit = s.CreateGameObject("Unit");
        // One unit per row while rows last, stepping three columns: at 12x12 unit 7 takes row 7,
        // column 21 % 12 = 9. At 1x1 they all share one spot.
        unit->transform()->position({1.5f * (u % rows), 1.6f, 1.7320508f * (u * 3 % columns)});
        auto body = Mat({0.18f, 0.5f, 0.93f, 1});
        Shape(s, unit->transform(), "capsule", {0, 0.15f, 0}, {0.9f, 1.5f, 0.9f}, {body});
        Shape(s, unit->transform(), "cylinder", {0, 0.95f, 0}, {0.7f, 0.15f, 0.7f}, {body});
        Shape(s, unit->transform(), "box", {0, 0.4f, -0.45f}, {0.45f, 0.12f, 0.06f}, {Mat({0.1f, 0.1f, 0.1f, 1})});
        Shape(s, unit->transform(), "box", {0.5f, 0.2f, 0}, {0.12f, 0.7f, 0.12f}, {Mat({0.55f, 0.43f, 0.29f, 1})});
        for (int p = 0; p < 5; ++p)
            Shape(s, unit->transform(), "hex_prism", {0, 0.2f + 0.12f * p, 0.5f}, {0.22f, 0.1f, 0.22f},
                  {Mat({0.95f, 0.9f, 0.75f, 1}), body});
        scene::GameObject* label = s.CreateGameObject("Label", unit->transform());
        label->transform()->localPosition({0, 1.6f, 0});
        auto* t = label->AddComponent<ui::WorldText>();
        t->text = u == 0 ? "You" : "Bot " + std::to_string(u);
        t->fontSize = 28;
        t->characterSize = 0.1f;
    }
    scene::GameObject* cam = s.CreateGameObject("Main Camera");
    // Aims near the island's middle: from height 9, a pitch of 52 degrees meets the ground 9 / tan
    // 52° = 7.03 ahead, which the set-back of 7 offsets.
    cam->transform()->position({1.5f * rows / 2, 9.0f, 1.7320508f * columns / 2 - 7.0f});
    cam->transform()->localEulerAngles({52, 0, 0});
    cam->AddComponent<render::Camera>();
}

void DrawIsland(benchmark::State& state) {
    // The final 0 keeps a driver already set in the environment. This has to precede the window,
    // since SDL picks its driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    render::testing::GlTestWindow window(kWidth, kHeight);
    if (!window.ok()) {
        state.SkipWithError(("no OpenGL window: " + window.error()).c_str());
        return;
    }
    ui::SetScreenSizeOverride(kWidth, kHeight);
    scene::Scene s;
    BuildIsland(s, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 8, state.range(2) != 0);
    // Declared after the window and the scene, so it is destroyed before both.
    render::GlRenderer renderer;
    renderer.DrawFrame(s, kWidth, kHeight);  // meshes and glyphs made once
    // Waits for the warm-up frame, so its work does not spill into the first timed one.
    glFinish();
    for (auto _ : state) {
        renderer.DrawFrame(s, kWidth, kHeight);
        glFinish();
    }
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["draws"] = renderer.stats().drawCalls;
    state.counters["labels"] = renderer.stats().worldTexts;
    ui::ClearScreenSizeOverride();
}
// Arguments are rows, columns and tile labels; the last two cases differ only by the 576 labels.
BENCHMARK(DrawIsland)
    ->Args({1, 1, 0})
    ->Args({12, 12, 0})
    ->Args({24, 24, 0})
    ->Args({24, 24, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
