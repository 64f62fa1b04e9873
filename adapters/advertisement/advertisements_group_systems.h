#pragma once
// The ads feature as the root order adds it: the start-up system that makes the game's ad
// adapter, GoogleAdMobService, and the slot reactions of services/advertisement after it.

#include <memory>

#include "entity/feature.h"
#include "platform/ecs/ecs.h"
#include "services/advertisement/i_advertisement_service.h"

class Contexts;
class AdvertisementContext;

namespace Core::Advertisement {

// Creates the service entity with the adapter and the three slot entities; starts the
// service in the initialize pass. Owns the adapter, which lives as long as the root tree.
class InitializeSystem final : public platform::ecs::IInitializeSystem {
public:
    // With the game's adapter, GoogleAdMobService.
    explicit InitializeSystem(Contexts* contexts);
    InitializeSystem(Contexts* contexts, std::unique_ptr<IAdvertisementService> service);
    void Initialize() override;

private:
    void InitializeComplete();

    AdvertisementContext* _context;
    std::unique_ptr<IAdvertisementService> service_;
};

// The ads feature, first in the root order.
class AdvertisementsGroupSystems : public Feature {
public:
    explicit AdvertisementsGroupSystems(Contexts* contexts);
    // With another service (tests, other ad networks).
    AdvertisementsGroupSystems(Contexts* contexts, std::unique_ptr<IAdvertisementService> service);
};

}  // namespace Core::Advertisement
