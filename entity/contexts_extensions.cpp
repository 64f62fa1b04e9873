/*
 * Finds a game or ui entity by hash code through the index that the Contexts constructor adds to
 * each of the two contexts.
 */
#include "entity/contexts_extensions.h"

#include "entity/contexts.h"

namespace ContextsExtensions {

GameEntity* GetEntityWithHashCode(GameContext* context, int value) {
    // The cast is unchecked: the index under this name must be a PrimaryEntityIndex of GameEntity.
    auto* index =
        static_cast<platform::ecs::PrimaryEntityIndex<GameEntity>*>(context->GetEntityIndex(Contexts::HashCode));
    return index->GetEntity(value);
}

UiEntity* GetEntityWithHashCode(UiContext* context, int value) {
    auto* index =
        static_cast<platform::ecs::PrimaryEntityIndex<UiEntity>*>(context->GetEntityIndex(Contexts::HashCode));
    return index->GetEntity(value);
}

}  // namespace ContextsExtensions
