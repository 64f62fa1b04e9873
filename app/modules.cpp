#include "app/modules.h"

#include <memory>

#include "app/gui_service.h"
#include "core/application_start/core_registration.h"
#include "developer_console/console_registration.h"
#include "platform/bezier/bezier.h"
#include "platform/device/host/vibration_service.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/host/io_services.h"
#include "ui/ui_registration.h"

namespace hexisland {

std::vector<platform::host::ExtraOption> ExtraOptions() {
    return {
        {"--script", "Input script to play instead of the user's input"},
        {"--trace", "Comma-separated trace categories to print (audio, ui, ...)"},
    };
}

void RegisterModules(platform::host::Host& host) {
    // Engine components first, so scene files and templates can name them.
    platform::physics::RegisterPhysicsComponents();
    platform::bezier::RegisterBezierComponents();
    platform::navigation::RegisterNavigationComponents();
    platform::render::RegisterRenderComponents();
    Core::RegisterCoreTypes();
    Core::Ui::RegisterUiComponents();
    developer_console::RegisterConsoleComponent();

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
