#pragma once
// Facebook app events bootstrap. No system group builds it in this configuration.

#include <memory>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Adapters::FacebookAnalytics {
class Facebook;
}

namespace Core::AnalyticsService::Facebook {

class InitializeFacebookSystem final : public platform::ecs::IInitializeSystem {
public:
    // Registers a new adapter as the FacebookService when the context is the Analytic one;
    // any other context leaves the system without a context and registers nothing.
    explicit InitializeFacebookSystem(platform::ecs::IContext* context);
    ~InitializeFacebookSystem() override;
    void Initialize() override;

private:
    AnalyticContext* _contexts = nullptr;
    std::unique_ptr<Adapters::FacebookAnalytics::Facebook> service_;
};

}  // namespace Core::AnalyticsService::Facebook
