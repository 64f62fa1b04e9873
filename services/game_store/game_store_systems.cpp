/*
 * Turns the configured store into Game entities, asks storage to load them, and serves purchase
 * and selection requests. When an item has nothing saved, its fail system applies the config
 * defaults and raises the loading-successful trigger itself, so the complete systems can treat
 * loaded and defaulted items alike. Purchases hand over to selection through a request set on the
 * bought item. Systems share no objects but the entities and the config: what one leaves on an
 * entity is what the next one's filter tests, so the order in which components are set matters.
 * State meant to outlast the session needs a save trigger on its own entity.
 */
#include "services/game_store/game_store_systems.h"

#include <cstdint>

#include "core/configs/configs_catalogs_manager.h"
#include "core/debug/dbg.h"
#include "entity/game/game_matcher.h"
#include "platform/random/random.h"

namespace Core::GameStore {
namespace {

using Core::Configs::ConfigsCatalogsManager;

// Serves the log texts here; an entity without a data key gives an empty string, so logging cannot
// fail on a half-built entity.
std::string KeyOf(const GameEntity* entity) { return entity->hasDataKey() ? entity->dataKey()->value : std::string(); }

void LogItemCreated(const GameEntity* item) { Dbg::Log("Предмет " + KeyOf(item) + " создан и помечен как не куплен"); }

// An absent sold state counts as not sold, which keeps an item that is still loading from being
// selected.
bool IsSold(const GameEntity* item) { return item->hasStoreItemSold() && item->storeItemSold()->value; }

// Items of `group` not owned yet, in group order. An item without a sold state is not
// offered: it has not finished loading.
void GatherUnsold(platform::ecs::Group<GameEntity>* group, std::vector<GameEntity*>& out) {
    group->GetEntities(out);
    // Of three items whose sold state is true, absent and false, just the third stays. The absence
    // test comes first because the value cannot be read without its component. The result may be
    // empty, which callers must check before drawing an index.
    std::erase_if(out, [](GameEntity* item) { return !item->hasStoreItemSold() || item->storeItemSold()->value; });
}

// Fills the saved values that a loaded item's text lacked; true when anything was missing.
bool FillMissingItemState(GameEntity* item, bool isSold, const char* system) {
    bool filled = false;
    // Logging and setting `filled` sit in one lambda so that a default cannot be applied without
    // the caller learning that a save is due.
    auto warn = [&](const char* typeName) {
        Dbg::LogWarning(std::string(system) + ": " + KeyOf(item) + " has no " + typeName + ", it takes its default");
        filled = true;
    };
    if (!item->hasStoreItemSold()) {
        warn("Core.GameStore.StoreItemSoldComponent");
        item->ReplaceStoreItemSold(isSold);
    }
    // Tested apart from the sold state, so saved text that holds one of the two values keeps it
    // and gets a default just for the other.
    if (!item->hasStoreItemSelected()) {
        warn("Core.GameStore.StoreItemSelectedComponent");
        // The default follows the config's flag, not the loaded sold state: an item saved as sold
        // but configured with isSold false comes out sold and unselected.
        item->ReplaceStoreItemSelected(isSold);
    }
    return filled;
}

}  // namespace

// The index counts from zero: "SimpleStore" with index 0 gives "SimpleStoreItem_0". Changing this
// format cuts existing saves off from their items.
std::string StoreItemKey(const std::string& catalogKey, std::size_t index) {
    return catalogKey + "Item_" + std::to_string(index);
}

// ---------------------------------------------------------------------------------------
// Start-up

InitializeGameStoreSystem::InitializeGameStoreSystem(Contexts* contexts) : _contexts(contexts) {
    // The start-load methods use the catalog entities without a null check, so both have to exist
    // before Initialize runs.
    _contexts->game()->isStaticStoreSimpleCatalog(true);
    _contexts->game()->isStaticStorePremiumCatalog(true);
}

void InitializeGameStoreSystem::Initialize() {
    // Dereferenced at once, so the config catalogs must be loaded by the time Initialize is
    // called.
    StoreCatalogConfig* config = ConfigsCatalogsManager::GetConfig<StoreCatalogConfig>();
    StartLoadSimpleStore(*config);
    StartLoadPremiumStore(*config);
}

void InitializeGameStoreSystem::StartLoadSimpleStore(StoreCatalogConfig& config) {
    GameContext* game = _contexts->game();
    GameEntity* catalog = game->storeSimpleCatalogEntity();
    // The key goes on before the load request because it is the name the saved data is kept under;
    // the item keys below are built from it too.
    catalog->ReplaceDataKey(kSimpleStoreKey);
    catalog->systemTriggerLoadData(true);
    auto& items = config.SimpleStoreCatalog.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        GameEntity* item = game->CreateEntity();
        // The component holds the address of the config element, not a copy, and the load answers
        // read isSold through it later. The items array must therefore not be resized or released
        // while item entities exist.
        item->AddStoreSimpleItem(&items[i]);
        item->AddDataKey(StoreItemKey(catalog->dataKey()->value, i));
        item->systemTriggerLoadData(true);
    }
}

void InitializeGameStoreSystem::StartLoadPremiumStore(StoreCatalogConfig& config) {
    GameContext* game = _contexts->game();
    GameEntity* catalog = game->storePremiumCatalogEntity();
    catalog->ReplaceDataKey(kPremiumStoreKey);
    catalog->systemTriggerLoadData(true);
    auto& items = config.PremiumStoreCatalog.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        GameEntity* item = game->CreateEntity();
        item->AddStorePremiumItem(&items[i]);
        // Not saved: the number of parts is the config's. Without one the item has no parts
        // to open (a made-up total would let purchases own it).
        if (items[i].totalParts > 0) {
            item->AddStorePremiumItemTotalParts(items[i].totalParts);
        } else {
            Dbg::LogWarning("InitializeGameStoreSystem: StoreCatalogConfig PremiumStoreCatalog.items[" +
                            std::to_string(i) + "] (" + items[i].Idkey +
                            ") has no totalParts; it has no parts to open");
        }
        // The third premium item becomes "PremiumStoreItem_2"; the catalog key in front keeps it
        // apart from the simple item at the same index.
        item->AddDataKey(StoreItemKey(catalog->dataKey()->value, i));
        item->systemTriggerLoadData(true);
    }
}

// ---------------------------------------------------------------------------------------
// Load answers

LoadDataSimpleStoreItemFailSystem::LoadDataSimpleStoreItemFailSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDataFailed()),
      _contexts(contexts),
      _config(ConfigsCatalogsManager::GetConfig<StoreCatalogConfig>()) {}

// Three systems in this group listen to the same failure trigger; the filters divide the entities
// into simple items, premium items and the simple catalog.
bool LoadDataSimpleStoreItemFailSystem::Filter(GameEntity* entity) { return entity->hasStoreSimpleItem(); }

void LoadDataSimpleStoreItemFailSystem::Execute(std::vector<GameEntity*>& entities) {
    // Done once per batch, ahead of the items. LoadDataSimpleStoreCatalogFailSystem may price the
    // catalog as well; both test for an existing price and take the same config value, so it does
    // not matter which of them runs first.
    if (GameEntity* catalog = _contexts->game()->storeSimpleCatalogEntity()) {
        // A price loaded from the saved data stays as it is.
        if (!catalog->hasStoreCatalogPrice()) catalog->AddStoreCatalogPrice(_config->SimpleStoreCatalog.catalogPrice);
        catalog->systemTriggerSaveData(true);
    }
    for (GameEntity* item : entities) {
        // One config flag decides both states: an item owned from the start also begins selected,
        // while the others begin unowned and unselected.
        const bool isSold = item->storeSimpleItem()->value->isSold;
        item->ReplaceStoreItemSold(isSold);
        item->ReplaceStoreItemSelected(isSold);
        item->systemTriggerSaveData(true);
        // Raised after the defaults are in place, so LoadDataSimpleStoreItemCompleteSystem finds
        // both states present and has nothing to fill or save again.
        item->systemTriggerLoadingDatasuccessful(true);
        LogItemCreated(item);
    }
}

LoadDataSimpleStoreItemCompleteSystem::LoadDataSimpleStoreItemCompleteSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDatasuccessful()), _contexts(contexts) {}

bool LoadDataSimpleStoreItemCompleteSystem::Filter(GameEntity* entity) { return entity->hasStoreSimpleItem(); }

void LoadDataSimpleStoreItemCompleteSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* item : entities) {
        // Saves just the items that needed a default; an item whose saved text was complete is not
        // written back.
        if (FillMissingItemState(item, item->storeSimpleItem()->value->isSold, "LoadDataSimpleStoreItemCompleteSystem"))
            item->systemTriggerSaveData(true);
    }
}

LoadDataPremiumStoreItemFailSystem::LoadDataPremiumStoreItemFailSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDataFailed()), _contexts(contexts) {}

bool LoadDataPremiumStoreItemFailSystem::Filter(GameEntity* entity) { return entity->hasStorePremiumItem(); }

void LoadDataPremiumStoreItemFailSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* item : entities) {
        const bool isSold = item->storePremiumItem()->value->isSold;
        item->ReplaceStoreItemSold(isSold);
        item->ReplaceStoreItemSelected(isSold);
        // Starts at zero even for an item the config marks as sold, since ownership is read from
        // the sold state and not from the part count.
        item->ReplaceStorePremiumItemOpenParts(0);
        item->systemTriggerSaveData(true);
        item->systemTriggerLoadingDatasuccessful(true);
        LogItemCreated(item);
    }
}

LoadDataPremiumStoreItemCompleteSystem::LoadDataPremiumStoreItemCompleteSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDatasuccessful()), _contexts(contexts) {}

bool LoadDataPremiumStoreItemCompleteSystem::Filter(GameEntity* entity) { return entity->hasStorePremiumItem(); }

void LoadDataPremiumStoreItemCompleteSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* item : entities) {
        // Collects the outcome of all three checks so that one save request at the end covers
        // whatever was missing.
        bool filled = FillMissingItemState(item, item->storePremiumItem()->value->isSold,
                                           "LoadDataPremiumStoreItemCompleteSystem");
        if (!item->hasStorePremiumItemOpenParts()) {
            Dbg::LogWarning("LoadDataPremiumStoreItemCompleteSystem: " + KeyOf(item) +
                            " has no Core.GameStore.StorePremiumItemOpenPartsComponent, it takes its default");
            item->ReplaceStorePremiumItemOpenParts(0);
            filled = true;
        }
        if (filled) item->systemTriggerSaveData(true);
    }
}

LoadDataSimpleStoreCatalogFailSystem::LoadDataSimpleStoreCatalogFailSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDataFailed()),
      config_(ConfigsCatalogsManager::GetConfig<StoreCatalogConfig>()) {}

// The premium catalog needs no counterpart: its purchases take no money and read no catalog price.
bool LoadDataSimpleStoreCatalogFailSystem::Filter(GameEntity* entity) { return entity->isStaticStoreSimpleCatalog(); }

void LoadDataSimpleStoreCatalogFailSystem::Execute(std::vector<GameEntity*>& entities) {
    const StoreCatalog& catalogConfig = config_->SimpleStoreCatalog;
    if (catalogConfig.items.empty()) return;
    for (GameEntity* catalog : entities) {
        // On a first start the item defaults have priced it already.
        if (catalog->hasStoreCatalogPrice()) continue;
        Dbg::LogWarning("LoadDataSimpleStoreCatalogFailSystem: " + KeyOf(catalog) +
                        " has no saved price, it takes the catalog price " +
                        std::to_string(catalogConfig.catalogPrice));
        catalog->AddStoreCatalogPrice(catalogConfig.catalogPrice);
        catalog->systemTriggerSaveData(true);
    }
}

// ---------------------------------------------------------------------------------------
// Purchases

PurchaseSimpleStoreRandomItemSystem::PurchaseSimpleStoreRandomItemSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::StoreTryPurchaseRandomStoreItem()),
      _context(contexts) {}

// Both purchase systems listen to the same request, and the catalog flag tells them apart.
// Demanding a price here lets Execute read it without a check; a request on an unpriced catalog is
// dropped.
bool PurchaseSimpleStoreRandomItemSystem::Filter(GameEntity* entity) {
    return entity->isStaticStoreSimpleCatalog() && entity->hasStoreCatalogPrice();
}

// Every reason to refuse is tested before anything changes, so a refused purchase leaves money and
// items as they were.
void PurchaseSimpleStoreRandomItemSystem::Execute(std::vector<GameEntity*>& entities) {
    GameContext* game = _context->game();
    for (GameEntity* catalog : entities) {
        const int price = catalog->storeCatalogPrice()->value;
        GameEntity* player = game->currentPlayerDataEntity();
        if (!player || !player->hasPlayerMoney()) {
            Dbg::LogError("PurchaseSimpleStoreRandomItemSystem: the player's money is not loaded, nothing is bought");
            continue;
        }
        if (price < 0) {
            // Only damaged saved data gets here; a negative price would pay the player.
            Dbg::LogError("PurchaseSimpleStoreRandomItemSystem: " + KeyOf(catalog) + " has the price " +
                          std::to_string(price) + ", nothing is bought");
            continue;
        }
        const int money = player->playerMoney()->value;
        // Having exactly the price is enough: 100 in money against a price of 100 goes through and
        // leaves 0.
        if (money < price) {
            Dbg::Log("Не удалось купить предмет из каталога ");
            continue;
        }
        GatherUnsold(game->GetGroup(GameMatcher::StoreSimpleItem()), items_);
        // Leaves before the payment below, so a player who owns the whole catalog is not charged.
        if (items_.empty()) continue;

        // Money is taken once an unsold item is known to exist: 250 at a price of 100 becomes 150.
        // The player entity has its own save request, separate from the item's.
        player->ReplacePlayerMoney(money - price);
        player->systemTriggerSaveData(true);

        // The draw is used directly as an index, so it relies on the upper bound being exclusive:
        // with three items it has to be 0, 1 or 2.
        GameEntity* item =
            items_[static_cast<std::size_t>(platform::random::Random::Range(0, static_cast<int>(items_.size())))];
        item->ReplaceStoreItemSold(true);
        item->systemTriggerSaveData(true);
        item->isStoreUnlockItem(true);
        // SelectStoreItemSystem accepts sold items whose selected state is present and false, so
        // the sold state has to be set by the time it handles this request.
        item->requestStoreTrySelectStoreItem(true);
        Dbg::Log("Предмет " + KeyOf(item) + " получен");
    }
    // The member is a scratch list kept for its capacity; clearing it avoids holding entity
    // pointers between runs.
    items_.clear();
}

PurchasePremiumStoreRandomItemSystem::PurchasePremiumStoreRandomItemSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::StoreTryPurchaseRandomStoreItem()),
      _contexts(contexts) {}

bool PurchasePremiumStoreRandomItemSystem::Filter(GameEntity* entity) { return entity->isStaticStorePremiumCatalog(); }

// The batch is not walked: the filter lets through just the premium catalog, and one run opens one
// part.
void PurchasePremiumStoreRandomItemSystem::Execute(std::vector<GameEntity*>& entities) {
    (void)entities;
    GatherUnsold(_contexts->game()->GetGroup(GameMatcher::StorePremiumItem()), items_);
    if (items_.empty()) return;
    GameEntity* item =
        items_[static_cast<std::size_t>(platform::random::Random::Range(0, static_cast<int>(items_.size())))];
    // The chosen pointer is already copied out, and clearing here covers both ways out below.
    items_.clear();
    if (!item->hasStorePremiumItemTotalParts()) {
        Dbg::LogError("PurchasePremiumStoreRandomItemSystem: " + KeyOf(item) +
                      " has no number of parts, nothing opens");
        return;
    }
    // A missing count reads as 0. The 64-bit type keeps `open + 1` from overflowing if the saved
    // count is already the largest int.
    const std::int64_t open = item->hasStorePremiumItemOpenParts() ? item->storePremiumItemOpenParts()->value : 0;
    const std::int64_t total = item->storePremiumItemTotalParts()->value;
    // At or past the last part (saved parts may exceed a total lowered in the config).
    if (open + 1 >= total) {
        // With a total of 3 the count goes from 0 to 1 to 2, and the third purchase lands here.
        // The count is left at 2, as the sold state now takes the item out of later draws.
        item->ReplaceStoreItemSold(true);
        item->isStoreUnlockItem(true);
        item->requestStoreTrySelectStoreItem(true);
    } else {
        // The cast cannot lose anything, because `open + 1` is below a total that comes from an
        // int.
        item->ReplaceStorePremiumItemOpenParts(static_cast<int>(open + 1));
    }
    item->systemTriggerSaveData(true);
}

// ---------------------------------------------------------------------------------------
// Roulette and selection

UnlockRandomStoreItemVisualSystem::UnlockRandomStoreItemVisualSystem(Contexts* contexts)
    : _contexts(contexts),
      _rouletteGroup(contexts->game()->GetGroup(GameMatcher::StoreItemRouleteVisual())),
      _count(10) {}

void UnlockRandomStoreItemVisualSystem::Execute() {}

// Both groups require the selected component, which is why Execute can read it from their members
// without a check.
SelectStoreItemSystem::SelectStoreItemSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::StoreTrySelectStoreItem()),
      _contexts(contexts),
      _simpleStoreItemsGroup(contexts->game()->GetGroup(
          GameMatcher::AllOf({&GameMatcher::StoreItemSelected(), &GameMatcher::StoreSimpleItem()}))),
      _premiumStoreItemsGroup(contexts->game()->GetGroup(
          GameMatcher::AllOf({&GameMatcher::StoreItemSelected(), &GameMatcher::StorePremiumItem()}))) {}

// An item that is already selected is dropped here, so repeating the request causes no changes and
// no saves.
bool SelectStoreItemSystem::Filter(GameEntity* entity) {
    return IsSold(entity) && entity->hasStoreItemSelected() && !entity->storeItemSelected()->value;
}

void SelectStoreItemSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* item : entities) {
        // Selection is kept per catalog: choosing a simple item leaves the selected premium item
        // alone. An item of neither kind is skipped.
        platform::ecs::Group<GameEntity>* group = item->hasStoreSimpleItem()    ? _simpleStoreItemsGroup
                                                  : item->hasStorePremiumItem() ? _premiumStoreItemsGroup
                                                                                : nullptr;
        if (!group) continue;
        // The members are copied out first, so replacing components in the loop does not disturb
        // the list being walked.
        group->GetEntities(buffer_);
        for (GameEntity* other : buffer_) {
            if (!other->storeItemSelected()->value) continue;
            other->ReplaceStoreItemSelected(false);
            other->systemTriggerSaveData(true);
        }
        // Comes after the loop that clears the others. If one batch holds two items of the same
        // catalog, the second pass clears the first item and the later request wins.
        item->ReplaceStoreItemSelected(true);
        item->systemTriggerSaveData(true);
    }
    buffer_.clear();
}

// ---------------------------------------------------------------------------------------

GameStoreGroupSystems::GameStoreGroupSystems(Contexts* contexts) {
    // Systems that raise a trigger are added ahead of those that answer it: fail before complete,
    // purchases before selection. Keep that order when adding to the list.
    Add<InitializeGameStoreSystem>(contexts);
    Add<LoadDataSimpleStoreItemFailSystem>(contexts);
    Add<LoadDataSimpleStoreItemCompleteSystem>(contexts);
    Add<LoadDataPremiumStoreItemFailSystem>(contexts);
    Add<LoadDataPremiumStoreItemCompleteSystem>(contexts);
    Add<LoadDataSimpleStoreCatalogFailSystem>(contexts);
    Add<PurchaseSimpleStoreRandomItemSystem>(contexts);
    Add<PurchasePremiumStoreRandomItemSystem>(contexts);
    Add<UnlockRandomStoreItemVisualSystem>(contexts);
    Add<SelectStoreItemSystem>(contexts);
}

}  // namespace Core::GameStore
