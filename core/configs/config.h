#pragma once
// Config assets and the catalogs that group them.
//
// A config is a read-only data asset (a JSON file {"type": ..., "fields": ...}). Catalogs
// are config-like assets at the root of the resource folders whose fields name config
// assets by path. A catalog declares its config fields once, in declaration order; its
// config map is keyed by the runtime type of each asset placed in them.

#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/assets.h"

namespace Core::Configs {

class Config : public platform::assets::Asset {
public:
    ~Config() override = default;
};

class ConfigsCatalog : public platform::assets::Asset {
public:
    // One config field of a catalog: its name in the file, the registered type name the
    // asset placed in it must be (or derive from), and the asset, if any.
    struct ConfigField {
        std::string name;
        std::string typeName;
        Config* value = nullptr;
    };

    ~ConfigsCatalog() override = default;

    bool selected = false;

    // Builds the map from runtime type to config. Empty fields are skipped; two fields
    // holding configs of the same runtime type throw std::runtime_error.
    void LoadConfigs();

    // The config whose runtime type is exactly T, or nullptr.
    template <class T>
    T* GetConfig() const {
        return static_cast<T*>(FindConfig(typeid(T)));
    }
    Config* FindConfig(std::type_index type) const;
    std::size_t configCount() const { return _configs.size(); }

    const std::vector<ConfigField>& configFields() const { return fields_; }
    std::vector<ConfigField>& configFields() { return fields_; }

protected:
    // Called by subclass constructors, in declaration order.
    void DeclareConfigField(std::string name, std::string typeName);

private:
    std::vector<ConfigField> fields_;
    std::unordered_map<std::type_index, Config*> _configs;
};

}  // namespace Core::Configs
