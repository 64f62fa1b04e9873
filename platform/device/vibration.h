#pragma once
// The bridge to the device's vibrator. On Android the game reaches it through the current
// activity: "getSystemService" with "vibrator", then "vibrate" with a duration in
// milliseconds. Elsewhere a bridge may offer no vibrator at all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::device {

// A handle to the vibrator service.
class IVibrator {
public:
    virtual ~IVibrator() = default;
    virtual void vibrate(std::int64_t milliseconds) = 0;
};

// The activity side of the bridge.
class IAndroidBridge {
public:
    virtual ~IAndroidBridge() = default;
    // nullptr when the platform offers no such service.
    virtual std::shared_ptr<IVibrator> getSystemService(const std::string& name) = 0;
};

// Records every call, for tests and headless runs.
class RecordingBridge final : public IAndroidBridge {
public:
    explicit RecordingBridge(bool hasVibrator = true) : hasVibrator_(hasVibrator) {}
    std::shared_ptr<IVibrator> getSystemService(const std::string& name) override;
    std::vector<std::string> serviceRequests;   // names asked for
    std::vector<std::int64_t> vibrations;       // durations in call order

private:
    bool hasVibrator_;
};

// The desktop: no vibrator, nothing logged.
class DesktopBridge final : public IAndroidBridge {
public:
    std::shared_ptr<IVibrator> getSystemService(const std::string&) override { return nullptr; }
};

// The bridge the game uses; the desktop one until the host installs another.
IAndroidBridge& CurrentBridge();
void SetBridge(std::shared_ptr<IAndroidBridge> bridge);  // nullptr restores the desktop one

}  // namespace platform::device
