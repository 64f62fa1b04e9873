/*
 * Completes start-up at once and ignores level events, while a separate event class writes its own
 * lines to the log.
 */
#include "adapters/analytics/firebase.h"

#include "platform/log/engine_log.h"

namespace Adapters::FirebaseAnalytics {

void Firebase::Initialize(Complete complete, Failed /*failed*/) {
    if (complete) complete();
}
void Firebase::ApplicationOnFocus(bool /*focus*/) {}
void Firebase::ApplicationOnPause(bool /*pause*/) {}
void Firebase::GameLevelStart(EventGameLevelParameters /*eventGameLevelParameters*/) {}
void Firebase::GameLevelFinish(EventGameLevelParameters /*eventGameLevelParameters*/) {}

namespace {
// GameStart(3) gives "Event [Game_Start] Parameter Game_Level=[3]"; DebugOut then puts the class
// name in front and wraps the line in a color tag.
std::string EventText(const char* event, const char* parameter, int value) {
    return std::string("Event [") + event + "] Parameter " + parameter + "=[" + std::to_string(value) + "]";
}
}  // namespace

void FirebaseAnalyticEvents::GameStart(int level) { DebugOut(EventText(EventGameStart, ParameterGameLevel, level)); }

void FirebaseAnalyticEvents::GameEnd(int level) { DebugOut(EventText(EventGameEnd, ParameterGameLevel, level)); }

void FirebaseAnalyticEvents::DebugOut(const std::string& message) {
    platform::log::EngineLog::Info("<color=orange>FirebaseAnalyticEvents." + message + "</color>");
}

}  // namespace Adapters::FirebaseAnalytics
