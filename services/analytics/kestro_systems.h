#pragma once
// The publisher's analytics: its adapter, created while the tree is built and started in the
// initialize pass, and the two systems that deliver level events to it.

#include <memory>
#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Adapters::KestroAnalytics {
class Kestro;
}

namespace Core::Analytics::Kestro {

class InitializeKestroSystem final : public platform::ecs::IInitializeSystem {
public:
    // Registers a new adapter as the context's KestroService (EntityError when one is set).
    explicit InitializeKestroSystem(AnalyticContext* context);
    ~InitializeKestroSystem() override;
    void Initialize() override;

private:
    AnalyticContext* _contexts;
    // Owned here; the KestroService component holds it for the life of the tree.
    std::unique_ptr<Adapters::KestroAnalytics::Kestro> _service;
};

// Each level-start entity: its parameters to the service, then the entity is destroyed.
class KestroGameLevelStartEventListenerSystem final : public platform::ecs::ReactiveSystem<AnalyticEntity> {
public:
    explicit KestroGameLevelStartEventListenerSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AnalyticEntity>::Execute;

protected:
    bool Filter(AnalyticEntity* entity) override;
    void Execute(std::vector<AnalyticEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// Each level-finish entity: its parameters to the service, then the entity is destroyed.
class KestroGameLevelFinishEventListenerSystem final : public platform::ecs::ReactiveSystem<AnalyticEntity> {
public:
    explicit KestroGameLevelFinishEventListenerSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<AnalyticEntity>::Execute;

protected:
    bool Filter(AnalyticEntity* entity) override;
    void Execute(std::vector<AnalyticEntity*>& entities) override;

private:
    Contexts* _contexts;
};

}  // namespace Core::Analytics::Kestro
