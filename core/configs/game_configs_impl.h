/*
 * Turns the fields a catalog declares in its constructor into registered asset fields. A temporary
 * catalog supplies the names, and the registered callbacks pass the matching field of the real
 * object to the shared read and write helpers.
 */
#pragma once
// Template body of RegisterCatalogType (included by game_configs.h).

#include "platform/assets/types.h"

namespace Core::Configs {

namespace detail {
void ReadConfigField(ConfigsCatalog::ConfigField& field, const platform::assets::Json& value,
                     platform::assets::ReadContext& context);
platform::assets::Json WriteConfigField(const ConfigsCatalog::ConfigField& field);
void RegisterCatalogBase();
}  // namespace detail

template <class T>
void RegisterCatalogType(const std::string& name) {
    static_assert(std::is_base_of_v<ConfigsCatalog, T>);
    detail::RegisterCatalogBase();
    auto builder = platform::assets::TypeRegistry::Asset<T>(name).template Base<ConfigsCatalog>();
    const T prototype;
    const auto& fields = prototype.configFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The callbacks capture the index, not the field, because the prototype is gone when this
        // function returns. Every T must therefore declare the same fields in the same order each
        // time it is constructed.
        builder.Field(
            fields[i].name,
            [i](T& self, const platform::assets::Json& value, platform::assets::ReadContext& context) {
                detail::ReadConfigField(self.configFields()[i], value, context);
            },
            [i](const T& self, platform::assets::WriteContext&) {
                return detail::WriteConfigField(self.configFields()[i]);
            });
    }
}

}  // namespace Core::Configs
