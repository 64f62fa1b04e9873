/*
 * Turns button entities of the input context into requests on other entities. Each system hands
 * the matcher for its button to ReactiveSystem and acts in Execute, where it sets a flag: a
 * transition on the AppState entity, or a purchase request on the store catalog. The target entity
 * is looked up during Execute and not stored, so a system can be constructed before that entity
 * exists. Nothing here carries out the transition or the purchase.
 */
#include "input/button_listener_systems.h"

#include <string>

#include "platform/log/engine_log.h"

namespace Core::Input {

// May return null after logging, so callers must test the result. who names the calling system in
// the message. contexts itself is used without a test and must not be null.
StateEntity* AppStateEntityFor(Contexts* contexts, const char* who) {
    StateEntity* appState = contexts->state()->appStateEntity();
    if (appState == nullptr) {
        platform::log::EngineLog::Error(std::string(who) + ": no AppState entity, the request is dropped");
    }
    return appState;
}

StartGameButtonListenerSystem::StartGameButtonListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::ButtonStartGame()), _context(contexts) {}

void StartGameButtonListenerSystem::Execute(std::vector<InputEntity*>& entities) {
    // Several entities only set the same flag again, but without an AppState each of them logs its
    // own error.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (StateEntity* appState = AppStateEntityFor(_context, "StartGameButtonListenerSystem")) {
            appState->transitionGame(true);
        }
    }
}

OpenMainMenuButtonListenerSystem::OpenMainMenuButtonListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::ButtonOpenMainMenu()), _context(contexts) {}

void OpenMainMenuButtonListenerSystem::Execute(std::vector<InputEntity*>& entities) {
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (StateEntity* appState = AppStateEntityFor(_context, "OpenMainMenuButtonListenerSystem")) {
            appState->transitionMainMenu(true);
        }
    }
}

OpenStoreButtonListenerSystem::OpenStoreButtonListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::ButtonOpenStore()), _context(contexts) {}

// Ignores the number of entities: one call sets the flag once and logs at most one error.
void OpenStoreButtonListenerSystem::Execute(std::vector<InputEntity*>&) {
    if (StateEntity* appState = AppStateEntityFor(_context, "OpenStoreButtonListenerSystem")) {
        appState->transitionStore(true);
    }
}

RestartGameButtonListenerSystem::RestartGameButtonListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::ButtonRestartGame()), _contexts(contexts) {}

void RestartGameButtonListenerSystem::Execute(std::vector<InputEntity*>&) {
    if (StateEntity* appState = AppStateEntityFor(_contexts, "RestartGameButtonListenerSystem")) {
        appState->transitionRestartLevel(true);
    }
    // Outside the test above, so the level event is created even when the transition was dropped.
    // It is one event per call, however many entities arrived.
    _contexts->level()->CreateEntity()->eventLoadNextGameLevel(true);
}

CompleteGameButtonListenerSystem::CompleteGameButtonListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::ButtonCompleteGame()), _contexts(contexts) {}

void CompleteGameButtonListenerSystem::Execute(std::vector<InputEntity*>&) {
    if (StateEntity* appState = AppStateEntityFor(_contexts, "CompleteGameButtonListenerSystem")) {
        appState->transitionCompleteLevelAndGetReward(true);
    }
}

StoreGetRandomSimpleStoreItemButtonListenerSystem::StoreGetRandomSimpleStoreItemButtonListenerSystem(Contexts* contexts)
    : ReactiveSystem(contexts->input(), InputMatcher::ButtonGetSimpleStoreRandomItemByMoney()), _contexts(contexts) {}

// Makes one request for each entity, all on the same catalog entity.
void StoreGetRandomSimpleStoreItemButtonListenerSystem::Execute(std::vector<InputEntity*>& entities) {
    for (std::size_t i = 0; i < entities.size(); ++i) {
        GameEntity* catalog = _contexts->game()->storeSimpleCatalogEntity();
        // Ends the whole call, so the remaining requests are dropped too, and nothing is logged
        // here.
        if (catalog == nullptr) return;
        catalog->requestStoreTryPurchaseRandomStoreItem(true);
    }
}

}  // namespace Core::Input
