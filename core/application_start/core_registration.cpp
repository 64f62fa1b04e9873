#include "core/application_start/core_registration.h"

#include <memory>
#include <typeinfo>
#include <utility>

#include "core/common/ui_helper.h"
#include "core/configs/game_configs.h"
#include "core/game_levels/level_schema.h"
#include "platform/scene/registry.h"

namespace Core {

void RegisterCoreTypes() {
    Configs::RegisterConfigTypes();
    GameLevels::RegisterGameLevelTypes();
    Common::RegisterUiHelper();
}

void RegisterGameCore(GameCore::RootSystemsFactory buildRootSystems) {
    // Not Register<GameCore>: the component is made with its root builder, so it has no
    // default constructor.
    platform::scene::ComponentRegistry::Add(
        "GameCore", typeid(GameCore),
        [buildRootSystems = std::move(buildRootSystems)] { return std::make_unique<GameCore>(buildRootSystems); });
}

}  // namespace Core
