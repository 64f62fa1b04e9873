#include "core/application_start/core_registration.h"

#include "adapters/advertisement/advertisement_config.h"
#include "adapters/analytics/analytics_config.h"
#include "core/application_start/game_core.h"
#include "core/common/ui_helper.h"
#include "core/configs/game_configs.h"
#include "core/game_levels/level_schema.h"
#include "gameplay/gameplay_registration.h"
#include "platform/scene/registry.h"
#include "services/game_store/store_catalog_config.h"
#include "ui/ui_registration.h"
#include "audio/audio_config.h"

namespace Core {

void RegisterCoreTypes() {
    Configs::RegisterConfigTypes();
    GameLevels::RegisterGameLevelTypes();
    Common::RegisterUiHelper();
    platform::scene::ComponentRegistry::Register<GameCore>("GameCore");
    Audio::RegisterAudioConfig();
    Ui::RegisterUiComponents();
    Adapters::RegisterAnalyticsConfigTypes();
    Adapters::GoogleAdMob::RegisterAdvertisementConfigTypes();
    GameStore::RegisterGameStoreConfigTypes();
    RegisterGameplayTypes();
}

}  // namespace Core
