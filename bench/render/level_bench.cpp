// Drawing cost of the largest level in the game's window at 1280x720 under SDL's offscreen
// driver (Mesa's software rasteriser). The game runs as the executable does (the same
// modules), starts at the last listed level and presses the start button; once the world
// stands the benchmarks run inside the frame loop:
//   DrawLevel   the renderer's frame (world, labels, screens), glFinish included, with its
//               heap allocations
//   GatherLevel the renderer's walks over the scene alone, no OpenGL
//   WholeFrame  a whole frame: input, the scene's frame (gameplay, physics), drawing, the
//               console's GUI pass and the buffer swap

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/gui_service.h"
#include "app/modules.h"
#include "bench/support/allocation_counter.h"
#include "platform/app/application.h"
#include "platform/gui/imgui/framebuffer_png.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/render_service.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_draw.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLastLevelIndex = 4;  // levels/level_05.json, the largest
constexpr int kBenchFrame = 150;    // the world is built and the game screen open by then

host::Host* g_host = nullptr;

render::GlRenderer& Renderer() { return *g_host->FindService<render::RenderService>()->renderer(); }

void DrawLevel(benchmark::State& state) {
    render::GlRenderer& renderer = Renderer();
    const long long before = bench_support::Allocations();
    for (auto _ : state) {
        renderer.DrawFrame(g_host->scene(), kWidth, kHeight);
        glFinish();
    }
    const auto frames = std::max<benchmark::IterationCount>(state.iterations(), 1);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_support::Allocations() - before) / static_cast<double>(frames);
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["draws"] = renderer.stats().drawCalls;
    state.counters["labels"] = renderer.stats().worldTexts;
    state.counters["ui"] = renderer.stats().uiItems;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// The scene walks alone (no GL): what the CPU spends before any drawing.
void GatherLevel(benchmark::State& state) {
    render::DrawList list;
    std::vector<ui::UiDrawItem> items;
    for (auto _ : state) {
        render::CollectDrawList(g_host->scene(), list);
        ui::CollectUiDrawList(g_host->scene(), items);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["objects"] = g_host->scene().objectCount();
}

void WholeFrame(benchmark::State& state) {
    auto* render = g_host->FindService<render::RenderService>();
    auto* gui = g_host->FindService<hexisland::GuiService>();
    for (auto _ : state) {
        SDL_PumpEvents();
        time::Time::BeginFrame(1.0 / 60.0);
        input::Input::Poll();
        ui::EventSystem::Process(g_host->scene());
        g_host->scene().RunFrame();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render->Render(*g_host);
        if (gui) gui->Render(*g_host);
        SDL_GL_SwapWindow(g_host->window());
        glFinish();
    }
}

class BenchService : public host::IHostService {
public:
    void EndFrame(host::Host& host) override {
        if (time::Time::frameCount() != kBenchFrame) return;
        auto* render = host.FindService<render::RenderService>();
        if (host.headless() || !render || !render->renderer()) {
            std::fprintf(stderr, "no window to draw in\n");
        } else {
            // The frame measured, for a look: <temp>/hexisland_level_bench/level.png.
            gui::SaveFramebufferPng((fs::temp_directory_path() / "hexisland_level_bench/level.png").string(), kWidth,
                                    kHeight);
            g_host = &host;
            benchmark::RegisterBenchmark("DrawLevel/level_05/1280x720", DrawLevel)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark("GatherLevel/level_05", GatherLevel)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("WholeFrame/level_05/1280x720", WholeFrame)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RunSpecifiedBenchmarks();
        }
        app::Application::Quit();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path dir = fs::temp_directory_path() / "hexisland_level_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        auto store = prefs::MakeSqliteStore((dir / "prefs.sqlite").string());
        store->SetString("playerData",
                         "{\"Core.PlayerData.PlayerCurrentGameLevelComponent\":" + std::to_string(kLastLevelIndex) +
                             ",\"Core.PlayerData.PlayerGameLevelCountComponent\":" + std::to_string(kLastLevelIndex) +
                             ",\"Core.PlayerData.PlayerMoneyComponent\":0,"
                             "\"Core.PlayerData.PlayerTotalScoreComponent\":0}");
    }
    std::ofstream(dir / "script.txt") << "5 click ButtonStart\n";
    host::HostOptions options;
    options.windowSize = platform::host::WindowSize{kWidth, kHeight};
    options.prefsPath = dir / "prefs.sqlite";
    options.assetsDir = fs::path(HEX_SOURCE_DIR) / "assets";
    options.seed = 3;
    options.extra["--script"] = (dir / "script.txt").string();
    host::Host host(options);
    std::ostringstream log;
    host.SetLogOutput(&log);
    hexisland::RegisterModules(host);
    host.AddService(std::make_unique<BenchService>());
    const int rc = host.Run();
    benchmark::Shutdown();
    return rc;
}
