/*
 * Ties a scene object to an ECS entity so that the end of either one releases the other. Init
 * keeps the entity and the subscription id; OnDestroyEntity and OnDestroy both go through Unbind,
 * which gives up both. The derived Init methods run their base first and then put more data on the
 * same entity.
 */
#include "core/extension/mono_beh_adv.h"

#include <stdexcept>
#include <string>

#include "entity/game/game_entity.h"

namespace Core::Extension {

MonoBehAdv::~MonoBehAdv() {
    // Normally OnDestroy has unbound already; never touch the object while it is freed.
    if (boundEntity_) boundEntity_->RemoveOnDestroyEntity(destroySubscription_);
}

void MonoBehAdv::Init(platform::ecs::Entity* iEntity) {
    if (!iEntity) throw std::invalid_argument("MonoBehAdv.Init: no entity for " + name());
    gameObject()->entityLink().Link(iEntity);
    boundEntity_ = iEntity;
    destroySubscription_ = iEntity->OnDestroyEntity([this](platform::ecs::Entity* e) { OnDestroyEntity(e); });
}

void MonoBehAdv::OnDestroyEntity(platform::ecs::Entity* e) {
    (void)e;
    Unbind();
    platform::scene::Destroy(gameObject());
}

void MonoBehAdv::OnDestroy() { Unbind(); }

void MonoBehAdv::Unbind() {
    platform::ecs::Entity* entity = boundEntity_;
    if (!entity) return;
    // Cleared before the calls below, so a second Unbind returns at once, as when Destroy leads on
    // to OnDestroy.
    boundEntity_ = nullptr;
    entity->RemoveOnDestroyEntity(destroySubscription_);
    destroySubscription_ = 0;
    auto* object = gameObject();
    if (object && object->hasEntityLink() && object->entityLink().entity() == entity) object->entityLink().Unlink();
}

void MonoBehAdvGame::Init(platform::ecs::Entity* iEntity) {
    // Cast before the base Init, so a wrong entity type throws with nothing linked or subscribed.
    auto* game = dynamic_cast<::GameEntity*>(iEntity);
    if (!game) throw std::invalid_argument("MonoBehAdvGame.Init: " + name() + " needs a Game entity");
    MonoBehAdv::Init(iEntity);
    gameEntity_ = game;
    game->AddTransform(transform());
    game->AddHashCode(gameObject()->GetHashCode());
}

void MonoBehAdvGameLevelCleanup::Init(platform::ecs::Entity* iEntity) {
    MonoBehAdvGame::Init(iEntity);
    GameEntity()->isGameLevelCleanup(true);
}

}  // namespace Core::Extension
