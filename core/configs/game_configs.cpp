/*
 * Declares which configs each catalog can hold and registers the catalogs and core configs with
 * the asset type registry. The constructors declare fields by name and required type name;
 * RegisterCatalogType turns each declaration into a registered field, whose reading and writing
 * end in the two helpers here. The base types are registered ahead of the types that name them as
 * a base.
 */
#include "core/configs/game_configs.h"

#include "platform/assets/types.h"

namespace {
using platform::assets::Json;
using platform::assets::ReadContext;
using platform::assets::TypeRegistry;
}  // namespace

// The position of each declaration matters: the registered readers and writers reach a field by
// its index. The type is given as text, so the config classes need not be visible here; the check
// waits until an asset is read.
GameConfigsCatalog::GameConfigsCatalog() {
    DeclareConfigField("advertisementRewardConfig", "AdvertisementRewardConfig");
    DeclareConfigField("audioConfig", "AudioConfig");
    DeclareConfigField("gameConfig", "GameConfig");
    DeclareConfigField("gameLevelsConfig", "GameLevelsConfig");
    DeclareConfigField("resourceConfig", "ResourceConfig");
    DeclareConfigField("storeCatalogConfig", "StoreCatalogConfig");
    DeclareConfigField("colorConfig", "ColorConfig");
}

Adapters::AdaptersConfigsCatalog::AdaptersConfigsCatalog() {
    DeclareConfigField("advertisementConfig", "AdvertisementConfig");
    DeclareConfigField("analyticsConfig", "AnalyticsConfig");
}

namespace Core::Configs {
namespace detail {

// Null empties the field. A config that does not resolve, or has the wrong type, leaves the
// field's earlier value in place.
void ReadConfigField(ConfigsCatalog::ConfigField& field, const Json& value, ReadContext& context) {
    if (value.is_null()) {
        field.value = nullptr;
        return;
    }
    Config* config = nullptr;
    platform::assets::FieldTraits<Config*>::Read(value, config, context);
    if (!config) return;
    const auto* info = TypeRegistry::Find(typeid(*config));
    // The registry is asked by name because the field knows its type only as text. An unregistered
    // config is refused too, as its ancestry cannot be checked.
    if (!info || !TypeRegistry::DerivesFrom(*info, field.typeName)) {
        context.Error("expected a " + field.typeName + ", got " +
                      (info ? info->name : std::string("an unregistered config")) + " (" + config->path() + ")");
        return;
    }
    field.value = config;
}

// Writes the same form that ReadConfigField accepts: a path, or null for an empty field.
Json WriteConfigField(const ConfigsCatalog::ConfigField& field) {
    return field.value ? Json(field.value->path()) : Json(nullptr);
}

void RegisterCatalogBase() {
    // Both this file's registration and every RegisterCatalogType call come through here, so each
    // base is registered only if the registry does not know it yet.
    if (!TypeRegistry::Find(typeid(Config))) TypeRegistry::Asset<Config>("Config");
    if (!TypeRegistry::Find(typeid(ConfigsCatalog)))
        TypeRegistry::Asset<ConfigsCatalog>("ConfigsCatalog").Field("selected", &ConfigsCatalog::selected);
}

}  // namespace detail

void RegisterConfigTypes() {
    detail::RegisterCatalogBase();
    RegisterCatalogType<GameConfigsCatalog>("GameConfigsCatalog");
    RegisterCatalogType<Adapters::AdaptersConfigsCatalog>("Adapters.AdaptersConfigsCatalog");
    TypeRegistry::Asset<GameConfig>("GameConfig").Base<Config>().Field("PlayerDataKey", &GameConfig::PlayerDataKey);
    TypeRegistry::Asset<ColorConfig>("ColorConfig")
        .Base<Config>()
        .Field("_newlistColor", &ColorConfig::_newlistColor)
        .Field("Res_Colllect_Radius", &ColorConfig::Res_Colllect_Radius);
}

}  // namespace Core::Configs
