#pragma once
// Facebook app events: no service behind it in this build.

#include "services/analytics/analytics_service.h"

namespace Adapters::FacebookAnalytics {

class IFacebookService : public Core::Analytics::IAnalyticsService {};

class Facebook final : public IFacebookService {
public:
    Facebook() = default;
    // Does nothing and never calls back.
    void Initialize(Complete complete, Failed failed) override;
    void ApplicationOnFocus(bool focus) override;
    void ApplicationOnPause(bool pause) override;
    void GameLevelStart(EventGameLevelParameters eventGameLevelParameters) override;
    void GameLevelFinish(EventGameLevelParameters eventGameLevelParameters) override;
};

}  // namespace Adapters::FacebookAnalytics
