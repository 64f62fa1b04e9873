/*
 * Stands in for the ad network by answering each request on the spot. Initialize is the one call
 * with real conditions: it loads the config, picks the identifiers for platform_ and completes
 * only if both are there. The create and show calls trace themselves through DebugLog and then run
 * the completion callback before returning.
 */
#include "adapters/advertisement/google_admob_service.h"

#include <exception>

#include "core/configs/configs_catalogs_manager.h"
#include "platform/log/engine_log.h"

namespace Adapters::GoogleAdMob {

namespace {

// Lets callers pass an empty callback.
void Call(const Core::Advertisement::IAdvertisementService::Callback& callback) {
    if (callback) callback();
}

}  // namespace

GoogleAdMobService::GoogleAdMobService(AdPlatform platform) : platform_(platform) {}

// Messages are still built in full before they arrive here, so an override receives the complete
// text.
void GoogleAdMobService::DebugLog(std::string_view) {}

std::string GoogleAdMobService::ConfigurationText(const IdentifiersSet& set, bool isTest,
                                                  const std::string& testDevice) {
    return "Banner=[" + set.banner + "]\nInterstitial=[" + set.interstitial + "]\nRewarded=[" + set.rewarded + "]\n" +
           "isTest=" + (isTest ? "True" : "False") + " [" + testDevice + "]";
}

// Of the ways out, only the last calls complete: an exception is logged as an error, a null config
// returns without a log line, and a platform without identifiers is logged as info.
void GoogleAdMobService::Initialize(Callback complete) {
    GoogleAdMobConfig* config = nullptr;
    try {
        config = Core::Configs::ConfigsCatalogsManager::GetConfig<GoogleAdMobConfig>();
    } catch (const std::exception& error) {
        // Without ads the game still runs: the slots just never leave their start state.
        platform::log::EngineLog::Error(std::string("GoogleAdMobService() ") + error.what());
        return;
    }
    if (!config) return;
    const std::optional<IdentifiersSet> set = config->GetIdentifiersSet(platform_);
    if (!set) {
        platform::log::EngineLog::Info("GoogleAdMobService() No configure data available on this platform");
        return;
    }
    std::string testDevice;
    if (const std::vector<std::string>* devices = config->GetTestDeviceIdentifier(platform_);
        devices && !devices->empty())
        testDevice = devices->front();
    // Depends on the device alone, not on which set was chosen: sample identifiers with an empty
    // device list, or with an empty first entry, give "isTest=False []".
    const bool isTest = !testDevice.empty();
    DebugLog("GoogleAdMobService() Configure with data:\n" + ConfigurationText(*set, isTest, testDevice));
    Call(complete);
}

// The failure callback is never used here. The completion callback runs inside this call, so the
// caller's state must be ready beforehand.
void GoogleAdMobService::CreateBannerAdOnTop(Callback complete, Callback) {
    DebugLog("GoogleAdMobService.CreateBannerAdOnTop()");
    Call(complete);
}

void GoogleAdMobService::CreateBannerAdOnBottom(Callback complete, Callback) {
    DebugLog("GoogleAdMobService.CreateBannerAdOnBottom()");
    Call(complete);
}

void GoogleAdMobService::DestroyBannerAd() { DebugLog("GoogleAdMobService.DestroyBannerAd()"); }

void GoogleAdMobService::BannerShow(bool) { DebugLog("GoogleAdMobService.BannerShow()"); }

void GoogleAdMobService::SetBannerPositionToTop() {}

void GoogleAdMobService::SetBannerPositionToBottom() {}

// Leaves both arguments untouched, so the caller must give them values before the call.
void GoogleAdMobService::GetBannerSize(float&, float&) {}

void GoogleAdMobService::CreateInterstitialAd(Callback complete, Callback) {
    DebugLog("GoogleAdMobService.CreateInterstitialAd()");
    Call(complete);
}

void GoogleAdMobService::ShowInterstitial(Callback complete) {
    DebugLog("GoogleAdMobService.ShowInterstitial()");
    Call(complete);
}

void GoogleAdMobService::DestroyInterstitial() { DebugLog("GoogleAdMobService.DestroyInterstitial()"); }

void GoogleAdMobService::CreateRewardedAd(Callback complete, Callback) {
    DebugLog("GoogleAdMobService.CreateRewardedAd()");
    Call(complete);
}

void GoogleAdMobService::ShowRewardedAd(RewardCallback complete) {
    DebugLog("GoogleAdMobService.ShowRewardedAd()");
    // True grants the reward at once.
    if (complete) complete(true);
}

// Both destroy calls trace themselves, so an overridden DebugLog sees three messages, this one
// first.
void GoogleAdMobService::DisableBannerAndInterstitialAd() {
    DebugLog("GoogleAdMobService.DisableBannerAndInterstitialAd()");
    DestroyBannerAd();
    DestroyInterstitial();
}

}  // namespace Adapters::GoogleAdMob
