/*
 * Registers types module by module by calling each module's own registration function; it keeps no
 * state of its own. The engine's components go in first, then the core types and the entry object,
 * then the configs, screens and gameplay types. Adding a module means adding its call here.
 */
#include "game/game_registration.h"

#include "adapters/advertisement/advertisement_config.h"
#include "adapters/analytics/analytics_config.h"
#include "audio/audio_config.h"
#include "core/application_start/core_registration.h"
#include "developer_console/console_registration.h"
#include "game/game_core_systems.h"
#include "gameplay/gameplay_registration.h"
#include "platform/bezier/bezier.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "services/game_store/store_catalog_config.h"
#include "ui/ui_registration.h"

namespace Core {

void RegisterGameTypes() {
    // Engine components first, so scene files and templates can name them.
    platform::physics::RegisterPhysicsComponents();
    platform::bezier::RegisterBezierComponents();
    platform::navigation::RegisterNavigationComponents();
    platform::render::RegisterRenderComponents();
    RegisterCoreTypes();
    // Only the builder's address is handed over here; the group itself is built when a GameCore is
    // created.
    RegisterGameCore(&BuildGameCoreSystems);
    Audio::RegisterAudioConfig();
    Ui::RegisterUiComponents();
    Adapters::RegisterAnalyticsConfigTypes();
    Adapters::GoogleAdMob::RegisterAdvertisementConfigTypes();
    GameStore::RegisterGameStoreConfigTypes();
    RegisterGameplayTypes();
    developer_console::RegisterConsoleComponent();
}

}  // namespace Core
