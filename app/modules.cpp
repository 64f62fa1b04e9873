#include "app/modules.h"

#include <memory>

#include "app/gui_service.h"
#include "game/game_registration.h"
#include "platform/device/host/vibration_service.h"
#include "platform/ui/host/io_services.h"

namespace hexisland {

std::vector<platform::host::ExtraOption> ExtraOptions() {
    return {
        {"--script", "Input script to play instead of the user's input"},
        {"--trace", "Comma-separated trace categories to print (audio, ui, ...)"},
    };
}

void RegisterModules(platform::host::Host& host) {
    Core::RegisterGameTypes();

    platform::io::IoOptions io;
    const auto& extra = host.options().extra;
    if (auto it = extra.find("--script"); it != extra.end()) io.scriptFile = it->second;
    if (auto it = extra.find("--trace"); it != extra.end()) io.traceList = it->second;
    // Input, UI events, audio and trace first; the GUI draws last, over everything.
    platform::io::AddIoServices(host, io);
    host.AddService(std::make_unique<platform::device::VibrationService>());
    host.AddService(std::make_unique<GuiService>());
}

}  // namespace hexisland
