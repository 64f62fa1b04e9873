#pragma once
// The bridge to the device's vibrator. On Android the game reaches it through the current
// activity: "getSystemService" with "vibrator", then "vibrate" with a duration in
// milliseconds. Elsewhere a bridge may offer no vibrator at all.
//
// Which bridge runs: the desktop one (no vibrator) until the host installs another.
// platform/device/host adds the host service that installs the recording bridge when
// headless and an SDL haptic rumble in a window (when a device offers one).

#include <array>
#include <cstddef>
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

// Records the calls, for tests and headless runs. Nothing grows with play: the last kKept
// service names and durations are kept, with the totals. Its vibrators may outlive it.
class RecordingBridge final : public IAndroidBridge {
public:
    static constexpr std::size_t kKept = 256;

    explicit RecordingBridge(bool hasVibrator = true);
    std::shared_ptr<IVibrator> getSystemService(const std::string& name) override;

    // The last kKept names asked for / durations, oldest first.
    std::vector<std::string> serviceRequests() const;
    std::vector<std::int64_t> vibrations() const;
    // How many there were in all.
    std::int64_t serviceRequestCount() const;
    std::int64_t vibrationCount() const;

    struct Record;  // shared with the vibrators handed out

private:
    bool hasVibrator_;
    std::shared_ptr<Record> record_;
};

// The desktop without a haptic device: no vibrator, nothing logged.
class DesktopBridge final : public IAndroidBridge {
public:
    std::shared_ptr<IVibrator> getSystemService(const std::string&) override { return nullptr; }
};

// The bridge the game uses; the desktop one until the host installs another.
IAndroidBridge& CurrentBridge();
void SetBridge(std::shared_ptr<IAndroidBridge> bridge);  // nullptr restores the desktop one

}  // namespace platform::device
