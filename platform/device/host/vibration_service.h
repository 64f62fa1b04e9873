#pragma once
// The host service that picks the vibration bridge (platform/device/vibration.h) before the
// start scene loads: headless the recording bridge (a bounded record of the calls), in a
// window an SDL haptic rumble when a device offers one, otherwise no vibrator. Desktop-only
// code: the game executable links it, headless tests do not.

#include <memory>

#include "platform/device/vibration.h"
#include "platform/host/host.h"

namespace platform::device {

// A vibrator on the first SDL haptic device that can rumble; nullptr when there is none.
// The device stays open while a vibrator of it lives.
std::shared_ptr<IVibrator> OpenSdlRumble();

// Offers the SDL rumble as the "vibrator" service.
class SdlHapticBridge final : public IAndroidBridge {
public:
    std::shared_ptr<IVibrator> getSystemService(const std::string& name) override;

private:
    std::weak_ptr<IVibrator> opened_;
};

class VibrationService : public host::IHostService {
public:
    void OnStart(host::Host& host) override;
    void OnShutdown(host::Host& host) override;
    // The headless record (nullptr in a window).
    RecordingBridge* recording() const { return recording_.get(); }

private:
    std::shared_ptr<RecordingBridge> recording_;
};

}  // namespace platform::device
