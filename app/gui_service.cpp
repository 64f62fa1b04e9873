/*
 * Runs the GUI for a host window: events and frame starts go in, then the scene's GUI pass is run
 * and drawn. The GUI object exists only after a successful start with a window, and its absence
 * turns the other methods into no-ops.
 */
#include "app/gui_service.h"

#include <SDL.h>

#include "platform/gui/imgui/framebuffer_png.h"
#include "platform/gui/imgui/imgui_gui.h"
#include "platform/log/engine_log.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace hexisland {

using platform::host::Host;

GuiService::GuiService() = default;
// Defined here because the header only forward-declares ImGuiGui, which unique_ptr must see
// complete to delete.
GuiService::~GuiService() = default;

void GuiService::OnStart(Host& host) {
    if (host.headless() || !host.window()) return;
    try {
        gui_ = std::make_unique<platform::gui::ImGuiGui>(host.window(), host.glContext());
    } catch (const std::exception& e) {
        platform::log::EngineLog::Warning(std::string("No GUI in the window: ") + e.what());
        return;
    }
    platform::gui::Gui::SetCurrent(gui_.get());
    host.SetScreenshotWriter([&host](const std::filesystem::path& file) {
        // Asked for at save time, in pixels, which on high-density displays differ from window
        // units.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(host.window(), &w, &h);
        return platform::gui::SaveFramebufferPng(file.string(), w, h);
    });
}

void GuiService::HandleSdlEvent(Host&, const SDL_Event& event) {
    if (gui_) gui_->ProcessEvent(event);
}

void GuiService::BeginFrame(Host&) {
    if (gui_) gui_->BeginFrame(platform::time::Time::unscaledDeltaTime());
}

void GuiService::Render(Host& host) {
    if (!gui_) return;
    gui_->RunGui([&host] { host.scene().RunGUI(); });
    gui_->Render();
}

void GuiService::OnShutdown(Host& host) {
    if (!gui_) return;
    host.SetScreenshotWriter({});
    // The current pointer does not own the GUI, so it is cleared before the object goes.
    platform::gui::Gui::SetCurrent(nullptr);
    gui_.reset();
}

}  // namespace hexisland
