/*
 * Holds the list of loaded catalogs and answers lookups by exact runtime type. LoadCatalogs fills
 * the list, has each catalog build its map and settles the selection; config lookups then walk the
 * selected catalogs in load order. A generation counter, raised on load and reset, tells the
 * per-type caches in GetConfig when to look again.
 */
#include "core/configs/configs_catalogs_manager.h"

#include <stdexcept>

#include "core/debug/dbg.h"
#include "platform/assets/types.h"

namespace Core::Configs {
namespace {

std::vector<ConfigsCatalog*>& loaded() {
    static std::vector<ConfigsCatalog*> catalogs;
    return catalogs;
}
std::uint64_t gGeneration = 1;

}  // namespace

const std::vector<ConfigsCatalog*>& ConfigsCatalogsManager::LoadCatalogs() {
    auto& catalogs = loaded();
    // Raised before the list is emptied, so if anything below throws, cached configs from the
    // previous load are already out of date.
    ++gGeneration;
    catalogs.clear();
    if (platform::assets::Assets::resourceRoots().empty())
        throw std::runtime_error("No catalogs found at any Resource folder root");
    catalogs = platform::assets::Assets::LoadAll<ConfigsCatalog>("");

    std::vector<std::type_index> types;
    for (ConfigsCatalog* catalog : catalogs) {
        catalog->LoadConfigs();
        if (catalog->configCount() == 0) Dbg::LogWarning("Catalog " + catalog->name() + " does not have any configs!");
        const std::type_index type(typeid(*catalog));
        bool known = false;
        for (const auto& t : types) known = known || t == type;
        if (!known) types.push_back(type);
    }

    // Per catalog type: the last one authored as selected wins, else the first.
    for (const auto& type : types) {
        // With the flags false, true, false the candidate starts as the first catalog, moves to
        // the second and stays there. With all flags false it remains the first.
        ConfigsCatalog* candidate = nullptr;
        for (ConfigsCatalog* catalog : catalogs) {
            if (std::type_index(typeid(*catalog)) != type) continue;
            if (!candidate || catalog->selected) candidate = catalog;
        }
        if (candidate) candidate->selected = true;
    }
    // Raised again because a lookup made during the load could have been cached before the
    // selection was settled.
    ++gGeneration;
    return catalogs;
}

namespace {
Config* FindSelected(std::type_index type) {
    for (ConfigsCatalog* catalog : loaded()) {
        if (!catalog->selected) continue;
        if (Config* config = catalog->FindConfig(type)) return config;
    }
    return nullptr;
}
}  // namespace

Config* ConfigsCatalogsManager::FindConfig(std::type_index type) {
    if (Config* config = FindSelected(type)) return config;
    throw std::runtime_error("Requested config with type   " + TypeName(type) +
                             "   does not exists in any configs catalogs!");
}

// Ignores the selected flag, unlike the config lookup, so the result is simply the first match in
// load order.
ConfigsCatalog* ConfigsCatalogsManager::FindCatalog(std::type_index type) {
    for (ConfigsCatalog* catalog : loaded())
        if (std::type_index(typeid(*catalog)) == type) return catalog;
    return nullptr;
}

void ConfigsCatalogsManager::Reset() {
    loaded().clear();
    // Without this, GetConfig would go on returning configs from the forgotten catalogs instead of
    // throwing.
    ++gGeneration;
}

std::uint64_t ConfigsCatalogsManager::generation() { return gGeneration; }

const std::vector<ConfigsCatalog*>& ConfigsCatalogsManager::catalogs() { return loaded(); }

std::string ConfigsCatalogsManager::TypeName(std::type_index type) {
    if (const auto* info = platform::assets::TypeRegistry::Find(type)) return info->name;
    return type.name();
}

}  // namespace Core::Configs
