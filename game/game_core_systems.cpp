#include "game/game_core_systems.h"

#include "adapters/advertisement/advertisements_group_systems.h"
#include "adapters/analytics/analytic_group_systems.h"
#include "audio/audio_systems.h"
#include "core/application_start/initialize_game_system.h"
#include "core/application_states/game_state_transition_systems.h"
#include "core/data_storage/data_storage_systems.h"
#include "core/game_levels/game_levels_systems.h"
#include "core/player_data/player_data_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_event_systems.h"
#include "input/editor_input_system.h"
#include "input/input_group_systems.h"
#include "ui/initialize_ui_element_system.h"

namespace Core {

GameCoreSystems::GameCoreSystems(Contexts* contexts) {
    // 1. AdvertisementsGroupSystems: the ad service adapter and the three ad slots.
    Add<Advertisement::AdvertisementsGroupSystems>(contexts);
    // 2. AnalyticGroupSystems: level analytics and the publisher adapter.
    Add<Analytics::AnalyticGroupSystems>(contexts);
    // 3. EditorInputSystem: debug keys.
    Add<DeveloperMode::EditorInputSystem>(contexts);
    // 4. GameLoopSystems: asks for the first level once the player data has loaded.
    Add<GameLoopSystems>(contexts);
    // 5. DataStorageGroupSystems: loads and saves the savable components.
    Add<DataStorage::DataStorageGroupSystems>(contexts);
    // 6. InputGroupSystems: the touch entity and button listeners.
    Add<Input::InputGroupSystems>(contexts);
    // 7. AudioGroupSystems: audio channels, music and sounds.
    Add<AudioService::AudioGroupSystems>(contexts);
    // 8. GameCoreStartGroupSystems: the AppState and CurrentGame entities, the screen
    //    binding and the player data.
    Add<ApplicationStart::GameCoreStartGroupSystems>(contexts);
    // 9. GameStateTransitionGroupSystems: reacts to the transition flags, tells the screens
    //    and removes the flags at the end of the frame.
    Add<ApplicationStates::GameStateTransitionGroupSystems>(contexts);
    // 10. GameLevelsGroupSystems: the CurrentGameLevel entity, level unload and load.
    Add<GameLevels::GameLevelsGroupSystems>(contexts);
    // 11. GameEventSystems: the Game context's change events.
    Add<GameEventSystems>(contexts);
    // 12. GameCleanupSystems: the Game context's end-of-frame cleanup.
    Add<GameCleanupSystems>(contexts);
}

std::unique_ptr<platform::ecs::Systems> BuildGameCoreSystems(Contexts* contexts) {
    return std::make_unique<GameCoreSystems>(contexts);
}

}  // namespace Core

namespace Core::ApplicationStart {

GameCoreStartGroupSystems::GameCoreStartGroupSystems(Contexts* contexts) {
    Add<InitializeGameSystem>(contexts);
    // InitializeUiElementSystem: binds the scene's screens.
    Add<InitializeUiElementSystem>(contexts);
    Add<PlayerData::PlayerDataGroupSystems>(contexts);
}

}  // namespace Core::ApplicationStart
