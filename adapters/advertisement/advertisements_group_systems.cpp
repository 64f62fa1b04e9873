/*
 * Sets up the ads feature: the service, one entity per ad slot, and the systems that react to
 * them. InitializeSystem does its entity work in the constructor and starts the service only in
 * Initialize. When the service completes, the callback flags the service entity as initialized. A
 * service that never completes leaves that flag unset.
 */
#include "adapters/advertisement/advertisements_group_systems.h"

#include "adapters/advertisement/google_admob_service.h"
#include "entity/advertisement/advertisement_cleanup_systems.h"
#include "entity/advertisement/advertisement_event_systems.h"
#include "entity/contexts.h"
#include "services/advertisement/advertisement_systems.h"

namespace Core::Advertisement {

InitializeSystem::InitializeSystem(Contexts* contexts)
    : InitializeSystem(contexts, std::make_unique<Adapters::GoogleAdMob::GoogleAdMobService>()) {}

InitializeSystem::InitializeSystem(Contexts* contexts, std::unique_ptr<IAdvertisementService> service)
    : _context(contexts->advertisement()), service_(std::move(service)) {
    // The context gets a raw pointer while service_ keeps ownership, so this system must live as
    // long as anyone uses the service through the context.
    _context->SetService(service_.get());
    _context->CreateEntity()->isBannerAd(true);
    // The slot is looked up by the flag set just before, so the entity must be created first. The
    // rewarded slot below starts without isDeactivatingAd.
    _context->bannerAdEntity()->isDeactivatingAd(true);
    _context->CreateEntity()->isInterstitialAd(true);
    _context->interstitialAdEntity()->isDeactivatingAd(true);
    _context->CreateEntity()->isRewardedAd(true);
}

void InitializeSystem::Initialize() {
    // The callback captures this, so the system must still exist when the service completes.
    if (_context->hasService() && _context->service()->value)
        _context->service()->value->Initialize([this] { InitializeComplete(); });
}

void InitializeSystem::InitializeComplete() {
    if (AdvertisementEntity* entity = _context->serviceEntity()) entity->isAdvertisementServiceInitialized(true);
}

AdvertisementsGroupSystems::AdvertisementsGroupSystems(Contexts* contexts)
    : AdvertisementsGroupSystems(contexts, std::make_unique<Adapters::GoogleAdMob::GoogleAdMobService>()) {}

AdvertisementsGroupSystems::AdvertisementsGroupSystems(Contexts* contexts,
                                                       std::unique_ptr<IAdvertisementService> service) {
    // Added first: its constructor creates the service and slot entities, so they exist when the
    // later systems are constructed.
    Add<InitializeSystem>(contexts, std::move(service));
    Add<InitializingCompleteSystem>(contexts);
    Add<DisableAdvertisementSystem>(contexts);
    Add<BannerShowSystem>(contexts);
    Add<InterstitialShowSystem>(contexts);
    Add<RewardedShowSystem>(contexts);
    Add<BannerLoadingSystem>(contexts);
    Add<InterstitialLoadingSystem>(contexts);
    Add<RewardedLoadingSystem>(contexts);
    Add<AdvertisementEventSystems>(contexts);
    Add<AdvertisementCleanupSystems>(contexts);
}

}  // namespace Core::Advertisement
