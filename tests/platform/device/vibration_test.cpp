#include <gtest/gtest.h>

#include "platform/device/vibration.h"

namespace {

using namespace platform::device;

TEST(Vibration, RecorderKeepsRequestsAndDurations) {
    auto bridge = std::make_shared<RecordingBridge>();
    SetBridge(bridge);
    auto vibrator = CurrentBridge().getSystemService("vibrator");
    ASSERT_NE(vibrator, nullptr);
    vibrator->vibrate(25);
    vibrator->vibrate(40);
    EXPECT_EQ(bridge->serviceRequests(), std::vector<std::string>{"vibrator"});
    EXPECT_EQ(bridge->vibrations(), (std::vector<std::int64_t>{25, 40}));
    EXPECT_EQ(bridge->vibrationCount(), 2);
    EXPECT_EQ(CurrentBridge().getSystemService("camera"), nullptr);
    EXPECT_EQ(bridge->serviceRequestCount(), 2);
    SetBridge(nullptr);
}

TEST(Vibration, DeviceWithoutVibratorAndDesktopOfferNone) {
    RecordingBridge none(false);
    EXPECT_EQ(none.getSystemService("vibrator"), nullptr);
    EXPECT_EQ(none.serviceRequests().size(), 1u);
    EXPECT_EQ(CurrentBridge().getSystemService("vibrator"), nullptr) << "the desktop bridge by default";
}

// A long run keeps only the last durations; the total still counts every call.
TEST(Vibration, RecordIsBoundedAndCountsEverything) {
    RecordingBridge bridge;
    auto vibrator = bridge.getSystemService("vibrator");
    const int calls = static_cast<int>(RecordingBridge::kKept) + 44;
    for (int i = 0; i < calls; ++i) vibrator->vibrate(i);
    const auto kept = bridge.vibrations();
    ASSERT_EQ(kept.size(), RecordingBridge::kKept);
    EXPECT_EQ(kept.front(), 44);
    EXPECT_EQ(kept.back(), calls - 1);
    EXPECT_EQ(bridge.vibrationCount(), calls);
}

// A vibrator handed out keeps working after its bridge is replaced and gone.
TEST(Vibration, VibratorOutlivesItsBridge) {
    std::shared_ptr<IVibrator> vibrator;
    {
        auto bridge = std::make_shared<RecordingBridge>();
        vibrator = bridge->getSystemService("vibrator");
    }
    ASSERT_NE(vibrator, nullptr);
    vibrator->vibrate(25);  // must not touch freed memory (the sanitizer build checks)
}

}  // namespace
