/*
 * Holds the one bridge in use and implements the recorder. A recorder and the vibrators it hands
 * out share one Record, so a vibrator can still write after its recorder is gone.
 */
#include "platform/device/vibration.h"

namespace platform::device {

namespace {

// The last N values in a fixed ring, with the total count.
template <class T, std::size_t N>
struct Ring {
    std::array<T, N> items{};
    std::int64_t count = 0;
    void Add(T value) {
        // count is the total ever added, so the oldest value is overwritten once the ring is full:
        // with N = 256, the 257th value lands in slot 0.
        items[static_cast<std::size_t>(count % static_cast<std::int64_t>(N))] = std::move(value);
        ++count;
    }
    std::vector<T> Ordered() const {
        std::vector<T> out;
        const std::int64_t kept = count < static_cast<std::int64_t>(N) ? count : static_cast<std::int64_t>(N);
        // With count 300 and N = 256 this walks 44 to 299, which reads slots 44 to 255 and then 0
        // to 43.
        for (std::int64_t i = count - kept; i < count; ++i)
            out.push_back(items[static_cast<std::size_t>(i % static_cast<std::int64_t>(N))]);
        return out;
    }
};

std::shared_ptr<IAndroidBridge>& Slot() {
    static std::shared_ptr<IAndroidBridge> bridge = std::make_shared<DesktopBridge>();
    return bridge;
}

}  // namespace

struct RecordingBridge::Record {
    Ring<std::string, kKept> requests;
    Ring<std::int64_t, kKept> vibrations;
};

namespace {
class RecordedVibrator final : public IVibrator {
public:
    explicit RecordedVibrator(std::shared_ptr<RecordingBridge::Record> record) : record_(std::move(record)) {}
    void vibrate(std::int64_t milliseconds) override;

private:
    std::shared_ptr<RecordingBridge::Record> record_;
};
}  // namespace

void RecordedVibrator::vibrate(std::int64_t milliseconds) { record_->vibrations.Add(milliseconds); }

RecordingBridge::RecordingBridge(bool hasVibrator) : hasVibrator_(hasVibrator), record_(std::make_shared<Record>()) {}

std::shared_ptr<IVibrator> RecordingBridge::getSystemService(const std::string& name) {
    // Recorded before the checks, so refused names count too.
    record_->requests.Add(name);
    if (!hasVibrator_ || name != "vibrator") return nullptr;
    return std::make_shared<RecordedVibrator>(record_);
}

std::vector<std::string> RecordingBridge::serviceRequests() const { return record_->requests.Ordered(); }
std::vector<std::int64_t> RecordingBridge::vibrations() const { return record_->vibrations.Ordered(); }
std::int64_t RecordingBridge::serviceRequestCount() const { return record_->requests.count; }
std::int64_t RecordingBridge::vibrationCount() const { return record_->vibrations.count; }

// The reference holds until the next SetBridge, which may destroy the bridge behind it.
IAndroidBridge& CurrentBridge() { return *Slot(); }
void SetBridge(std::shared_ptr<IAndroidBridge> bridge) {
    // Null is replaced, never stored, so CurrentBridge can dereference without a check.
    Slot() = bridge ? std::move(bridge) : std::make_shared<DesktopBridge>();
}

}  // namespace platform::device
