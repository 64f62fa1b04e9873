#pragma once
// Configuration of the ad adapters: the base of every ad adapter's config, the Google AdMob
// config with its ad-unit identifiers per platform, and the reward amounts of ads.

#include <optional>
#include <string>
#include <vector>

#include "core/configs/config.h"

namespace Adapters {

// Base of every ad adapter's config; the adapters' catalog field advertisementConfig holds one.
class AdvertisementConfig : public Core::Configs::Config {
public:
    ~AdvertisementConfig() override = 0;
};

}  // namespace Adapters

namespace Adapters::GoogleAdMob {

// Ad-unit identifiers of one platform.
struct IdentifiersSet {
    IdentifiersSet() = default;
    IdentifiersSet(std::string banner, std::string interstitial, std::string rewarded);

    std::string banner;
    std::string interstitial;
    std::string rewarded;

    // None of the three is empty.
    bool IsFilled() const;
    bool operator==(const IdentifiersSet&) const = default;
};

// The platform whose entries the adapter reads.
enum class AdPlatform { Android, IPhone, Other };

// This desktop build plays the Android game (as the editor does with the Android target), so
// it reads the Android entries. The iOS entries are authored but read on no platform.
inline constexpr AdPlatform kBuildAdPlatform = AdPlatform::Android;

class GoogleAdMobConfig final : public AdvertisementConfig {
public:
    // The game's own ad-unit identifiers.
    IdentifiersSet androidIdentifiersSet;
    IdentifiersSet iOSIdentifiersSet;
    // Use the network's sample identifiers instead of the game's.
    bool useTestIdentifiersInstead = false;
    std::vector<std::string> _testDeviceIdentifiersAndroid;
    std::vector<std::string> _testDeviceIdentifiersIOS;
    // The network's published sample ad-unit identifiers, authored beside the game's own.
    IdentifiersSet androidTestIdentifiersSet;
    IdentifiersSet iOSTestIdentifiersSet;

    // Android: the sample set when the game's set is incomplete or test mode is on, else the
    // game's set. Other platforms have no entry: none.
    std::optional<IdentifiersSet> GetIdentifiersSet(AdPlatform platform = kBuildAdPlatform) const;
    // Android under the same condition: the Android test devices; otherwise none.
    const std::vector<std::string>* GetTestDeviceIdentifier(AdPlatform platform = kBuildAdPlatform) const;

    // A new set copied from the authored sample identifiers.
    IdentifiersSet AndroidIdentifiersSetTest() const;
    IdentifiersSet IOSIdentifiersSetTest() const;

private:
    bool UsesTestIdentifiers() const;
};

}  // namespace Adapters::GoogleAdMob

// Reward amounts of rewarded ads; authored in the game's catalog, read by no code yet.
class AdvertisementRewardConfig : public Core::Configs::Config {
public:
    int LevelCompleteMoneyReward = 0;
    int LeveleCompleteRewardMultiply = 0;
    int StoreMoneyReward = 0;
};

namespace Adapters::GoogleAdMob {

// Registers AdvertisementConfig (abstract), GoogleAdMobConfig with its IdentifiersSet
// record, and AdvertisementRewardConfig. Safe to call more than once.
void RegisterAdvertisementConfigTypes();

}  // namespace Adapters::GoogleAdMob
