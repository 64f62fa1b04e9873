#include "app/modules.h"

#include "adapters/analytics/kestro.h"
#include "game/game_registration.h"
#include "platform/device/vibration.h"

namespace hexisland {

namespace {

// Without the desktop module a run is headless: vibrations go to the recording bridge, as
// the desktop's rumble service does when no window opens.
class HeadlessVibration : public platform::host::IHostService {
public:
    void OnStart(platform::host::Host&) override {
        platform::device::SetBridge(std::make_shared<platform::device::RecordingBridge>());
    }
    void OnShutdown(platform::host::Host&) override { platform::device::SetBridge(nullptr); }
};

}  // namespace

std::vector<platform::host::ExtraOption> ExtraOptions() {
    return {
        {"--script", "Input script to play instead of the user's input (frames step by --dt)", true},
        {"--trace", "Comma-separated trace categories to print (audio, ui, ...)"},
    };
}

void RegisterGame(platform::host::Host& host, DesktopBackends desktop) {
    Core::RegisterGameTypes();
    // The publisher SDK stand-in logs every call; the game itself keeps no record of them.
    Adapters::KestroAnalytics::PublisherAnalyticsSdk::BuiltIn().SetCapacity(0);

    platform::io::IoOptions io;
    const auto& extra = host.options().extra;
    if (auto it = extra.find("--script"); it != extra.end()) io.scriptFile = it->second;
    if (auto it = extra.find("--trace"); it != extra.end()) io.traceList = it->second;
    io.windowInput = std::move(desktop.input);
    io.windowAudio = std::move(desktop.audio);
    if (desktop.window) host.SetWindow(std::move(desktop.window));
    platform::io::AddIoServices(host, io);
    if (desktop.services.empty()) host.AddService(std::make_unique<HeadlessVibration>());
    for (auto& service : desktop.services) host.AddService(std::move(service));
}

}  // namespace hexisland
