#pragma once
// The window's back ends: the SDL2 window with its OpenGL context, SDL input, SDL_mixer
// audio, SDL rumble, the OpenGL renderer and the ImGui GUI. They are built into the desktop
// module, which hands them out through its one C entry point.

#include "app/modules.h"

namespace hexisland {

DesktopBackends MakeDesktopBackends();

}  // namespace hexisland

// The desktop module's entry point, looked up by this name when the module is loaded.
extern "C" void hexisland_desktop_backends(hexisland::DesktopBackends& out);
inline constexpr char kDesktopBackendsEntry[] = "hexisland_desktop_backends";
