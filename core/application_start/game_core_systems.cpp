#include "core/application_start/game_core_systems.h"

#include "audio/audio_systems.h"
#include "core/application_states/game_state_transition_systems.h"
#include "core/data_storage/data_storage_systems.h"
#include "core/game_levels/game_levels_systems.h"
#include "core/player_data/player_data_systems.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_event_systems.h"
#include "input/editor_input_system.h"
#include "input/input_group_systems.h"
#include "services/advertisement/advertisement_systems.h"
#include "services/analytics/analytic_group_systems.h"
#include "ui/initialize_ui_element_system.h"

namespace Core {

GameCoreSystems::GameCoreSystems(Contexts* contexts) {
    // 1. AdvertisementsGroupSystems: the ad service adapter and the three ad slots.
    Add<Advertisement::AdvertisementsGroupSystems>(contexts);
    // 2. AnalyticGroupSystems: level analytics and the publisher adapter.
    Add<Analytics::AnalyticGroupSystems>(contexts);
    // 3. EditorInputSystem: debug keys.
    Add<DeveloperMode::EditorInputSystem>(contexts);
    // 4.
    Add<GameLoopSystems>(contexts);
    // 5.
    Add<DataStorage::DataStorageGroupSystems>(contexts);
    // 6. InputGroupSystems: the touch entity and button listeners.
    Add<Input::InputGroupSystems>(contexts);
    // 7. AudioGroupSystems: audio channels, music and sounds.
    Add<AudioService::AudioGroupSystems>(contexts);
    // 8.
    Add<ApplicationStart::GameCoreStartGroupSystems>(contexts);
    // 9.
    Add<ApplicationStates::GameStateTransitionGroupSystems>(contexts);
    // 10.
    Add<GameLevels::GameLevelsGroupSystems>(contexts);
    // 11.
    Add<GameEventSystems>(contexts);
    // 12.
    Add<GameCleanupSystems>(contexts);
}

}  // namespace Core

namespace Core::ApplicationStart {

InitializeGameSystem::InitializeGameSystem(Contexts* contexts) {
    contexts->state()->isStaticAppState(true);
    contexts->game()->isStaticCurrentGame(true);
}

GameCoreStartGroupSystems::GameCoreStartGroupSystems(Contexts* contexts) {
    Add<InitializeGameSystem>(contexts);
    // InitializeUiElementSystem: binds the scene's screens.
    Add<InitializeUiElementSystem>(contexts);
    Add<PlayerData::PlayerDataGroupSystems>(contexts);
}

}  // namespace Core::ApplicationStart
