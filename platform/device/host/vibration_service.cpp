/*
 * Picks the bridge the game talks to at host start: a recorder when headless, otherwise one that
 * opens an SDL haptic device on request. A successful open hands the device and the haptic
 * subsystem to the rumble object, whose destructor gives both back. Shutdown drops the bridge, but
 * a vibrator still held by a caller keeps its device open.
 */
#include "platform/device/host/vibration_service.h"

#include <SDL.h>

#include "platform/log/engine_log.h"

namespace platform::device {

namespace {

class SdlRumble final : public IVibrator {
public:
    explicit SdlRumble(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~SdlRumble() override {
        SDL_HapticClose(haptic_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    void vibrate(std::int64_t milliseconds) override {
        if (milliseconds <= 0) return;
        // Clamped before the narrowing cast: 90000 plays for 60000 ms, and 4294967297 would
        // otherwise wrap to 1.
        const auto length = static_cast<Uint32>(milliseconds > 60000 ? 60000 : milliseconds);
        SDL_HapticRumblePlay(haptic_, 0.6f, length);
    }

private:
    SDL_Haptic* haptic_;
};

}  // namespace

std::shared_ptr<IVibrator> OpenSdlRumble() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0)
            return std::make_shared<SdlRumble>(haptic);
        SDL_HapticClose(haptic);
    }
    // No rumble object took over the subsystem, so the init above is balanced here.
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

std::shared_ptr<IVibrator> SdlHapticBridge::getSystemService(const std::string& name) {
    if (name != "vibrator") return nullptr;
    // Callers share one open device while a handle lives; after the last one goes, or after a
    // failed open, the next request tries again.
    if (auto open = opened_.lock()) return open;
    auto vibrator = OpenSdlRumble();
    opened_ = vibrator;
    return vibrator;
}

void VibrationService::OnStart(host::Host& host) {
    if (host.headless()) {
        recording_ = std::make_shared<RecordingBridge>();
        SetBridge(recording_);
        return;
    }
    SetBridge(std::make_shared<SdlHapticBridge>());
}

void VibrationService::OnShutdown(host::Host&) {
    SetBridge(nullptr);
    recording_.reset();
}

}  // namespace platform::device
