#pragma once
// The immediate-mode GUI in the window: Dear ImGui behind platform::gui, the scene's OnGUI
// passes, and the --screenshot writer. Headless there is no GUI (Gui::current() is null).

#include <memory>

#include "platform/host/host.h"

namespace platform::gui {
class ImGuiGui;
}

namespace hexisland {

class GuiService : public platform::host::IHostService {
public:
    GuiService();
    ~GuiService() override;
    void OnStart(platform::host::Host& host) override;
    void HandleSdlEvent(platform::host::Host& host, const SDL_Event& event) override;
    void BeginFrame(platform::host::Host& host) override;
    void Render(platform::host::Host& host) override;
    void OnShutdown(platform::host::Host& host) override;

private:
    std::unique_ptr<platform::gui::ImGuiGui> gui_;
};

}  // namespace hexisland
