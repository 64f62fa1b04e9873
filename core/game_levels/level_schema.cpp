/*
 * Gives a level root access to its object's name, hands out the templates of level entries and
 * registers the level types under string names.
 */
#include "core/game_levels/level_schema.h"

#include <stdexcept>

#include "platform/assets/types.h"
#include "platform/scene/registry.h"

namespace Core::GameLevels {

const std::string& LevelSchema::GameObjectName() const { return gameObject()->name(); }

void LevelSchema::GameObjectName(const std::string& value) { gameObject()->name(value); }

LevelSchema* GameLevel::LevelSchema() const {
    // This is the shared template itself, so callers instantiate it rather than bind it to an
    // entity.
    Core::GameLevels::LevelSchema* schema = levelSchema.prototype();
    if (!schema) throw std::runtime_error("GameLevel does not contain reference to LevelSchema!");
    return schema;
}

void RegisterGameLevelTypes() {
    using platform::assets::TypeRegistry;
    platform::scene::ComponentRegistry::Register<Core::GameLevels::LevelSchema>("LevelSchema");
    TypeRegistry::Record<GameLevel>("GameLevel")
        .Field("levelSchema", &GameLevel::levelSchema)
        .Field("reusable", &GameLevel::reusable);
    // Registered here just when nothing has done so yet, and ahead of GameLevelsConfig, which
    // names it as its base.
    if (!TypeRegistry::Find(typeid(Core::Configs::Config))) TypeRegistry::Asset<Core::Configs::Config>("Config");
    TypeRegistry::Asset<GameLevelsConfig>("GameLevelsConfig")
        .Base<Core::Configs::Config>()
        .Field("gameLevels", &GameLevelsConfig::gameLevels);
}

}  // namespace Core::GameLevels
