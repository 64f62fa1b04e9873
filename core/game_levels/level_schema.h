#pragma once
// The root component of every level template, and the level list that names them.

#include <string>
#include <vector>

#include "core/configs/config.h"
#include "core/extension/mono_beh_adv.h"
#include "platform/scene/template.h"

namespace Core::GameLevels {

class LevelSchema : public Core::Extension::MonoBehAdvGameLevelCleanup {
public:
    // The name of its scene object; writing renames the object.
    const std::string& GameObjectName() const;
    void GameObjectName(const std::string& value);
};

// One entry of the level list.
class GameLevel {
public:
    platform::scene::PrefabRef<Core::GameLevels::LevelSchema> levelSchema;
    bool reusable = false;

    // The template's root component; throws std::runtime_error
    // "GameLevel does not contain reference to LevelSchema!" when the entry has none.
    Core::GameLevels::LevelSchema* LevelSchema() const;
    bool Reusable() const { return reusable; }
};

}  // namespace Core::GameLevels

class GameLevelsConfig : public Core::Configs::Config {
public:
    std::vector<Core::GameLevels::GameLevel> gameLevels;
    const std::vector<Core::GameLevels::GameLevel>& GameLevels() const { return gameLevels; }
};

namespace Core::GameLevels {
// Registers LevelSchema (component), GameLevel (record) and GameLevelsConfig (config).
void RegisterGameLevelTypes();
}  // namespace Core::GameLevels
