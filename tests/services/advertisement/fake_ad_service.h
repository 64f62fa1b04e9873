/*
 * Lets a test decide when and how the ad service answers. The create calls share one helper that
 * stores their callbacks under the call's name until Finish picks success or failure, while a
 * pending start or show sits in a field that the test calls itself. The immediate switch is read
 * on each call, so it must be set before the call it should affect.
 */
#pragma once
// An ad service for tests: records every call and either completes at once or keeps the
// callbacks for the test to answer later.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/advertisement/i_advertisement_service.h"

namespace ads_test {

class FakeAdService : public Core::Advertisement::IAdvertisementService {
public:
    // Immediate: every load succeeds and every show completes inside the call.
    bool immediate = true;
    bool rewardResult = true;

    std::vector<std::string> calls;
    Callback pendingInitialize;
    struct Load {
        Callback complete, failed;
    };
    std::map<std::string, Load> pendingLoads;  // by create call
    Callback pendingShow;
    RewardCallback pendingReward;

    // Answers a kept load; the callbacks are handed out once.
    void Finish(const std::string& name, bool ok) {
        // Copied and erased before the call, because the callback may start a load of the same
        // name, which would otherwise be erased with this one. at() throws when no such load is
        // pending, so a wrong name fails the test.
        Load load = pendingLoads.at(name);
        pendingLoads.erase(name);
        if (ok) load.complete();
        else load.failed();
    }

    // Matches the full text, so showing the banner is counted under "BannerShow(true)", argument
    // included.
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }

    void Initialize(Callback complete) override {
        calls.push_back("Initialize");
        if (immediate) complete();
        else pendingInitialize = complete;
    }
    void CreateBannerAdOnTop(Callback complete, Callback failed) override {
        Create("CreateBannerAdOnTop", complete, failed);
    }
    void CreateBannerAdOnBottom(Callback complete, Callback failed) override {
        Create("CreateBannerAdOnBottom", complete, failed);
    }
    void DestroyBannerAd() override { calls.push_back("DestroyBannerAd"); }
    void BannerShow(bool isShow) override { calls.push_back(isShow ? "BannerShow(true)" : "BannerShow(false)"); }
    void SetBannerPositionToTop() override { calls.push_back("SetBannerPositionToTop"); }
    void SetBannerPositionToBottom() override { calls.push_back("SetBannerPositionToBottom"); }
    void GetBannerSize(float&, float&) override { calls.push_back("GetBannerSize"); }
    void CreateInterstitialAd(Callback complete, Callback failed) override {
        Create("CreateInterstitialAd", complete, failed);
    }
    void ShowInterstitial(Callback complete) override {
        calls.push_back("ShowInterstitial");
        if (immediate) complete();
        else pendingShow = complete;
    }
    void DestroyInterstitial() override { calls.push_back("DestroyInterstitial"); }
    void CreateRewardedAd(Callback complete, Callback failed) override { Create("CreateRewardedAd", complete, failed); }
    void ShowRewardedAd(RewardCallback complete) override {
        calls.push_back("ShowRewardedAd");
        if (immediate) complete(rewardResult);
        else pendingReward = complete;
    }
    void DisableBannerAndInterstitialAd() override { calls.push_back("DisableBannerAndInterstitialAd"); }

private:
    void Create(const std::string& name, Callback complete, Callback failed) {
        // Recorded before the callback runs, so the list keeps the order of the calls even if the
        // callback calls the service again.
        calls.push_back(name);
        if (immediate) {
            complete();
            return;
        }
        // A second create under the same name replaces the callbacks still waiting.
        pendingLoads[name] = Load{complete, failed};
    }
};

}  // namespace ads_test
