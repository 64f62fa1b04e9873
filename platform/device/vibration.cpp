#include "platform/device/vibration.h"

namespace platform::device {

namespace {
class RecordedVibrator final : public IVibrator {
public:
    explicit RecordedVibrator(std::vector<std::int64_t>& out) : out_(out) {}
    void vibrate(std::int64_t milliseconds) override { out_.push_back(milliseconds); }

private:
    std::vector<std::int64_t>& out_;
};

std::shared_ptr<IAndroidBridge>& Slot() {
    static std::shared_ptr<IAndroidBridge> bridge = std::make_shared<DesktopBridge>();
    return bridge;
}
}  // namespace

std::shared_ptr<IVibrator> RecordingBridge::getSystemService(const std::string& name) {
    serviceRequests.push_back(name);
    if (!hasVibrator_ || name != "vibrator") return nullptr;
    // The vibrator lives as long as the bridge: it writes into the bridge's record.
    return std::make_shared<RecordedVibrator>(vibrations);
}

IAndroidBridge& CurrentBridge() { return *Slot(); }
void SetBridge(std::shared_ptr<IAndroidBridge> bridge) {
    Slot() = bridge ? std::move(bridge) : std::make_shared<DesktopBridge>();
}

}  // namespace platform::device
