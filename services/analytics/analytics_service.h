#pragma once
// The one way analytics reach an outside service. Each adapter implements it for one
// service; the live one sits in the Analytic context's KestroService component.

#include <functional>
#include <string>

#include "entity/event_game_level_parameters.h"

namespace Core::Analytics {

class IAnalyticsService {
public:
    using Complete = std::function<void()>;
    using Failed = std::function<void(const std::string& reason)>;

    virtual ~IAnalyticsService() = default;

    // Calls back inside the call, or never.
    virtual void Initialize(Complete complete, Failed failed) = 0;
    virtual void ApplicationOnFocus(bool focus) = 0;
    virtual void ApplicationOnPause(bool pause) = 0;
    virtual void GameLevelStart(Adapters::EventGameLevelParameters eventGameLevelParameters) = 0;
    virtual void GameLevelFinish(Adapters::EventGameLevelParameters eventGameLevelParameters) = 0;
};

}  // namespace Core::Analytics
