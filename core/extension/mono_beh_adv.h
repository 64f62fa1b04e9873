#pragma once
// Scene components bound to an entity: destroying the entity destroys the scene object.
//
// Init links the object to the entity (the link retains it) and subscribes to the entity's
// destroy notification; when the entity goes, the view unlinks and destroys its object with
// its children. When the object is destroyed first, the view unsubscribes and unlinks, so
// the entity can still be destroyed safely later.

#include "platform/ecs/ecs.h"
#include "platform/scene/scene.h"

class GameEntity;

namespace Core::Extension {

class IViewObject {
public:
    virtual ~IViewObject() = default;
    virtual void Init(platform::ecs::Entity* iEntity) = 0;
    virtual void OnDestroyEntity(platform::ecs::Entity* e) = 0;
};

class MonoBehAdv : public platform::scene::Component, public IViewObject {
public:
    ~MonoBehAdv() override;

    void Init(platform::ecs::Entity* iEntity) override;
    void OnDestroyEntity(platform::ecs::Entity* e) override;

    // The bound entity, or nullptr before Init and after either side went away.
    platform::ecs::Entity* boundEntity() const { return boundEntity_; }

    void OnDestroy() override;

private:
    void Unbind();

    platform::ecs::Entity* boundEntity_ = nullptr;
    platform::ecs::Entity::CallbackId destroySubscription_ = 0;
};

// Bound to a Game entity: the entity gets the object's Transform and HashCode.
class MonoBehAdvGame : public MonoBehAdv {
public:
    void Init(platform::ecs::Entity* iEntity) override;
    ::GameEntity* GameEntity() const { return gameEntity_; }

private:
    ::GameEntity* gameEntity_ = nullptr;
};

// A level root: its entity is marked for the next level unload.
class MonoBehAdvGameLevelCleanup : public MonoBehAdvGame {
public:
    void Init(platform::ecs::Entity* iEntity) override;
    ::GameEntity* entity() const { return GameEntity(); }
};

}  // namespace Core::Extension
