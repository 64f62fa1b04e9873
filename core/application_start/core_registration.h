#pragma once
// Registers every type of the application core that authored files can name: the config
// assets and catalogs, GameLevel and GameLevelsConfig, and the scene components UIHelper,
// LevelSchema and GameCore. Call once before the first file is loaded.

#include "core/application_start/game_core.h"

namespace Core {

void RegisterCoreTypes();

// The entry object "GameCore": every one a scene file makes builds its root group with
// `buildRootSystems`.
void RegisterGameCore(GameCore::RootSystemsFactory buildRootSystems);

}  // namespace Core
