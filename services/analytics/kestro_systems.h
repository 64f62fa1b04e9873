#pragma once
// The two systems that deliver level events to the publisher's analytics adapter (which its
// bootstrap in adapters/analytics creates and starts).

#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::Analytics::Kestro {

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
