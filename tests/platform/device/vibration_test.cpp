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
    EXPECT_EQ(bridge->serviceRequests, std::vector<std::string>{"vibrator"});
    EXPECT_EQ(bridge->vibrations, (std::vector<std::int64_t>{25, 40}));
    EXPECT_EQ(CurrentBridge().getSystemService("camera"), nullptr);
    SetBridge(nullptr);
}

TEST(Vibration, DeviceWithoutVibratorAndDesktopOfferNone) {
    RecordingBridge none(false);
    EXPECT_EQ(none.getSystemService("vibrator"), nullptr);
    EXPECT_EQ(none.serviceRequests.size(), 1u);
    EXPECT_EQ(CurrentBridge().getSystemService("vibrator"), nullptr) << "the desktop bridge by default";
}

}  // namespace
