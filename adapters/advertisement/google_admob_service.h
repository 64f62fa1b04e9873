#pragma once
// The ad service for the Google AdMob network. This build has no ad network behind it: every
// load and show succeeds at once, a rewarded show always rewards, the rest does nothing.

#include <string>
#include <string_view>

#include "adapters/advertisement/advertisement_config.h"
#include "services/advertisement/i_advertisement_service.h"

namespace Adapters::GoogleAdMob {

class GoogleAdMobService : public Core::Advertisement::IAdvertisementService {
public:
    explicit GoogleAdMobService(AdPlatform platform = kBuildAdPlatform);
    ~GoogleAdMobService() override = default;

    // Reads GoogleAdMobConfig; completes once the platform's identifiers are known. Without a
    // config or without identifiers for the platform it logs why and does not complete.
    void Initialize(Callback complete) override;
    void CreateBannerAdOnTop(Callback complete, Callback failed) override;
    void CreateBannerAdOnBottom(Callback complete, Callback failed) override;
    void DestroyBannerAd() override;
    void BannerShow(bool isShow) override;
    void SetBannerPositionToTop() override;
    void SetBannerPositionToBottom() override;
    void GetBannerSize(float& w, float& h) override;
    void CreateInterstitialAd(Callback complete, Callback failed) override;
    void ShowInterstitial(Callback complete) override;
    void DestroyInterstitial() override;
    void CreateRewardedAd(Callback complete, Callback failed) override;
    void ShowRewardedAd(RewardCallback complete) override;
    void DisableBannerAndInterstitialAd() override;

    // "Banner=[..]\nInterstitial=[..]\nRewarded=[..]\nisTest=True [device]".
    static std::string ConfigurationText(const IdentifiersSet& set, bool isTest, const std::string& testDevice);

protected:
    // Trace of every call; writes nothing in this build (a subclass may record it).
    virtual void DebugLog(std::string_view message);

private:
    AdPlatform platform_;
};

}  // namespace Adapters::GoogleAdMob
