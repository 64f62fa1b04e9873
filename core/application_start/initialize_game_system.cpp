/*
 * Sets both flags during construction, before any pass runs, so systems built later find their
 * entities.
 */
#include "core/application_start/initialize_game_system.h"

#include "entity/contexts.h"

namespace Core::ApplicationStart {

InitializeGameSystem::InitializeGameSystem(Contexts* contexts) {
    contexts->state()->isStaticAppState(true);
    contexts->game()->isStaticCurrentGame(true);
}

}  // namespace Core::ApplicationStart
