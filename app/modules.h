#pragma once
// The executable's wiring: the game's types (game/) and the host services of the window and
// of headless runs (input, GUI, audio, trace), added before the host runs.
//
// The desktop back ends (window, SDL input and audio, rumble, OpenGL drawing, ImGui GUI) come
// in as DesktopBackends: the executable loads them from its desktop module only when a
// window is asked for (app/desktop_loader.h), so that a headless run loads no SDL, OpenGL or
// ImGui library; the level drawing benchmark links them in (app/desktop_backends.h).

#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/host/host.h"
#include "platform/io/io_services.h"

namespace hexisland {

// What a window needs; all empty when there is none (the host then runs headless).
struct DesktopBackends {
    std::unique_ptr<platform::host::IHostWindow> window;
    std::function<platform::io::WindowInput()> input;
    std::function<std::unique_ptr<platform::audio::IAudioBackend>()> audio;
    // Added after the input, UI, audio and trace services, in order (rumble, the game's
    // drawing, the GUI last, over everything). They behave headless when the window cannot
    // open.
    std::vector<std::unique_ptr<platform::host::IHostService>> services;
};

// The services' own command-line options (--script, --trace).
std::vector<platform::host::ExtraOption> ExtraOptions();

// Registers the modules' types and adds their host services. Throws for a bad --script
// file or --trace list (the host prints the message and exits with status 2).
void RegisterGame(platform::host::Host& host, DesktopBackends desktop);

// RegisterGame with the desktop back ends linked in rather than loaded (hexisland_modules,
// for the level drawing benchmark, which runs the game composed as the executable does).
void RegisterModules(platform::host::Host& host);

}  // namespace hexisland
