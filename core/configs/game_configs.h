#pragma once
// The game's catalogs and the configs of the application core.
//
// Catalog fields hold config assets by path. Each field only accepts an asset of the
// registered type named below (or one registered as deriving from it), so the helpers that
// own AudioConfig, StoreCatalogConfig and the adapters' configs register them under those
// names and add the paths to the catalog files; no code here changes.

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/configs/config.h"

// The game's catalog. Fields, in declaration order: advertisementRewardConfig
// (AdvertisementRewardConfig), audioConfig (AudioConfig), gameConfig (GameConfig),
// gameLevelsConfig (GameLevelsConfig), resourceConfig (ResourceConfig), storeCatalogConfig
// (StoreCatalogConfig), colorConfig (ColorConfig).
class GameConfigsCatalog : public Core::Configs::ConfigsCatalog {
public:
    GameConfigsCatalog();
};

namespace Adapters {

// The service adapters' catalog: advertisementConfig (AdvertisementConfig), analyticsConfig
// (AnalyticsConfig).
class AdaptersConfigsCatalog : public Core::Configs::ConfigsCatalog {
public:
    AdaptersConfigsCatalog();
};

}  // namespace Adapters

class GameConfig : public Core::Configs::Config {
public:
    // Authored for reference only: the player data is always stored under "playerData".
    std::string PlayerDataKey;
};

// Colours of the gameplay world, cached by the entry object at start-up.
class ColorConfig : public Core::Configs::Config {
public:
    // Entry k colours the character with registration index k; entry 8 colours dropped
    // pieces. RGBA, each channel 0..1.
    std::vector<glm::vec4> _newlistColor;
    // Exponent of the pick-up distance test.
    float Res_Colllect_Radius = 1.0f;
};

namespace Core::Configs {

// Registers Config, ConfigsCatalog, both catalogs, GameConfig and ColorConfig with the
// asset type registry. Safe to call more than once.
void RegisterConfigTypes();

// Registers a catalog type: its "selected" flag and one field per declared config field.
// For catalogs defined elsewhere; T is default constructible and declares its fields in
// its constructor.
template <class T>
void RegisterCatalogType(const std::string& name);

}  // namespace Core::Configs

#include "core/configs/game_configs_impl.h"
