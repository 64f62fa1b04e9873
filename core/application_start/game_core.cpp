#include "core/application_start/game_core.h"

#include "core/configs/configs_catalogs_manager.h"
#include "core/configs/game_configs.h"
#include "entity/contexts.h"

namespace Core {

GameCore::GameCore(RootSystemsFactory buildRootSystems) : buildRootSystems_(std::move(buildRootSystems)) {}
GameCore::~GameCore() = default;

void GameCore::Awake() {
    // A failed step leaves no tree behind: the exception goes to the log and every pass
    // does nothing afterwards.
    _gameCoreSystems.reset();
    Configs::ConfigsCatalogsManager::LoadCatalogs();
    _colorConfig = Configs::ConfigsCatalogsManager::GetConfig<ColorConfig>();
    _contexts = Contexts::sharedInstance();
    _gameCoreSystems = buildRootSystems_(_contexts);
}

void GameCore::Start() {
    if (_gameCoreSystems) _gameCoreSystems->Initialize();
}

void GameCore::Update() {
    if (!_gameCoreSystems) return;
    // One step: when the execute pass throws, this frame's cleanup does not run.
    _gameCoreSystems->Execute();
    _gameCoreSystems->Cleanup();
}

void GameCore::OnDestroy() {
    if (!_gameCoreSystems) return;
    _gameCoreSystems->TearDown();
    _gameCoreSystems.reset();
}

void GameCore::OnApplicationFocus(bool hasFocus) { AppFocus.Invoke(hasFocus); }

void GameCore::OnApplicationPause(bool pauseStatus) { AppPause.Invoke(pauseStatus); }

}  // namespace Core
