/*
 * Turns level events into log text; start-up and the focus and pause calls do nothing.
 */
#include "adapters/analytics/app_metrica.h"

#include "platform/log/engine_log.h"

namespace Adapters::AppMetricaAnalytics {

void AppMetrica::Initialize(Complete /*complete*/, Failed /*failed*/) {}
void AppMetrica::ApplicationOnFocus(bool /*focus*/) {}
void AppMetrica::ApplicationOnPause(bool /*pause*/) {}

std::string AppMetrica::ParametersText(const EventGameLevelParameters& eventGameLevelParameters) {
    std::string text;
    // A record without a parameter map gives empty text, and the level events then log an empty
    // message.
    if (!eventGameLevelParameters.Parameters) return text;
    for (const auto& [key, value] : *eventGameLevelParameters.Parameters) {
        // Every entry adds at least "=", so empty text means the first one. Parameters a=1 and b=2
        // give "a=1", a line break, then "b=2".
        if (!text.empty()) text += '\n';
        text += key + "=" + ToText(value);
    }
    return text;
}

void AppMetrica::GameLevelStart(EventGameLevelParameters eventGameLevelParameters) {
    platform::log::EngineLog::Info(ParametersText(eventGameLevelParameters));
}

void AppMetrica::GameLevelFinish(EventGameLevelParameters eventGameLevelParameters) {
    platform::log::EngineLog::Info(ParametersText(eventGameLevelParameters));
}

}  // namespace Adapters::AppMetricaAnalytics
