#pragma once
// Config assets of analytics. They are authored data only: no code reads their values.

#include <cstdint>
#include <memory>
#include <string>

#include "core/configs/config.h"
#include "entity/event_game_level_parameters.h"

namespace Adapters {

class AnalyticsConfig : public Core::Configs::Config {
public:
    using EventGameLevelParameters = Adapters::EventGameLevelParameters;

    // The placeholder parameters of a new record.
    std::shared_ptr<EventParameterMap> GetDummyParameters() const { return EventGameLevelParameters().Dummy(); }
};

// Registers AnalyticsConfig, KestroConfig and AppMetricaConfig with the config loader
// (idempotent).
void RegisterAnalyticsConfigTypes();

}  // namespace Adapters

namespace Adapters::KestroAnalytics {

class KestroConfig : public AnalyticsConfig {};

}  // namespace Adapters::KestroAnalytics

namespace Adapters::AppMetricaAnalytics {

class AppMetricaConfig : public AnalyticsConfig {
public:
    const std::string& ApiKey() const { return apiKey; }
    bool ExceptionsReporting() const { return exceptionsReporting; }
    uint32_t SessionTimeoutSec() const { return sessionTimeoutSec; }
    bool LocationTracking() const { return locationTracking; }
    bool Logs() const { return logs; }
    bool HandleFirstActivationAsUpdate() const { return handleFirstActivationAsUpdate; }
    bool StatisticsSending() const { return statisticsSending; }

private:
    friend void Adapters::RegisterAnalyticsConfigTypes();

    std::string apiKey;
    bool exceptionsReporting = true;
    uint32_t sessionTimeoutSec = 10;
    bool locationTracking = true;
    bool logs = true;
    bool handleFirstActivationAsUpdate = false;
    bool statisticsSending = true;
};

}  // namespace Adapters::AppMetricaAnalytics
