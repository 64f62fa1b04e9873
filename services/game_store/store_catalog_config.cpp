/*
 * Describes the store's records and assets to the asset type registry, so that JSON fields can be
 * read into them and written back. Most fields are bound by member pointer, while the two ints
 * with a lower bound use a checking reader paired with a plain writer. Item records are registered
 * ahead of the catalogs that hold them, and those ahead of the config asset.
 */
#include "services/game_store/store_catalog_config.h"

#include <string>

#include "core/configs/game_configs.h"
#include "platform/assets/types.h"
#include "platform/scene/registry.h"

namespace Core::GameStore {
namespace {

using platform::assets::FieldTraits;
using platform::assets::Json;
using platform::assets::ReadContext;
using platform::assets::TypeRegistry;
using platform::assets::WriteContext;

// An int field with a lower bound; a value below it is reported and not taken.
template <class T>
std::function<void(T&, const Json&, ReadContext&)> AtLeast(int T::*member, int minimum) {
    return [member, minimum](T& self, const Json& value, ReadContext& context) {
        // Reads into a local copy, so a rejected value leaves the member as it was.
        int v = self.*member;
        // Growth of the problem list is how a failed read is noticed here.
        const std::size_t problems = context.problems().size();
        FieldTraits<int>::Read(value, v, context);
        if (context.problems().size() != problems) return;  // not an int: already reported
        if (v < minimum) {
            // With a minimum of 1, a totalParts of 0 is reported and the member keeps its earlier
            // value.
            context.Error("must be at least " + std::to_string(minimum) + ", got " + std::to_string(v));
            return;
        }
        self.*member = v;
    };
}

// Supplies the write side that a field with a custom reader needs; it applies no bound.
template <class T>
std::function<Json(const T&, WriteContext&)> IntWriter(int T::*member) {
    return [member](const T& self, WriteContext&) { return Json(self.*member); };
}

}  // namespace

void RegisterGameStoreConfigTypes() {
    // Comes first because both assets below name Config as their base.
    Core::Configs::RegisterConfigTypes();
    TypeRegistry::Record<SimpleStoreItem>("Core.GameStore.SimpleStoreItem")
        .Field("Idkey", &SimpleStoreItem::Idkey)
        .Field("isSold", &SimpleStoreItem::isSold)
        .Field("IconImage", &SimpleStoreItem::IconImage)
        .Field("prefab", &SimpleStoreItem::prefab);
    TypeRegistry::Record<PremiumStoreItem>("Core.GameStore.PremiumStoreItem")
        .Field("Idkey", &PremiumStoreItem::Idkey)
        .Field("isSold", &PremiumStoreItem::isSold)
        .Field("price", &PremiumStoreItem::price)
        .Field("totalParts", AtLeast(&PremiumStoreItem::totalParts, 1), IntWriter(&PremiumStoreItem::totalParts))
        .Field("IconImage", &PremiumStoreItem::IconImage)
        .Field("prefab", &PremiumStoreItem::prefab);
    // A price of 0 is accepted, whereas totalParts must be at least 1.
    TypeRegistry::Record<StoreCatalog>("Core.GameStore.StoreCatalog")
        .Field("catalogPrice", AtLeast(&StoreCatalog::catalogPrice, 0), IntWriter(&StoreCatalog::catalogPrice))
        .Field("items", &StoreCatalog::items);
    TypeRegistry::Record<PremiumCatalog>("Core.GameStore.PremiumCatalog").Field("items", &PremiumCatalog::items);
    TypeRegistry::Asset<StoreCatalogConfig>("StoreCatalogConfig")
        .Base<Core::Configs::Config>()
        .Field("SimpleStoreCatalog", &StoreCatalogConfig::SimpleStoreCatalog)
        .Field("PremiumStoreCatalog", &StoreCatalogConfig::PremiumStoreCatalog);
    TypeRegistry::Asset<ResourceConfig>("ResourceConfig")
        .Base<Core::Configs::Config>()
        .Field("UiSimpleStoreItemPrefab", &ResourceConfig::UiSimpleStoreItemPrefab)
        .Field("UiPremiumStoreItemPrefab", &ResourceConfig::UiPremiumStoreItemPrefab);
}

}  // namespace Core::GameStore
