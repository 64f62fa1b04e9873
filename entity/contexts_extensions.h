#pragma once
// Lookups through the "HashCode" entity index of the Game and Ui contexts.

#include "entity/game/game_context.h"
#include "entity/ui/ui_context.h"

namespace ContextsExtensions {

// The entity whose HashCode is value, or nullptr when none has it.
GameEntity* GetEntityWithHashCode(GameContext* context, int value);
UiEntity* GetEntityWithHashCode(UiContext* context, int value);

}  // namespace ContextsExtensions
