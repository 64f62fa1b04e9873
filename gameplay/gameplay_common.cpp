/*
 * Looks up character colours in the selected catalog's colour config and registers the shared
 * side, palette entry and palette asset types. UnitColor asks GameplayColorConfig afresh on each
 * call and shares one remembered config pointer with NoteColorShortageReported, which keeps a
 * short colour list from filling the log.
 */
#include "gameplay/gameplay_common.h"

#include "core/configs/configs_catalogs_manager.h"
#include "core/configs/game_configs.h"
#include "core/debug/dbg.h"
#include "platform/assets/types.h"

// The same asset the entry object caches at start-up: the first selected catalog's.
const ColorConfig* GameplayColorConfig() {
    if (Core::Configs::ConfigsCatalogsManager::catalogs().empty()) return nullptr;
    return Core::Configs::ConfigsCatalogsManager::GetConfig<ColorConfig>();
}

namespace {
// The config whose missing colours were reported already (one line per config).
const ColorConfig* gColorShortageReported = nullptr;
}  // namespace

void NoteColorShortageReported() { gColorShortageReported = GameplayColorConfig(); }

glm::vec4 UnitColor(int index) {
    const ColorConfig* config = GameplayColorConfig();
    if (config && index >= 0 && index < static_cast<int>(config->_newlistColor.size()))
        return config->_newlistColor[static_cast<std::size_t>(index)];
    // A negative index or one past the end lands here: with 4 colours, index 4 gives white. The
    // message repeats only when the config differs from the remembered one, but without a config
    // it is logged on every call.
    if (config != gColorShortageReported || !config) {
        gColorShortageReported = config;
        Dbg::LogError("ColorConfig: _newlistColor has no entry " + std::to_string(index) + "; white is used");
    }
    return glm::vec4(1.0f);
}

void RegisterGameplayCommonTypes() {
    using platform::assets::TypeRegistry;
    TypeRegistry::Enum<Owner>("Owner", {{"None", Owner::None}, {"Player", Owner::Player}, {"Enemy", Owner::Enemy}});
    TypeRegistry::Record<VColor>("VColor")
        .Field("name", &VColor::name)
        .Field("_1", &VColor::_1)
        .Field("_2", &VColor::_2)
        .Field("_3", &VColor::_3);
    TypeRegistry::Asset<ColorChanger>("ColorChanger").Field("_allColor", &ColorChanger::_allColor);
}
