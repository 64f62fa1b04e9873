/*
 * Creates the Facebook adapter, registers it with the analytic context and starts it in the
 * initialize pass. The context holds a raw pointer, so this system must outlive its use.
 */
#include "adapters/analytics/facebook_systems.h"

#include <string>

#include "adapters/analytics/facebook.h"
#include "platform/log/engine_log.h"

namespace Core::AnalyticsService::Facebook {

InitializeFacebookSystem::InitializeFacebookSystem(platform::ecs::IContext* context)
    : _contexts(dynamic_cast<AnalyticContext*>(context)) {
    if (!_contexts) return;
    service_ = std::make_unique<Adapters::FacebookAnalytics::Facebook>();
    _contexts->SetFacebookService(service_.get());
}

// Defined here because the header only forward-declares Facebook, and unique_ptr needs the
// complete type to delete it.
InitializeFacebookSystem::~InitializeFacebookSystem() = default;

void InitializeFacebookSystem::Initialize() {
    if (!_contexts || !_contexts->hasFacebookService()) return;
    _contexts->facebookService()->value->Initialize(
        [] {},
        [](const std::string& reason) {
            platform::log::EngineLog::Info("InitializeFacebookSystem failed. Reason: " + reason);
        });
}

}  // namespace Core::AnalyticsService::Facebook
