/*
 * Registers the analytics config types with the asset loader, each linked to its base so that the
 * chain runs from Config through AnalyticsConfig to the two concrete configs.
 */
#include "adapters/analytics/analytics_config.h"

#include "core/configs/game_configs.h"
#include "platform/assets/types.h"

namespace Adapters {

void RegisterAnalyticsConfigTypes() {
    using AppMetricaAnalytics::AppMetricaConfig;
    using platform::assets::TypeRegistry;
    Core::Configs::RegisterConfigTypes();
    TypeRegistry::Asset<AnalyticsConfig>("AnalyticsConfig").Base<Core::Configs::Config>();
    TypeRegistry::Asset<KestroAnalytics::KestroConfig>("KestroConfig").Base<AnalyticsConfig>();
    // The fields are private; the member pointers compile only because AppMetricaConfig names this
    // function a friend. A new field has to be listed here to be loaded.
    TypeRegistry::Asset<AppMetricaConfig>("AppMetricaConfig")
        .Base<AnalyticsConfig>()
        .Field("apiKey", &AppMetricaConfig::apiKey)
        .Field("exceptionsReporting", &AppMetricaConfig::exceptionsReporting)
        .Field("sessionTimeoutSec", &AppMetricaConfig::sessionTimeoutSec)
        .Field("locationTracking", &AppMetricaConfig::locationTracking)
        .Field("logs", &AppMetricaConfig::logs)
        .Field("handleFirstActivationAsUpdate", &AppMetricaConfig::handleFirstActivationAsUpdate)
        .Field("statisticsSending", &AppMetricaConfig::statisticsSending);
}

}  // namespace Adapters
