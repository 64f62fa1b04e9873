// The ads feature in the whole root tree, headless over the authored assets.

#include <gtest/gtest.h>

#include <string>

#include "entity/contexts.h"
#include "services/advertisement/advertisement_state.h"
#include "tests/core/core_harness.h"

namespace {

using core_test::CoreHarness;

// A slot carries no state component until the ads systems give it one; "none" keeps that apart
// from NotLoad and avoids reading a component that is not there.
std::string State(AdvertisementEntity* slot) {
    return slot->hasAdvertisementState() ? ToString(slot->advertisementState()->value) : "none";
}

class RewardListener : public IAdsRewardResultListener {
public:
    std::vector<bool> results;
    void OnAdsRewardResult(GameEntity*, bool value) override { results.push_back(value); }
};

TEST(AdsRootTree, AfterStartUpInterstitialAndRewardedAreReadyAndTheBannerWaitsForAPosition) {
    CoreHarness h;
    h.LoadScene();
    AdvertisementContext* ads = h.contexts()->advertisement();
    ASSERT_TRUE(ads->hasService());
    ASSERT_NE(ads->bannerAdEntity(), nullptr);
    ASSERT_NE(ads->interstitialAdEntity(), nullptr);
    ASSERT_NE(ads->rewardedAdEntity(), nullptr);

    // One frame is enough for the service to start and for both loads to finish. The banner keeps
    // its load request because no position has been requested for it.
    h.RunFrame();
    EXPECT_TRUE(ads->serviceEntity()->isAdvertisementServiceInitialized());
    EXPECT_EQ(State(ads->bannerAdEntity()), "NotLoad");
    EXPECT_TRUE(ads->bannerAdEntity()->requestLoadAdvertisement());
    EXPECT_EQ(State(ads->interstitialAdEntity()), "Ready");
    EXPECT_EQ(State(ads->rewardedAdEntity()), "Ready");
    EXPECT_TRUE(h.log().FindContaining("GoogleAdMobService").empty()) << h.log().Dump();

    h.RunFrames(3);
    EXPECT_EQ(State(ads->bannerAdEntity()), "NotLoad");
    EXPECT_EQ(State(ads->interstitialAdEntity()), "Ready");
    EXPECT_EQ(State(ads->rewardedAdEntity()), "Ready");
}

TEST(AdsRootTree, ARewardedShowRewardsTheWaitingGameEntityWithinTheFrame) {
    CoreHarness h;
    h.LoadScene();
    // These frames bring both slots to Ready, so the show requests below can be served at once.
    h.RunFrames(3);
    AdvertisementContext* ads = h.contexts()->advertisement();
    GameEntity* game = h.contexts()->game()->currentGameEntity();
    RewardListener listener;
    game->AddAdsRewardResultListener(&listener);
    game->isAdsGameShowRequest(true);
    ads->rewardedAdEntity()->requestShowAdvertisement(true);
    ads->interstitialAdEntity()->requestShowAdvertisement(true);

    h.RunFrame();
    // Show, reward, listener call and reload all happen inside this one frame. The listener has to
    // record the value, since the result component is gone again when RunFrame returns.
    EXPECT_EQ(listener.results, std::vector<bool>{true});
    EXPECT_FALSE(game->hasAdsRewardResult()) << "removed by the frame's Game cleanup";
    EXPECT_FALSE(game->isAdsGameShowRequest());
    EXPECT_EQ(State(ads->rewardedAdEntity()), "Ready");
    EXPECT_EQ(State(ads->interstitialAdEntity()), "Ready");
    EXPECT_FALSE(ads->interstitialAdEntity()->requestShowAdvertisement());
}

TEST(AdsRootTree, WithoutAnAdConfigTheGameStillStartsAndTheSlotsStayUnloaded) {
    core_test::AssetsCopy assets;
    // Replaces the catalog in the test's own asset root: advertisementConfig becomes null while
    // the analytics entry is still set, so the service has no config to start with.
    assets.Write("Resources/AdaptersConfigsCatalog.json", R"({
  "type": "Adapters.AdaptersConfigsCatalog",
  "fields": {"selected": true, "advertisementConfig": null, "analyticsConfig": "Resources/Configs/AnalyticsConfig.json"}
})");
    CoreHarness h(assets.root());
    h.LoadScene();
    h.RunFrames(3);
    AdvertisementContext* ads = h.contexts()->advertisement();
    EXPECT_FALSE(ads->serviceEntity()->isAdvertisementServiceInitialized());
    // Slots get their first state after the service has started, so here they do not even reach
    // NotLoad.
    for (auto* slot : {ads->bannerAdEntity(), ads->interstitialAdEntity(), ads->rewardedAdEntity()})
        EXPECT_EQ(State(slot), "none");
    // A count of one after several frames shows that the failed start is reported once and not
    // repeated.
    EXPECT_EQ(h.log().FindContaining("GoogleAdMobService() Requested config with type").size(), 1u) << h.log().Dump();
    // The rest of the initialize pass ran: the player data loaded and the first level is up.
    EXPECT_EQ(h.log().Find(core_test::White("Созданны новые данные игрока")).size(), 1u) << h.log().Dump();
    EXPECT_EQ(h.log().Find(core_test::Yellow("Level is cleaned")).size(), 1u);
}

}  // namespace
