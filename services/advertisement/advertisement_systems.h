#pragma once
// The ads feature's reactions: three ad slots (banner, interstitial, rewarded) on entities
// of the Advertisement context, driven through load and show by the ad service. The start-up
// system and the group that makes the adapter are in adapters/advertisement.

#include <vector>

#include "entity/advertisement/advertisement_entity.h"
#include "platform/ecs/ecs.h"
#include "services/advertisement/advertisement_state.h"
#include "services/advertisement/i_advertisement_service.h"

class Contexts;
class AdvertisementContext;
class GameEntity;

namespace Core::Advertisement {

// Once the service is up: every slot becomes NotLoad and asks for a load.
class InitializingCompleteSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit InitializingCompleteSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
};

// Switches the banner and interstitial slots off; the rewarded slot stays.
class DisableAdvertisementSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit DisableAdvertisementSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
    std::vector<AdvertisementEntity*> buffer_;
};

class BannerShowSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit BannerShowSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
};

// After the show the slot reloads.
class InterstitialShowSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit InterstitialShowSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
};

// Hands the result to every Game entity flagged AdsGameShowRequest, then reloads the slot.
class RewardedShowSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit RewardedShowSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    void ShowComplete(bool result);

    Contexts* _contexts;
    AdvertisementContext* _context;
    std::vector<GameEntity*> requesters_;
};

// Loads the banner once a position request is present; bottom wins over top.
class BannerLoadingSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit BannerLoadingSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
};

class InterstitialLoadingSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit InterstitialLoadingSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
};

class RewardedLoadingSystem final : public platform::ecs::ReactiveSystem<AdvertisementEntity> {
public:
    explicit RewardedLoadingSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AdvertisementEntity>::Execute;

protected:
    bool Filter(AdvertisementEntity* entity) override;
    void Execute(std::vector<AdvertisementEntity*>& entities) override;

private:
    AdvertisementContext* _context;
};

}  // namespace Core::Advertisement
