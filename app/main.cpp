// hexisland: the game executable. Runs the start scene in a window, or headless when there
// is no display or with --headless (see platform/host/host.h for the options). The window's
// back ends are loaded from the desktop module only when a window is asked for, so a
// headless run loads no SDL, OpenGL or ImGui library.

#include "app/desktop_loader.h"
#include "app/modules.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
    return platform::host::Main(
        argc, argv,
        [](platform::host::Host& host) {
            hexisland::DesktopBackends desktop;
            if (platform::host::WindowWanted(host.options())) desktop = hexisland::LoadDesktopBackends();
            hexisland::RegisterGame(host, std::move(desktop));
        },
        hexisland::ExtraOptions());
}
