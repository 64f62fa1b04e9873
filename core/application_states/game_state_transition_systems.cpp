/*
 * Turns transition flags on State entities into effects elsewhere: the game-started flag on the
 * CurrentGame entity, the loading screen, a main menu request and a request for the next level.
 * Each listener hands its matcher to the shared base, which collects the entities, and its Execute
 * ignores the batch and acts through the contexts. Restart and level completion do not finish the
 * change themselves; they raise further flags for other systems. The group adds the listeners
 * first, then the State event systems, then the State cleanup systems.
 */
#include "core/application_states/game_state_transition_systems.h"

#include <string>

#include "core/common/ui_helper.h"
#include "core/debug/dbg.h"
#include "entity/state/state_cleanup_systems.h"
#include "entity/state/state_event_systems.h"
#include "entity/state/state_matcher.h"
#include "platform/ui/ui.h"

namespace Core::ApplicationStates {
namespace {

// `user` is the calling system's name, used only to prefix the error. Without a CurrentGame entity
// the change is logged and dropped, not kept for later.
void setGameStarted(Contexts* contexts, bool value, const char* user) {
    if (GameEntity* game = contexts->game()->currentGameEntity()) {
        game->isGameStarted(value);
    } else {
        Dbg::LogError(std::string(user) + ": there is no CurrentGame entity");
    }
}

// A null screen skips the display but does not stop the caller, so the menu request that follows
// is still made.
void showLoadingScreen(const char* user) {
    if (platform::scene::GameObject* screen = UIHelper::ScreenLoadingOrLog(user))
        platform::ui::ShowScreen(*screen, true);
}

// Only raises the flag on the AppState entity; no listener in this group is triggered by MainMenu.
void requestMainMenu(Contexts* contexts, const char* user) {
    if (StateEntity* appState = contexts->state()->appStateEntity()) {
        appState->transitionMainMenu(true);
    } else {
        Dbg::LogError(std::string(user) + ": there is no AppState entity");
    }
}

}  // namespace

TransitionListenerSystem::TransitionListenerSystem(Contexts* contexts, const platform::ecs::Matcher& trigger)
    : ReactiveSystem<StateEntity>(contexts->state(), trigger), contexts_(contexts) {}

// Nothing rechecks the flag here, so an entity that was collected counts even if its flag has been
// cleared since.
bool TransitionListenerSystem::Filter(StateEntity* entity) {
    (void)entity;
    return true;
}

StartGameTransitionListenerSystem::StartGameTransitionListenerSystem(Contexts* contexts)
    : TransitionListenerSystem(contexts, StateMatcher::Game()) {}

void StartGameTransitionListenerSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    setGameStarted(contexts_, true, "StartGameTransitionListenerSystem");
}

VictoryTransitionListenerSystem::VictoryTransitionListenerSystem(Contexts* contexts)
    : TransitionListenerSystem(contexts, StateMatcher::Victory()) {}

// Victory and defeat have the same effect here: both clear the flag that the Game transition sets.
void VictoryTransitionListenerSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    setGameStarted(contexts_, false, "VictoryTransitionListenerSystem");
}

DefeatTransitionListenerSystem::DefeatTransitionListenerSystem(Contexts* contexts)
    : TransitionListenerSystem(contexts, StateMatcher::Defeat()) {}

void DefeatTransitionListenerSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    setGameStarted(contexts_, false, "DefeatTransitionListenerSystem");
}

RestartLevelTransitionListenerSystem::RestartLevelTransitionListenerSystem(Contexts* contexts)
    : TransitionListenerSystem(contexts, StateMatcher::RestartLevel()) {}

void RestartLevelTransitionListenerSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    showLoadingScreen("RestartLevelTransitionListenerSystem");
    requestMainMenu(contexts_, "RestartLevelTransitionListenerSystem");
}

CompleteLevelTransitionListenerSystem::CompleteLevelTransitionListenerSystem(Contexts* contexts)
    : TransitionListenerSystem(contexts, StateMatcher::CompleteLevelAndGetReward()) {}

// The three steps are independent: a missing screen or AppState entity is only logged, and the
// next level is still requested.
void CompleteLevelTransitionListenerSystem::Execute(std::vector<StateEntity*>& entities) {
    (void)entities;
    showLoadingScreen("CompleteLevelTransitionListenerSystem");
    requestMainMenu(contexts_, "CompleteLevelTransitionListenerSystem");
    // The request travels on a new Level entity of its own, not as a flag on AppState.
    contexts_->level()->CreateEntity()->eventLoadNextGameLevel(true);
}

StoreTransitionListenerSystem::StoreTransitionListenerSystem(Contexts* contexts)
    : TransitionListenerSystem(contexts, StateMatcher::Store()) {}

// Deliberately empty: the override is needed for the class to be created, and the Store flag has
// no effect through it.
void StoreTransitionListenerSystem::Execute(std::vector<StateEntity*>& entities) { (void)entities; }

// CompleteLevelAndGetReward is not among the triggers, so that flag alone logs nothing.
DebugStateTransitionReactSystem::DebugStateTransitionReactSystem(StateContext* state)
    : ReactiveSystem<StateEntity>(
          state,
          StateMatcher::AnyOf({&StateMatcher::Defeat(), &StateMatcher::Game(), &StateMatcher::Victory(),
                               &StateMatcher::Store(), &StateMatcher::MainMenu(), &StateMatcher::RestartLevel()})) {}

bool DebugStateTransitionReactSystem::Filter(StateEntity* entity) {
    (void)entity;
    return true;
}

void DebugStateTransitionReactSystem::Execute(std::vector<StateEntity*>& entities) {
    for (StateEntity* entity : entities) {
        const char* name = "none";
        // The first match wins, so the order decides when several flags are set. After a restart
        // request has also raised MainMenu, an entity holding both logs "MainMenu", not
        // "RestartLevel". With none of them left set, it logs "none".
        if (entity->transitionDefeat()) name = "defeat";
        else if (entity->transitionGame()) name = "Game";
        else if (entity->transitionVictory()) name = "Victory";
        else if (entity->transitionStore()) name = "Store";
        else if (entity->transitionMainMenu()) name = "MainMenu";
        else if (entity->transitionRestartLevel()) name = "RestartLevel";
        Dbg::Log(std::string("<color=#FFBA08>AppState is ") + name + "</color>");
    }
}

// Order matters: the restart and completion listeners raise the MainMenu flag, and the event
// systems come after them so that they can see it in the same pass. Cleanup stays last, behind
// everything that reads the flags. A new listener belongs above both.
GameStateTransitionGroupSystems::GameStateTransitionGroupSystems(Contexts* contexts) {
    Add<StartGameTransitionListenerSystem>(contexts);
    Add<VictoryTransitionListenerSystem>(contexts);
    Add<DefeatTransitionListenerSystem>(contexts);
    Add<RestartLevelTransitionListenerSystem>(contexts);
    Add<CompleteLevelTransitionListenerSystem>(contexts);
    Add<StoreTransitionListenerSystem>(contexts);
    Add<StateEventSystems>(contexts);
    Add<StateCleanupSystems>(contexts);
}

}  // namespace Core::ApplicationStates
