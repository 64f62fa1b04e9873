#pragma once
// Firebase Analytics: no service behind it in this build.

#include <string>

#include "services/analytics/analytics_service.h"

namespace Adapters::FirebaseAnalytics {

class IFirebaseService : public Core::Analytics::IAnalyticsService {};

class Firebase final : public IFirebaseService {
public:
    Firebase() = default;
    // Completes at once; never fails.
    void Initialize(Complete complete, Failed failed) override;
    void ApplicationOnFocus(bool focus) override;
    void ApplicationOnPause(bool pause) override;
    void GameLevelStart(EventGameLevelParameters eventGameLevelParameters) override;
    void GameLevelFinish(EventGameLevelParameters eventGameLevelParameters) override;
};

// Names of the Firebase events; each operation writes one log line.
class FirebaseAnalyticEvents {
public:
    void GameStart(int level);
    void GameEnd(int level);

private:
    static constexpr const char* EventGameStart = "Game_Start";
    static constexpr const char* EventGameEnd = "Game_End";
    static constexpr const char* ParameterGameLevel = "Game_Level";

    void DebugOut(const std::string& message);
};

}  // namespace Adapters::FirebaseAnalytics
