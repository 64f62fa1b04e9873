/*
 * Carries a level change across two passes through short-lived Level entities.
 * StartLoadGameLevelSystem answers a load request by destroying the old level and leaving a
 * completion entity; CompleteLoadGameLevelSystem answers the completion with a new level, chosen
 * by the load rule stored on the CurrentGameLevel entity. InitializeGameLevelsSystem must have run
 * Initialize before a completion is handled, as otherwise there is no rule to ask. A finished load
 * of the player data sets the chain going by creating a request.
 */
#include "core/game_levels/game_levels_systems.h"

#include <stdexcept>

#include "core/common/ui_helper.h"
#include "core/configs/configs_catalogs_manager.h"
#include "core/debug/dbg.h"
#include "core/game_levels/game_levels_load_rule.h"
#include "core/game_levels/level_schema.h"
#include "entity/game/game_matcher.h"
#include "entity/level/level_matcher.h"

namespace Core::GameLevels {

InitializeGameLevelsSystem::InitializeGameLevelsSystem(Contexts* contexts) : contexts_(contexts) {
    // Made in the constructor, so the entity is there before Initialize looks it up.
    contexts_->game()->isStaticCurrentGameLevel(true);
}

InitializeGameLevelsSystem::~InitializeGameLevelsSystem() {
    // The entity outlives the system tree; never leave it pointing at a freed rule.
    if (!rule_) return;
    GameEntity* entity = contexts_->game()->currentGameLevelEntity();
    if (entity && entity->hasGameLevelsLoadRule() && entity->gameLevelsLoadRule()->value == rule_.get())
        entity->RemoveGameLevelsLoadRule();
}

void InitializeGameLevelsSystem::Initialize() {
    auto* config = Core::Configs::ConfigsCatalogsManager::GetConfig<GameLevelsConfig>();
    auto rule =
        std::make_unique<Services::GameLevelsLoadRule::RandomLoopedChainGameLevelsLoadRule>(config->GameLevels());
    GameEntity* entity = contexts_->game()->currentGameLevelEntity();
    // The entity gets a bare pointer; rule_ keeps the object alive behind it.
    entity->AddGameLevelsLoadRule(rule.get());
    rule_ = std::move(rule);
}

CompleteLoadGameLevelSystem::CompleteLoadGameLevelSystem(Contexts* contexts)
    : contexts_(contexts), completions_(contexts->level()->GetGroup(LevelMatcher::CleanUpGameLevelCompleted())) {}

void CompleteLoadGameLevelSystem::Execute() {
    if (completions_->count() == 0) return;
    completions_->GetEntities(buffer_);

    GameContext* game = contexts_->game();
    // The checks from here on come before anything is created, so a throw leaves the completions
    // waiting and no half-made level.
    GameEntity* player = game->currentPlayerDataEntity();
    if (!player) throw std::runtime_error("CompleteLoadGameLevelSystem: there is no CurrentPlayerData entity");
    const int index = player->playerCurrentGameLevel()->value;
    GameEntity* levelEntity = game->currentGameLevelEntity();
    if (!levelEntity || !levelEntity->hasGameLevelsLoadRule())
        throw std::runtime_error("CompleteLoadGameLevelSystem: the CurrentGameLevel entity has no level load rule");
    LevelSchema* schema = levelEntity->gameLevelsLoadRule()->value->GetNextLevel(index);

    platform::scene::Scene* scene = platform::scene::Scene::active();
    if (!scene) throw std::runtime_error("CompleteLoadGameLevelSystem: no active scene to load the level into");
    // The level's entity comes first, then the template it is bound to.
    GameEntity* entity = game->CreateEntity();
    LevelSchema* copy = scene->Instantiate(*schema);
    if (!copy) {
        // Without this, each failed pass would leave behind an entity with no level object.
        entity->Destroy();
        throw std::runtime_error("CompleteLoadGameLevelSystem: the level template could not be instantiated");
    }
    copy->GameObjectName(schema->GameObjectName());
    // Init also marks the entity as GameLevelCleanup, which is how StartLoadGameLevelSystem finds
    // this level to destroy it later.
    copy->Init(entity);

    for (LevelEntity* completion : buffer_) completion->Destroy();
    buffer_.clear();
}

StartLoadGameLevelSystem::StartLoadGameLevelSystem(Contexts* contexts)
    : contexts_(contexts),
      requests_(contexts->level()->GetGroup(LevelMatcher::LoadNextGameLevel())),
      levelRoots_(contexts->game()->GetGroup(GameMatcher::GameLevelCleanup())) {}

void StartLoadGameLevelSystem::Execute() {
    if (requests_->count() == 0) return;
    requests_->GetEntities(requestBuffer_);
    for (LevelEntity* request : requestBuffer_) {
        // Read again for each request: with two requests in one pass the second finds no roots
        // left but still adds a completion, and CompleteLoadGameLevelSystem loads one level for
        // both.
        levelRoots_->GetEntities(rootBuffer_);
        for (GameEntity* root : rootBuffer_) root->Destroy();
        rootBuffer_.clear();
        Dbg::LogYellow("Level is cleaned");
        contexts_->level()->CreateEntity()->eventCleanUpGameLevelCompleted(true);
        request->Destroy();
        if (platform::ui::Image* image = UIHelper::TouchImageOrLog("StartLoadGameLevelSystem"))
            image->raycastTarget = true;
    }
    requestBuffer_.clear();
}

GameLevelsGroupSystems::GameLevelsGroupSystems(Contexts* contexts) {
    Add<InitializeGameLevelsSystem>(contexts);
    // Complete stands before Start, so a completion made by Start is picked up only in the next
    // pass, after the old level has been torn down.
    Add<CompleteLoadGameLevelSystem>(contexts);
    Add<StartLoadGameLevelSystem>(contexts);
}

}  // namespace Core::GameLevels

GameLoadPlayerDataCompleteReactSystem::GameLoadPlayerDataCompleteReactSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadingDatasuccessful()), contexts_(contexts) {}

// A load finished by some other entity starts no level.
bool GameLoadPlayerDataCompleteReactSystem::Filter(GameEntity* entity) { return entity->isStaticCurrentPlayerData(); }

void GameLoadPlayerDataCompleteReactSystem::Execute(std::vector<GameEntity*>& entities) {
    (void)entities;
    // One request per batch, however many entities were collected.
    contexts_->level()->CreateEntity()->eventLoadNextGameLevel(true);
}

GameLoopSystems::GameLoopSystems(Contexts* contexts) { Add<GameLoadPlayerDataCompleteReactSystem>(contexts); }
