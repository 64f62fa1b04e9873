// The ad slots through load and show, with a recording service that either completes at
// once or is answered by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adapters/advertisement/advertisements_group_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "services/advertisement/advertisement_systems.h"
#include "tests/services/advertisement/fake_ad_service.h"

namespace {

using ads_test::FakeAdService;
using Core::Advertisement::AdvertisementsGroupSystems;
using Core::Advertisement::AdvertisementState;

// The ads group first, the Game cleanup last, as in the root order.
class AdsSlots : public ::testing::Test {
protected:
    // Only constructs the systems, so a test can look at the contexts before the initialize pass.
    // The group takes ownership of the service; the raw pointer is taken before the move and is
    // valid only while root_ lives.
    void Build(bool immediate) {
        auto service = std::make_unique<FakeAdService>();
        service->immediate = immediate;
        ads_ = service.get();
        root_ = std::make_unique<platform::ecs::Systems>();
        root_->Add<AdvertisementsGroupSystems>(contexts_.get(), std::move(service));
        root_->Add<GameCleanupSystems>(contexts_.get());
    }
    void Start(bool immediate = true) {
        Build(immediate);
        root_->Initialize();
    }
    // Cleanup belongs to the frame because it removes one-frame components such as position
    // requests and reward results. Tests that need to see those call Execute and Cleanup apart.
    void Frame() {
        root_->Execute();
        root_->Cleanup();
    }

    AdvertisementContext* ads() const { return contexts_->advertisement(); }
    AdvertisementEntity* banner() const { return ads()->bannerAdEntity(); }
    AdvertisementEntity* interstitial() const { return ads()->interstitialAdEntity(); }
    AdvertisementEntity* rewarded() const { return ads()->rewardedAdEntity(); }
    static std::string State(AdvertisementEntity* slot) {
        return slot->hasAdvertisementState() ? ToString(slot->advertisementState()->value) : "none";
    }

    // Declared first: the systems go before the contexts they observe.
    std::unique_ptr<Contexts> contexts_ = std::make_unique<Contexts>();
    std::unique_ptr<platform::ecs::Systems> root_;
    FakeAdService* ads_ = nullptr;
};

TEST_F(AdsSlots, ConstructionCreatesTheServiceEntityAndThreeSlotsWithoutStates) {
    Build(true);
    ASSERT_TRUE(ads()->hasService());
    EXPECT_EQ(ads()->service()->value, ads_);
    ASSERT_NE(banner(), nullptr);
    ASSERT_NE(interstitial(), nullptr);
    ASSERT_NE(rewarded(), nullptr);
    // The flag marks the slots that a disable request switches off; the rewarded slot goes without
    // it and so keeps working in the disable tests.
    EXPECT_TRUE(banner()->isDeactivatingAd());
    EXPECT_TRUE(interstitial()->isDeactivatingAd());
    EXPECT_FALSE(rewarded()->isDeactivatingAd());
    for (auto* slot : {banner(), interstitial(), rewarded()}) {
        EXPECT_EQ(State(slot), "none");
        EXPECT_FALSE(slot->requestLoadAdvertisement());
    }
    EXPECT_TRUE(ads_->calls.empty()) << "the service starts in the initialize pass";
    root_->Initialize();
    EXPECT_EQ(ads_->calls, std::vector<std::string>{"Initialize"});
    EXPECT_TRUE(ads()->serviceEntity()->isAdvertisementServiceInitialized());
}

TEST_F(AdsSlots, AfterTheFirstFrameInterstitialAndRewardedAreReadyAndTheBannerWaitsForAPosition) {
    Start();
    Frame();
    EXPECT_EQ(State(banner()), "NotLoad");
    EXPECT_TRUE(banner()->requestLoadAdvertisement());
    EXPECT_EQ(State(interstitial()), "Ready");
    EXPECT_FALSE(interstitial()->requestLoadAdvertisement());
    EXPECT_EQ(State(rewarded()), "Ready");
    EXPECT_FALSE(rewarded()->requestLoadAdvertisement());
    // The banner adds no create call, as its position is still unknown. The count stays at three
    // in the next frame because the other two load requests were used up.
    EXPECT_EQ(ads_->calls, (std::vector<std::string>{"Initialize", "CreateInterstitialAd", "CreateRewardedAd"}));
    Frame();
    EXPECT_EQ(ads_->calls.size(), 3u) << "nothing loads twice";
}

TEST_F(AdsSlots, WhileTheServiceHasNotStartedNoSlotHasAStateAndAShowRequestWaits) {
    // With a deferred service nothing completes by itself, so each step can be checked: the show
    // request has to outlive the frames before the start and the load.
    Start(false);
    interstitial()->requestShowAdvertisement(true);
    Frame();
    Frame();
    EXPECT_EQ(State(interstitial()), "none");
    EXPECT_EQ(ads_->Count("CreateInterstitialAd"), 0);

    ads_->pendingInitialize();  // the service comes up between two frames
    Frame();
    EXPECT_EQ(State(interstitial()), "Loading");
    // Finish changes the state inside the callback, without a frame, but the show itself is
    // started by a system and so waits for the next Execute.
    ads_->Finish("CreateInterstitialAd", true);
    EXPECT_EQ(State(interstitial()), "Ready");
    EXPECT_TRUE(interstitial()->requestShowAdvertisement()) << "kept until served";
    EXPECT_EQ(ads_->Count("ShowInterstitial"), 0);
    Frame();
    EXPECT_EQ(ads_->Count("ShowInterstitial"), 1) << "served on the show system's next run";
    EXPECT_FALSE(interstitial()->requestShowAdvertisement());
}

TEST_F(AdsSlots, BannerLoadsAtTheRequestedPositionBottomWinningOverTop) {
    struct Case {
        bool bottom, top;
        const char* call;
    };
    for (const Case& c : {Case{true, false, "CreateBannerAdOnBottom"}, Case{false, true, "CreateBannerAdOnTop"},
                          Case{true, true, "CreateBannerAdOnBottom"}}) {
        SCOPED_TRACE(c.call + std::string(c.bottom && c.top ? " (both)" : ""));
        // Each case needs fresh contexts, or the banner would already be Ready from the last one.
        // The systems were dropped at the end of the previous pass, before the contexts they
        // observe are replaced here.
        contexts_ = std::make_unique<Contexts>();
        Start();
        Frame();
        banner()->requestBannerPositionOnBottom(c.bottom);
        banner()->requestBannerPositionOnTop(c.top);
        Frame();
        // The sum matters for the case with both requests: the banner must be created once, at the
        // bottom, and not once per request.
        EXPECT_EQ(ads_->Count("CreateBannerAdOnBottom") + ads_->Count("CreateBannerAdOnTop"), 1);
        EXPECT_EQ(ads_->Count(c.call), 1);
        EXPECT_EQ(State(banner()), "Ready");
        EXPECT_FALSE(banner()->requestLoadAdvertisement());
        EXPECT_FALSE(banner()->requestBannerPositionOnBottom()) << "removed by the feature's cleanup";
        EXPECT_FALSE(banner()->requestBannerPositionOnTop());
        root_.reset();
    }
}

TEST_F(AdsSlots, APositionRequestRaisedAfterTheFeatureRanIsGoneAndTheBannerKeepsWaiting) {
    Start();
    Frame();
    // Execute and Cleanup are split to put the request between them. Cleanup removes it before the
    // ads systems run again, so the next Frame sees a banner without a position, and the load
    // request must survive for the try that follows.
    root_->Execute();
    banner()->requestBannerPositionOnTop(true);  // a later feature raises it in this pass
    root_->Cleanup();
    Frame();
    EXPECT_EQ(ads_->Count("CreateBannerAdOnTop"), 0);
    EXPECT_EQ(State(banner()), "NotLoad") << "not stuck in Loading without a load under way";
    EXPECT_TRUE(banner()->requestLoadAdvertisement());

    banner()->requestBannerPositionOnTop(true);
    Frame();
    EXPECT_EQ(ads_->Count("CreateBannerAdOnTop"), 1);
    EXPECT_EQ(State(banner()), "Ready");
}

TEST_F(AdsSlots, AFailedLoadLeavesTheSlotNotLoadWithoutRetry) {
    Start(false);
    ads_->pendingInitialize();
    Frame();
    EXPECT_EQ(State(interstitial()), "Loading");
    EXPECT_EQ(State(rewarded()), "Loading");
    // Both answers use up the pending load. The failed one ends in NotLoad and leaves no load
    // request behind, which is why the two frames after it start no second load.
    ads_->Finish("CreateInterstitialAd", false);
    ads_->Finish("CreateRewardedAd", true);
    Frame();
    Frame();
    EXPECT_EQ(State(interstitial()), "NotLoad");
    EXPECT_FALSE(interstitial()->requestLoadAdvertisement());
    EXPECT_EQ(ads_->Count("CreateInterstitialAd"), 1);
    EXPECT_EQ(State(rewarded()), "Ready");

    interstitial()->requestLoadAdvertisement(true);  // a new request loads again
    Frame();
    EXPECT_EQ(ads_->Count("CreateInterstitialAd"), 2);
}

TEST_F(AdsSlots, AShownInterstitialOrRewardedAdIsReadyAgainAtTheEndOfTheSameFrame) {
    Start();
    Frame();
    interstitial()->requestShowAdvertisement(true);
    rewarded()->requestShowAdvertisement(true);
    Frame();
    EXPECT_EQ(ads_->Count("ShowInterstitial"), 1);
    EXPECT_EQ(ads_->Count("ShowRewardedAd"), 1);
    // The two creates are the first load and the reload. With an immediate service the show
    // completes inside the call and the reload follows within the same frame, so the test finds
    // the slot Ready on both sides of it.
    EXPECT_EQ(ads_->Count("CreateInterstitialAd"), 2);
    EXPECT_EQ(ads_->Count("CreateRewardedAd"), 2);
    for (auto* slot : {interstitial(), rewarded()}) {
        EXPECT_EQ(State(slot), "Ready");
        EXPECT_FALSE(slot->requestShowAdvertisement());
        EXPECT_FALSE(slot->requestLoadAdvertisement());
    }
    Frame();
    EXPECT_EQ(ads_->Count("ShowInterstitial"), 1) << "one show per request";
}

TEST_F(AdsSlots, ADeferredShowReloadsWhenItCompletes) {
    Start(false);
    ads_->pendingInitialize();
    Frame();
    ads_->Finish("CreateInterstitialAd", true);
    interstitial()->requestShowAdvertisement(true);
    Frame();
    // The service is still holding the completion callback, and until that is called the slot
    // stays Ready, with no reload started.
    ASSERT_TRUE(ads_->pendingShow);
    EXPECT_EQ(State(interstitial()), "Ready") << "still showing";
    ads_->pendingShow();
    EXPECT_EQ(State(interstitial()), "NotLoad");
    // Completion only resets the state and asks for a load; the create call itself is made in the
    // next frame.
    EXPECT_TRUE(interstitial()->requestLoadAdvertisement());
    Frame();
    EXPECT_EQ(State(interstitial()), "Loading");
    EXPECT_EQ(ads_->Count("CreateInterstitialAd"), 2);
}

class RewardListener : public IAdsRewardResultListener {
public:
    std::vector<std::pair<GameEntity*, bool>> calls;
    void OnAdsRewardResult(GameEntity* entity, bool value) override { calls.emplace_back(entity, value); }
};

TEST_F(AdsSlots, TheRewardedResultGoesToEveryFlaggedGameEntityAndIsRemovedAtTheEndOfTheFrame) {
    for (bool result : {true, false}) {
        SCOPED_TRACE(result);
        contexts_ = std::make_unique<Contexts>();
        Start();
        // The fake reads this when the ad is shown, so it may be set after Start.
        ads_->rewardResult = result;
        Frame();
        GameEntity* first = contexts_->game()->CreateEntity();
        GameEntity* second = contexts_->game()->CreateEntity();
        GameEntity* bystander = contexts_->game()->CreateEntity();
        first->isAdsGameShowRequest(true);
        second->isAdsGameShowRequest(true);
        rewarded()->requestShowAdvertisement(true);

        // Execute runs alone because the results exist only until Cleanup. Both flagged entities
        // receive a result and lose their flag; the unflagged one gets nothing.
        root_->Execute();
        for (GameEntity* e : {first, second}) {
            ASSERT_TRUE(e->hasAdsRewardResult());
            EXPECT_EQ(e->adsRewardResult()->value, result);
            EXPECT_FALSE(e->isAdsGameShowRequest());
        }
        EXPECT_FALSE(bystander->hasAdsRewardResult());
        root_->Cleanup();
        EXPECT_FALSE(first->hasAdsRewardResult());
        EXPECT_FALSE(second->hasAdsRewardResult());
        EXPECT_EQ(State(rewarded()), "Ready");

        rewarded()->requestShowAdvertisement(true);  // nobody waits now: the result is dropped
        Frame();
        EXPECT_EQ(ads_->Count("ShowRewardedAd"), 2);
        EXPECT_FALSE(first->hasAdsRewardResult());
        // Three creates are the first load and one reload for each of the two shows.
        EXPECT_EQ(ads_->Count("CreateRewardedAd"), 3) << "the slot still reloads";
        EXPECT_EQ(State(rewarded()), "Ready");
        root_.reset();
    }
}

TEST_F(AdsSlots, AReadyBannerShowsOnceAndStaysReady) {
    Start();
    Frame();
    banner()->requestBannerPositionOnBottom(true);
    Frame();
    banner()->requestShowAdvertisement(true);
    // The second frame shows that the request was used up. Unlike the other two slots the banner
    // stays loaded after a show, so it is created once.
    Frame();
    Frame();
    EXPECT_EQ(ads_->Count("BannerShow(true)"), 1);
    EXPECT_EQ(State(banner()), "Ready");
    EXPECT_FALSE(banner()->requestShowAdvertisement());
    EXPECT_EQ(ads_->Count("CreateBannerAdOnBottom"), 1) << "nothing reloads the banner";
}

TEST_F(AdsSlots, DisableSwitchesOffBannerAndInterstitialButNeverTheRewardedSlot) {
    Start();
    Frame();
    // The request sits on the service entity, not on a slot, and one call to the service covers
    // banner and interstitial.
    ads()->serviceEntity()->requestDisableAdvertisement(true);
    Frame();
    EXPECT_EQ(State(banner()), "Disabled");
    EXPECT_EQ(State(interstitial()), "Disabled");
    EXPECT_EQ(State(rewarded()), "Ready");
    EXPECT_EQ(ads_->Count("DisableBannerAndInterstitialAd"), 1);
    EXPECT_FALSE(ads()->serviceEntity()->requestDisableAdvertisement()) << "removed by the feature's cleanup";

    // Disabled slots serve nothing and load nothing; the rewarded one goes on.
    banner()->requestBannerPositionOnBottom(true);
    banner()->requestShowAdvertisement(true);
    interstitial()->requestShowAdvertisement(true);
    interstitial()->requestLoadAdvertisement(true);
    rewarded()->requestShowAdvertisement(true);
    Frame();
    Frame();
    EXPECT_EQ(ads_->Count("BannerShow(true)"), 0);
    EXPECT_EQ(ads_->Count("ShowInterstitial"), 0);
    EXPECT_EQ(ads_->Count("CreateBannerAdOnBottom"), 0);
    // The single create dates from the first frame, before the disable, so the new load request
    // had no effect.
    EXPECT_EQ(ads_->Count("CreateInterstitialAd"), 1);
    EXPECT_EQ(ads_->Count("ShowRewardedAd"), 1);
    EXPECT_EQ(State(banner()), "Disabled");
    EXPECT_EQ(State(interstitial()), "Disabled");
    EXPECT_EQ(State(rewarded()), "Ready");
}

TEST_F(AdsSlots, ALoadResultArrivingAfterADisableLeavesTheSlotDisabled) {
    Start(false);
    ads_->pendingInitialize();
    Frame();
    ASSERT_EQ(State(interstitial()), "Loading");
    ads()->serviceEntity()->requestDisableAdvertisement(true);
    Frame();
    ASSERT_EQ(State(interstitial()), "Disabled");
    // The load was under way when the disable came, so its callback still arrives and must not
    // bring the Disabled slot back to Ready. The rewarded slot gets the same kind of late answer
    // and does become Ready.
    ads_->Finish("CreateInterstitialAd", true);
    EXPECT_EQ(State(interstitial()), "Disabled");
    ads_->Finish("CreateRewardedAd", true);
    EXPECT_EQ(State(rewarded()), "Ready");
}

TEST_F(AdsSlots, AShowRequestedWhileLoadingIsServedAfterTheLoadCompletes) {
    Start(false);
    ads_->pendingInitialize();
    Frame();
    rewarded()->requestShowAdvertisement(true);
    // A show request on a slot that is still Loading is neither served nor dropped by this frame.
    Frame();
    EXPECT_EQ(ads_->Count("ShowRewardedAd"), 0);
    EXPECT_TRUE(rewarded()->requestShowAdvertisement());
    ads_->Finish("CreateRewardedAd", true);
    Frame();
    EXPECT_EQ(ads_->Count("ShowRewardedAd"), 1);
}

// Both events go into one list, so their order relative to each other can be checked.
class StateListener : public IAdvertisementStateListener, public IAdvertisementServiceInitializedListener {
public:
    std::vector<std::string> calls;
    void OnAdvertisementState(AdvertisementEntity*, AdvertisementState value) override {
        calls.push_back(ToString(value));
    }
    void OnAdvertisementServiceInitialized(AdvertisementEntity*) override { calls.push_back("initialized"); }
};

TEST_F(AdsSlots, TheGroupCarriesTheContextsChangeEvents) {
    Start(false);
    StateListener listener;
    // The listeners are attached while the service is still starting, so the first event is not
    // missed.
    ads()->serviceEntity()->AddAdvertisementServiceInitializedListener(&listener);
    interstitial()->AddAdvertisementStateListener(&listener);
    ads_->pendingInitialize();
    Frame();
    ads_->Finish("CreateInterstitialAd", true);
    // Finish sets Ready between frames, and this frame gives the event systems a run to report it.
    // The expected list goes from the start straight to Loading: no NotLoad is reported for the
    // interstitial slot.
    Frame();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"initialized", "Loading", "Ready"}));
}

}  // namespace
