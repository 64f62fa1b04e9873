#pragma once
// AppMetrica: no service behind it in this build; level events go to the log.

#include <string>

#include "services/analytics/analytics_service.h"

namespace Adapters::AppMetricaAnalytics {

class IAppMetricaService : public Core::Analytics::IAnalyticsService {};

class AppMetrica final : public IAppMetricaService {
public:
    AppMetrica() = default;
    // Does nothing and never calls back.
    void Initialize(Complete complete, Failed failed) override;
    void ApplicationOnFocus(bool focus) override;
    void ApplicationOnPause(bool pause) override;
    // Both log the record as "key=value" lines in key order.
    void GameLevelStart(EventGameLevelParameters eventGameLevelParameters) override;
    void GameLevelFinish(EventGameLevelParameters eventGameLevelParameters) override;

    // The log text of a record: one "key=value" line per parameter, no break after the last.
    static std::string ParametersText(const EventGameLevelParameters& eventGameLevelParameters);
};

}  // namespace Adapters::AppMetricaAnalytics
