#include "app/modules.h"

#include <memory>

#include "adapters/analytics/kestro.h"
#include "app/gui_service.h"
#include "game/game_registration.h"
#include "platform/app/application.h"
#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"
#include "platform/device/host/vibration_service.h"
#include "platform/host/window/sdl_window.h"
#include "platform/input/sdl/sdl_source.h"
#include "platform/io/io_services.h"
#include "platform/render/gl/render_service.h"

namespace hexisland {

std::vector<platform::host::ExtraOption> ExtraOptions() {
    return {
        {"--script", "Input script to play instead of the user's input"},
        {"--trace", "Comma-separated trace categories to print (audio, ui, ...)"},
    };
}

void RegisterModules(platform::host::Host& host) {
    Core::RegisterGameTypes();
    // The publisher SDK stand-in logs every call; the game itself keeps no record of them.
    Adapters::KestroAnalytics::PublisherAnalyticsSdk::BuiltIn().SetCapacity(0);

    platform::io::IoOptions io;
    const auto& extra = host.options().extra;
    if (auto it = extra.find("--script"); it != extra.end()) io.scriptFile = it->second;
    if (auto it = extra.find("--trace"); it != extra.end()) io.traceList = it->second;
    // The desktop back ends, used when there is a window.
    io.windowInput = [] {
        auto sdl = std::make_shared<platform::input::SdlInputSource>();
        sdl->SetFallbackScreenSize(platform::app::Application::screenWidth(),
                                   platform::app::Application::screenHeight());
        return platform::io::WindowInput{sdl, [sdl](const SDL_Event& event) { sdl->HandleEvent(event); }};
    };
    io.windowAudio = [] { return platform::audio::SdlMixerBackend::Open(); };
    host.SetWindow(std::make_unique<platform::host::SdlWindow>());
    // Input, UI events, audio and trace first; then the game's drawing; the GUI draws last,
    // over everything.
    platform::io::AddIoServices(host, io);
    host.AddService(std::make_unique<platform::device::VibrationService>());
    host.AddService(std::make_unique<platform::render::RenderService>());
    host.AddService(std::make_unique<GuiService>());
}

}  // namespace hexisland
