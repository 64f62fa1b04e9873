#pragma once
// Registers every type of the application core that authored files can name: the config
// assets and catalogs, GameLevel and GameLevelsConfig, and the scene components GameCore,
// UIHelper and LevelSchema. Call once before the first file is loaded.

namespace Core {
void RegisterCoreTypes();
}
