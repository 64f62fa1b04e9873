#pragma once
// Firebase Analytics bootstrap. No system group builds it in this configuration.

#include <memory>
#include <string>
#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Adapters::FirebaseAnalytics {
class Firebase;
}

namespace Core::AnalyticsService::Firebase {

class InitializeFirebaseSystem final : public platform::ecs::IInitializeSystem {
public:
    // Registers a new adapter as the FirebaseService when the context is the Analytic one;
    // any other context leaves the system without a context and registers nothing.
    explicit InitializeFirebaseSystem(platform::ecs::IContext* context);
    ~InitializeFirebaseSystem() override;
    void Initialize() override;

private:
    void Complete();
    void Failed(const std::string& reason);

    AnalyticContext* _contexts = nullptr;
    std::unique_ptr<Adapters::FirebaseAnalytics::Firebase> service_;
};

// Collects the service entity once it is flagged initialized; nothing more to do.
class InitializingFirebaseCompleteSystem final : public platform::ecs::ReactiveSystem<AnalyticEntity> {
public:
    // EntityError when the context is not the Analytic one (it has no such trigger).
    explicit InitializingFirebaseCompleteSystem(platform::ecs::IContext* context);
    using platform::ecs::ReactiveSystem<AnalyticEntity>::Execute;

protected:
    bool Filter(AnalyticEntity* entity) override;
    void Execute(std::vector<AnalyticEntity*>& entities) override;

private:
    AnalyticContext* _contexts;
};

}  // namespace Core::AnalyticsService::Firebase
