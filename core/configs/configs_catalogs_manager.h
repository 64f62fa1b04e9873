#pragma once
// Loads every config catalog once at start-up and answers typed config lookups.

#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

#include "core/configs/config.h"

namespace Core::Configs {

class ConfigsCatalogsManager {
public:
    // Loads every catalog from the root of the resource folders, in the order the asset
    // database lists them, builds their config maps, and marks one catalog of each type
    // selected: the last one authored as selected, else the first. Throws
    // "No catalogs found at any Resource folder root" when there is no resource folder at
    // all; an empty list is accepted. A catalog without configs is logged as a warning.
    static const std::vector<ConfigsCatalog*>& LoadCatalogs();

    // The config of type T from the first selected catalog, in load order, that holds one.
    // Throws std::runtime_error "Requested config with type   T   does not exists in any
    // configs catalogs!" when none does.
    // Kept per type until the catalogs are loaded again or reset (game code asks per frame).
    template <class T>
    static T* GetConfig() {
        static std::uint64_t cachedAt = 0;  // never: generations start at 1
        static T* cached = nullptr;
        if (cachedAt != generation()) {  // a throw leaves it stale, so the next call looks again
            cached = static_cast<T*>(FindConfig(typeid(T)));
            cachedAt = generation();
        }
        return cached;
    }

    // The first loaded catalog whose runtime type is exactly T, or nullptr.
    template <class T>
    static T* GetCatalog() {
        return static_cast<T*>(FindCatalog(typeid(T)));
    }

    // Forgets the loaded catalogs.
    static void Reset();

    static const std::vector<ConfigsCatalog*>& catalogs();
    // Changes whenever the loaded catalogs (or their selection) may have changed.
    static std::uint64_t generation();

    // Names the type in the message only when it is needed (lookups are per frame).
    static Config* FindConfig(std::type_index type);
    static ConfigsCatalog* FindCatalog(std::type_index type);
    // The registered name of a type ("ColorConfig"), or its compiler name when unregistered.
    static std::string TypeName(std::type_index type);
};

}  // namespace Core::Configs
