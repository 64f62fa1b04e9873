/*
 * Keeps a catalog's declared fields in a list and indexes the filled ones by config type.
 * Declaring comes first, then the values are put in, then LoadConfigs runs; lookups read only the
 * map, so a value changed later stays unseen until the next LoadConfigs.
 */
#include "core/configs/config.h"

#include <stdexcept>

#include "core/configs/configs_catalogs_manager.h"

namespace Core::Configs {

void ConfigsCatalog::DeclareConfigField(std::string name, std::string typeName) {
    fields_.push_back(ConfigField{std::move(name), std::move(typeName), nullptr});
}

void ConfigsCatalog::LoadConfigs() {
    _configs.clear();
    for (const ConfigField& field : fields_) {
        if (!field.value) continue;
        // Dereferencing gives the runtime type, so a config is found under its most derived class
        // and not under a base.
        const std::type_index type(typeid(*field.value));
        auto [it, inserted] = _configs.emplace(type, field.value);
        if (!inserted) {
            throw std::runtime_error("Catalog " + name() + ": the field " + field.name +
                                     " holds a second config of type " + ConfigsCatalogsManager::TypeName(type) + " (" +
                                     field.value->path() + ", already " + it->second->path() + ")");
        }
    }
}

Config* ConfigsCatalog::FindConfig(std::type_index type) const {
    auto it = _configs.find(type);
    return it == _configs.end() ? nullptr : it->second;
}

}  // namespace Core::Configs
