/*
 * Moves the ad slots through NotLoad, Loading and Ready with reactive systems that meet only in
 * the slot's components: its state and its load, show and position requests. Once the service is
 * initialised, the slots get NotLoad and a load request; a loading system then sets Loading and
 * calls the service, whose callback sets Ready or goes back to NotLoad. A show system acts on a
 * Ready slot with a show request, and after an interstitial or rewarded ad the slot returns to
 * NotLoad with a new load request. Late load results and reloads after a show leave a Disabled
 * slot alone.
 */
#include "services/advertisement/advertisement_systems.h"

#include "entity/advertisement/advertisement_matcher.h"
#include "entity/contexts.h"
#include "entity/game/game_matcher.h"

namespace Core::Advertisement {

namespace {

using platform::ecs::GroupBase;
using platform::ecs::GroupEvent;

// Looked up on each run rather than stored, so callers must test for nullptr, which is the answer
// while the context has no service component.
IAdvertisementService* ServiceOf(AdvertisementContext* context) {
    return context->hasService() ? context->service()->value : nullptr;
}

// A slot without a state component matches no state, so it can neither load nor show.
bool IsState(const AdvertisementEntity* slot, AdvertisementState state) {
    return slot->hasAdvertisementState() && slot->advertisementState()->value == state;
}

// A load result only counts while the slot still waits for it: a slot switched off in the
// meantime stays off.
void FinishLoad(AdvertisementEntity* slot, AdvertisementState result) {
    // A second result for the same load is dropped too, since the first one already took the slot
    // out of Loading.
    if (slot && IsState(slot, AdvertisementState::Loading)) slot->ReplaceAdvertisementState(result);
}

void ReloadAfterShow(AdvertisementEntity* slot) {
    if (!slot || IsState(slot, AdvertisementState::Disabled)) return;
    // A slot still in Ready would fail WaitsForLoad, so the state goes back to NotLoad along with
    // the new request.
    slot->ReplaceAdvertisementState(AdvertisementState::NotLoad);
    slot->requestLoadAdvertisement(true);
}

// A request on a slot that is not Ready is only filtered out, not cleared.
bool ReadyToShow(const AdvertisementEntity* slot) {
    return IsState(slot, AdvertisementState::Ready) && slot->requestShowAdvertisement();
}

// A request raised during Loading or Ready fails this test, so no second load starts on top of the
// first.
bool WaitsForLoad(const AdvertisementEntity* slot) {
    return IsState(slot, AdvertisementState::NotLoad) && slot->requestLoadAdvertisement();
}

// The slot leaves NotLoad for Loading and gives up its load request.
void StartLoad(AdvertisementEntity* slot) {
    // Must run before the service's create call: its callbacks may fire inside that call, and
    // FinishLoad drops a result unless the slot is already Loading.
    slot->requestLoadAdvertisement(false);
    slot->ReplaceAdvertisementState(AdvertisementState::Loading);
}

// The load request is not part of this trigger, unlike in LoadTrigger; WaitsForLoad checks it when
// the collected slot is filtered.
std::unique_ptr<platform::ecs::Collector> BannerLoadingCollector(AdvertisementContext* context) {
    // All of BannerAd and AdvertisementState with any of the two position requests: one
    // group per position, since a matcher holds either all-of or any-of indices.
    GroupBase* bottom = context->GetGroup(
        AdvertisementMatcher::AllOf({&AdvertisementMatcher::BannerAd(), &AdvertisementMatcher::AdvertisementState(),
                                     &AdvertisementMatcher::BannerPositionOnBottom()}));
    GroupBase* top = context->GetGroup(
        AdvertisementMatcher::AllOf({&AdvertisementMatcher::BannerAd(), &AdvertisementMatcher::AdvertisementState(),
                                     &AdvertisementMatcher::BannerPositionOnTop()}));
    return std::make_unique<platform::ecs::Collector>(std::vector<GroupBase*>{bottom, top},
                                                      std::vector<GroupEvent>{GroupEvent::Added, GroupEvent::Added});
}

// All three components are needed at once, so the order in which they arrive on the slot does not
// matter.
platform::ecs::Matcher ShowTrigger(const platform::ecs::Matcher& slot) {
    return AdvertisementMatcher::AllOf(
        {&slot, &AdvertisementMatcher::AdvertisementState(), &AdvertisementMatcher::ShowAdvertisement()});
}

// Serves the interstitial and rewarded slots; the banner also waits for a position and has its own
// collector.
platform::ecs::Matcher LoadTrigger(const platform::ecs::Matcher& slot) {
    return AdvertisementMatcher::AllOf(
        {&slot, &AdvertisementMatcher::AdvertisementState(), &AdvertisementMatcher::LoadAdvertisement()});
}

}  // namespace

// ---------------------------------------------------------------------------------------

InitializingCompleteSystem::InitializingCompleteSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(), AdvertisementMatcher::AdvertisementServiceInitialized()),
      _context(contexts->advertisement()) {}

bool InitializingCompleteSystem::Filter(AdvertisementEntity* entity) {
    return entity->isAdvertisementServiceInitialized();
}

// The collected entities only mark the moment; the slots come from the context, and one that does
// not exist is skipped.
void InitializingCompleteSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slots[] = {_context->bannerAdEntity(), _context->interstitialAdEntity(),
                                    _context->rewardedAdEntity()};
    // Two passes, so that each slot has been reset to NotLoad before the first load request is
    // raised.
    for (AdvertisementEntity* slot : slots)
        if (slot) slot->ReplaceAdvertisementState(AdvertisementState::NotLoad);
    for (AdvertisementEntity* slot : slots)
        if (slot) slot->requestLoadAdvertisement(true);
}

// ---------------------------------------------------------------------------------------

DisableAdvertisementSystem::DisableAdvertisementSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(),
                     AdvertisementMatcher::AllOf(
                         {&AdvertisementMatcher::Service(), &AdvertisementMatcher::DisableAdvertisement()})),
      _context(contexts->advertisement()) {}

// The trigger wants the service and the request on the same entity, so a request made before the
// service is there waits for it.
bool DisableAdvertisementSystem::Filter(AdvertisementEntity* entity) { return entity->requestDisableAdvertisement(); }

void DisableAdvertisementSystem::Execute(std::vector<AdvertisementEntity*>&) {
    // Copied into buffer_ so that the loop does not depend on the group while the states change.
    _context->GetGroup(AdvertisementMatcher::DeactivatingAd())->GetEntities(buffer_);
    // The state changes before the service is told, so a load or show callback that fires during
    // the service call already finds Disabled and changes nothing. The slots are switched off even
    // when there is no service.
    for (AdvertisementEntity* slot : buffer_) slot->ReplaceAdvertisementState(AdvertisementState::Disabled);
    // Drops the entity pointers between runs but keeps the vector's capacity.
    buffer_.clear();
    if (IAdvertisementService* service = ServiceOf(_context)) service->DisableBannerAndInterstitialAd();
}

// ---------------------------------------------------------------------------------------

BannerShowSystem::BannerShowSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(), ShowTrigger(AdvertisementMatcher::BannerAd())),
      _context(contexts->advertisement()) {}

bool BannerShowSystem::Filter(AdvertisementEntity* entity) { return ReadyToShow(entity); }

void BannerShowSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slot = _context->bannerAdEntity();
    IAdvertisementService* service = ServiceOf(_context);
    // Leaving here keeps the show request set, as it is cleared only once both slot and service
    // are known.
    if (!slot || !service) return;
    slot->requestShowAdvertisement(false);
    // The banner has no completion callback, so its slot stays Ready and is not reloaded after a
    // show.
    service->BannerShow(true);
}

InterstitialShowSystem::InterstitialShowSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(), ShowTrigger(AdvertisementMatcher::InterstitialAd())),
      _context(contexts->advertisement()) {}

bool InterstitialShowSystem::Filter(AdvertisementEntity* entity) { return ReadyToShow(entity); }

void InterstitialShowSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slot = _context->interstitialAdEntity();
    IAdvertisementService* service = ServiceOf(_context);
    if (!slot || !service) return;
    slot->requestShowAdvertisement(false);
    // The callback holds the context, not the slot or this system: the slot is looked up again
    // when the ad closes, and may be gone by then. The context must outlive the callback.
    AdvertisementContext* context = _context;
    service->ShowInterstitial([context] { ReloadAfterShow(context->interstitialAdEntity()); });
}

RewardedShowSystem::RewardedShowSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(), ShowTrigger(AdvertisementMatcher::RewardedAd())),
      _contexts(contexts),
      _context(contexts->advertisement()) {}

bool RewardedShowSystem::Filter(AdvertisementEntity* entity) { return ReadyToShow(entity); }

void RewardedShowSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slot = _context->rewardedAdEntity();
    IAdvertisementService* service = ServiceOf(_context);
    if (!slot || !service) return;
    // Cleared before the call, because the result may arrive inside it and a show request raised
    // in response would otherwise be wiped here.
    slot->requestShowAdvertisement(false);
    // Captures this, unlike the interstitial callback, because ShowComplete needs both contexts
    // and requesters_; the system must still exist when the ad closes.
    service->ShowRewardedAd([this](bool result) { ShowComplete(result); });
}

void RewardedShowSystem::ShowComplete(bool result) {
    // A snapshot: clearing the flag takes each entity out of the group.
    _contexts->game()->GetGroup(GameMatcher::AdsGameShowRequest())->GetEntities(requesters_);
    for (GameEntity* entity : requesters_) {
        // The result is stored before the flag is cleared, so whatever reacts to the flag going
        // away already finds it.
        entity->ReplaceAdsRewardResult(result);
        entity->isAdsGameShowRequest(false);
    }
    requesters_.clear();
    // Runs for a false result as well: the reload does not depend on the reward.
    ReloadAfterShow(_context->rewardedAdEntity());
}

// ---------------------------------------------------------------------------------------

BannerLoadingSystem::BannerLoadingSystem(Contexts* contexts)
    : ReactiveSystem(BannerLoadingCollector(contexts->advertisement())), _context(contexts->advertisement()) {}

bool BannerLoadingSystem::Filter(AdvertisementEntity* entity) { return WaitsForLoad(entity); }

void BannerLoadingSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slot = _context->bannerAdEntity();
    IAdvertisementService* service = ServiceOf(_context);
    if (!slot || !service) return;
    // Read from the slot itself, since either of the collector's two groups may have picked it up.
    const bool bottom = slot->requestBannerPositionOnBottom();
    const bool top = slot->requestBannerPositionOnTop();
    // The position request went with a cleanup before this run: keep waiting for the next
    // one rather than sitting in Loading with no load under way.
    if (!bottom && !top) return;
    // Only past the checks above, where one of the two create calls is certain to follow and its
    // callback can end Loading.
    StartLoad(slot);
    AdvertisementContext* context = _context;
    auto complete = [context] { FinishLoad(context->bannerAdEntity(), AdvertisementState::Ready); };
    auto failed = [context] { FinishLoad(context->bannerAdEntity(), AdvertisementState::NotLoad); };
    if (bottom) service->CreateBannerAdOnBottom(complete, failed);
    else service->CreateBannerAdOnTop(complete, failed);
}

InterstitialLoadingSystem::InterstitialLoadingSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(), LoadTrigger(AdvertisementMatcher::InterstitialAd())),
      _context(contexts->advertisement()) {}

bool InterstitialLoadingSystem::Filter(AdvertisementEntity* entity) { return WaitsForLoad(entity); }

void InterstitialLoadingSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slot = _context->interstitialAdEntity();
    IAdvertisementService* service = ServiceOf(_context);
    // Leaving before StartLoad keeps both NotLoad and the load request, so the slot is not stuck
    // in Loading without a service.
    if (!slot || !service) return;
    StartLoad(slot);
    AdvertisementContext* context = _context;
    // A failed load is not retried: the slot waits for the next load request.
    service->CreateInterstitialAd(
        [context] { FinishLoad(context->interstitialAdEntity(), AdvertisementState::Ready); },
        [context] { FinishLoad(context->interstitialAdEntity(), AdvertisementState::NotLoad); });
}

RewardedLoadingSystem::RewardedLoadingSystem(Contexts* contexts)
    : ReactiveSystem(contexts->advertisement(), LoadTrigger(AdvertisementMatcher::RewardedAd())),
      _context(contexts->advertisement()) {}

bool RewardedLoadingSystem::Filter(AdvertisementEntity* entity) { return WaitsForLoad(entity); }

void RewardedLoadingSystem::Execute(std::vector<AdvertisementEntity*>&) {
    AdvertisementEntity* slot = _context->rewardedAdEntity();
    IAdvertisementService* service = ServiceOf(_context);
    if (!slot || !service) return;
    StartLoad(slot);
    AdvertisementContext* context = _context;
    // As with the interstitial, a failure leaves NotLoad without a load request, so a new request
    // is needed for another attempt.
    service->CreateRewardedAd([context] { FinishLoad(context->rewardedAdEntity(), AdvertisementState::Ready); },
                              [context] { FinishLoad(context->rewardedAdEntity(), AdvertisementState::NotLoad); });
}

}  // namespace Core::Advertisement
