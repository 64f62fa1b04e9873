#pragma once
// The item store: a simple catalog whose items are unlocked one at a time at random for a
// fixed price in game money, and a premium catalog whose items open part by part. Catalogs
// and items are Game entities saved through the storage triggers under their data keys.

#include <cstddef>
#include <string>
#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"
#include "services/game_store/store_catalog_config.h"

namespace Core::GameStore {

inline constexpr const char* kSimpleStoreKey = "SimpleStore";
inline constexpr const char* kPremiumStoreKey = "PremiumStore";

// The data key of item `index` of the catalog keyed `catalogKey`: "{0}Item_{1}".
std::string StoreItemKey(const std::string& catalogKey, std::size_t index);

// The constructor creates the two catalog entities; the initialize pass keys them, creates
// one entity per configured item and requests the load of every one of them.
class InitializeGameStoreSystem final : public platform::ecs::IInitializeSystem {
public:
    explicit InitializeGameStoreSystem(Contexts* contexts);
    void Initialize() override;

private:
    void StartLoadSimpleStore(StoreCatalogConfig& config);
    void StartLoadPremiumStore(StoreCatalogConfig& config);

    Contexts* _contexts;
};

// Simple items with nothing saved: the catalog price (unless one was loaded), owned and
// selected as the config says, saved at once.
class LoadDataSimpleStoreItemFailSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    // Throws when no catalog holds a StoreCatalogConfig.
    explicit LoadDataSimpleStoreItemFailSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _contexts;
    StoreCatalogConfig* _config;
};

// Loaded simple items. Saved text that lacks a member gets that value's default, saved.
class LoadDataSimpleStoreItemCompleteSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit LoadDataSimpleStoreItemCompleteSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// Premium items with nothing saved: owned and selected as the config says, no open parts.
class LoadDataPremiumStoreItemFailSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit LoadDataPremiumStoreItemFailSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// Loaded premium items; fills what the saved text lacked, as for simple items.
class LoadDataPremiumStoreItemCompleteSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit LoadDataPremiumStoreItemCompleteSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// The simple catalog lost its saved price while its items kept theirs: without a price no
// purchase could ever be served, so it takes the configured one again and is saved. A
// catalog without items sells nothing and stays unpriced.
class LoadDataSimpleStoreCatalogFailSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit LoadDataSimpleStoreCatalogFailSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    StoreCatalogConfig* config_;
};

// A purchase request on the simple catalog: pays the price from the player's money and
// unlocks (and selects) one random item not owned yet.
class PurchaseSimpleStoreRandomItemSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit PurchaseSimpleStoreRandomItemSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _context;
    std::vector<GameEntity*> items_;
};

// A purchase request on the premium catalog: opens one part of a random premium item not
// owned yet; its last part unlocks (and selects) it.
class PurchasePremiumStoreRandomItemSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit PurchasePremiumStoreRandomItemSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _contexts;
    std::vector<GameEntity*> items_;
};

// The unlock roulette's place in the frame; it shows nothing yet.
class UnlockRandomStoreItemVisualSystem final : public platform::ecs::IExecuteSystem {
public:
    explicit UnlockRandomStoreItemVisualSystem(Contexts* contexts);
    void Execute() override;

private:
    Contexts* _contexts;
    platform::ecs::Group<GameEntity>* _rouletteGroup;
    float _timer = 0.0f;
    int _count = 0;
};

// A selection request on an owned, unselected item makes it the one selected item of its
// catalog.
class SelectStoreItemSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit SelectStoreItemSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    Contexts* _contexts;
    platform::ecs::Group<GameEntity>* _simpleStoreItemsGroup;
    platform::ecs::Group<GameEntity>* _premiumStoreItemsGroup;
    std::vector<GameEntity*> buffer_;
};

// The store feature. Needs the storage group (Core::DataStorage::DataStorageGroupSystems)
// and the Game cleanup group in the same tree; the StoreCatalogConfig must be loaded before
// it is built.
class GameStoreGroupSystems final : public platform::ecs::Systems {
public:
    explicit GameStoreGroupSystems(Contexts* contexts);
};

}  // namespace Core::GameStore
