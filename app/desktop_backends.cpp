/*
 * Fills in what the host needs for a window. The window and the services are created at once,
 * while input and audio are factories that create theirs only when called.
 */
#include "app/desktop_backends.h"

#include "app/gui_service.h"
#include "platform/app/application.h"
#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"
#include "platform/device/host/vibration_service.h"
#include "platform/host/window/sdl_window.h"
#include "platform/input/sdl/sdl_source.h"
#include "platform/render/gl/render_service.h"

namespace hexisland {

DesktopBackends MakeDesktopBackends() {
    DesktopBackends desktop;
    desktop.window = std::make_unique<platform::host::SdlWindow>();
    desktop.input = [] {
        auto sdl = std::make_shared<platform::input::SdlInputSource>();
        sdl->SetFallbackScreenSize(platform::app::Application::screenWidth(),
                                   platform::app::Application::screenHeight());
        // The handler and the returned input share one source, so it lives until both are gone.
        return platform::io::WindowInput{sdl, [sdl](const SDL_Event& event) { sdl->HandleEvent(event); }};
    };
    desktop.audio = [] { return platform::audio::SdlMixerBackend::Open(); };
    desktop.services.push_back(std::make_unique<platform::device::VibrationService>());
    desktop.services.push_back(std::make_unique<platform::render::RenderService>());
    desktop.services.push_back(std::make_unique<GuiService>());
    return desktop;
}

}  // namespace hexisland

// C linkage keeps the symbol name unmangled for dlsym; the result goes out by reference and
// replaces what out held.
extern "C" void hexisland_desktop_backends(hexisland::DesktopBackends& out) { out = hexisland::MakeDesktopBackends(); }
