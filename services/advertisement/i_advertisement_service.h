#pragma once
// What the ads feature needs from an ad network. Callbacks may run inside the call or later,
// but always on the main thread: they change entities directly. An empty callback is skipped.

#include <functional>

namespace Core::Advertisement {

class IAdvertisementService {
public:
    using Callback = std::function<void()>;
    using RewardCallback = std::function<void(bool rewarded)>;

    virtual ~IAdvertisementService() = default;

    // complete: the service can load ads from now on.
    virtual void Initialize(Callback complete) = 0;
    // One of complete and failed ends each load.
    virtual void CreateBannerAdOnTop(Callback complete, Callback failed) = 0;
    virtual void CreateBannerAdOnBottom(Callback complete, Callback failed) = 0;
    virtual void DestroyBannerAd() = 0;
    virtual void BannerShow(bool isShow) = 0;
    virtual void SetBannerPositionToTop() = 0;
    virtual void SetBannerPositionToBottom() = 0;
    // Fills w and h with the banner's size, when the service knows it.
    virtual void GetBannerSize(float& w, float& h) = 0;
    virtual void CreateInterstitialAd(Callback complete, Callback failed) = 0;
    // complete: the ad has been shown and closed.
    virtual void ShowInterstitial(Callback complete) = 0;
    virtual void DestroyInterstitial() = 0;
    virtual void CreateRewardedAd(Callback complete, Callback failed) = 0;
    // complete: the ad has closed; true when the player earned the reward.
    virtual void ShowRewardedAd(RewardCallback complete) = 0;
    virtual void DisableBannerAndInterstitialAd() = 0;
};

}  // namespace Core::Advertisement
