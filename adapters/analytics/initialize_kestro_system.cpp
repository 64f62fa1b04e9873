/*
 * Creates the adapter and puts it in the Analytic context at construction, then starts it in the
 * initialize pass through that context, with either outcome ending as one engine log line.
 */
#include "adapters/analytics/initialize_kestro_system.h"

#include <string>

#include "adapters/analytics/kestro.h"
#include "platform/log/engine_log.h"

namespace Core::Analytics::Kestro {

InitializeKestroSystem::InitializeKestroSystem(AnalyticContext* context)
    : _contexts(context), service_(std::make_unique<Adapters::KestroAnalytics::Kestro>()) {
    _contexts->SetKestroService(service_.get());
}

InitializeKestroSystem::~InitializeKestroSystem() = default;

void InitializeKestroSystem::Initialize() {
    // Kestro reports success before this call returns and does not use the failure callback.
    _contexts->kestroService()->value->Initialize(
        [] { platform::log::EngineLog::Info("InitializeKestroSystem successful"); },
        [](const std::string& reason) {
            platform::log::EngineLog::Info("InitializeKestroSystem failed. Reason " + reason);
        });
}

}  // namespace Core::Analytics::Kestro
