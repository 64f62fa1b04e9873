#pragma once
// The item store's authored data: the simple and the premium catalog, and the templates of
// the store's item views.

#include <string>
#include <vector>

#include "core/configs/config.h"

namespace platform::scene {
class Template;
}

namespace Core::GameStore {

// An item of the simple catalog. The store reads only isSold; the rest is for the views.
class SimpleStoreItem {
public:
    std::string Idkey;
    // Owned from the first start on.
    bool isSold = false;
    // Sprite asset name of the item's icon.
    std::string IconImage;
    const platform::scene::Template* prefab = nullptr;
};

// An item of the premium catalog, opened part by part. The store reads isSold and
// totalParts; price and the rest are for the views.
class PremiumStoreItem {
public:
    std::string Idkey;
    bool isSold = false;
    int price = 0;
    // Purchases it takes to own the item (at least 1); given to the item entity at start-up.
    // 0 when the config does not say: the item then has no parts to open.
    int totalParts = 0;
    std::string IconImage;
    const platform::scene::Template* prefab = nullptr;
};

class StoreCatalog {
public:
    // The price of one random unlock, in game money (not negative).
    int catalogPrice = 0;
    std::vector<SimpleStoreItem> items;
};

class PremiumCatalog {
public:
    std::vector<PremiumStoreItem> items;
};

// Saved item state is keyed by the position in these arrays, not by Idkey: reordering
// them moves saved state to other items.
class StoreCatalogConfig : public Core::Configs::Config {
public:
    StoreCatalog SimpleStoreCatalog;
    PremiumCatalog PremiumStoreCatalog;
};

// Templates of the store item views.
class ResourceConfig : public Core::Configs::Config {
public:
    const platform::scene::Template* UiSimpleStoreItemPrefab = nullptr;
    const platform::scene::Template* UiPremiumStoreItemPrefab = nullptr;
};

// Registers the store's config types and records with the asset type registry
// ("StoreCatalogConfig", "ResourceConfig"). Safe to call more than once.
void RegisterGameStoreConfigTypes();

}  // namespace Core::GameStore
