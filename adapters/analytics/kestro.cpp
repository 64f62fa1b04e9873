/*
 * Turns the game's level records into the two calls of the publisher's SDK. An event arrives at
 * the adapter, which picks one parameter out of the record and passes the result to whichever SDK
 * is current at that moment. That is the installed one or a built-in headless recorder, both held
 * in function-level statics that the whole process shares.
 */
#include "adapters/analytics/kestro.h"

#include "platform/log/engine_log.h"

namespace Adapters::KestroAnalytics {

namespace {
// A static inside the function is built on first use, so code that runs during static
// initialization can call this too.
std::shared_ptr<IPublisherAnalyticsSdk>& installed() {
    static std::shared_ptr<IPublisherAnalyticsSdk> sdk;
    return sdk;
}

// Null covers both a record without a map and a missing key, which leaves callers one case to
// default.
const EventParameterValue* find(const EventGameLevelParameters& record, std::string_view key) {
    return record.Parameters ? record.Parameters->Find(key) : nullptr;
}
}  // namespace

void HeadlessPublisherAnalyticsSdk::LevelStarted(const std::string& level) {
    Call call;
    call.kind = Call::Kind::LevelStarted;
    call.level = level;
    platform::record::AppendBounded(calls_, std::move(call), capacity_, dropped_);
    platform::log::EngineLog::Info("Publisher analytics: level started " + level);
}

void HeadlessPublisherAnalyticsSdk::LevelFinished(bool completed, float score, const EventParameterMap* properties) {
    Call call;
    call.kind = Call::Kind::LevelFinished;
    call.completed = completed;
    call.score = score;
    // Keeps a null map apart from an empty one, since both leave the entry list empty.
    call.hasProperties = properties != nullptr;
    if (properties) call.properties.assign(properties->begin(), properties->end());
    platform::record::AppendBounded(calls_, std::move(call), capacity_, dropped_);
    platform::log::EngineLog::Info(std::string("Publisher analytics: level finished completed=") +
                                   (completed ? "true" : "false") + " score=" + ToText(score));
}

// The reference is not an owner: a later Install may destroy the SDK behind it, so fetch it again
// for each call.
IPublisherAnalyticsSdk& PublisherAnalyticsSdk::Current() {
    if (installed()) return *installed();
    return BuiltIn();
}

void PublisherAnalyticsSdk::Install(std::shared_ptr<IPublisherAnalyticsSdk> sdk) { installed() = std::move(sdk); }

HeadlessPublisherAnalyticsSdk& PublisherAnalyticsSdk::BuiltIn() {
    static HeadlessPublisherAnalyticsSdk sdk;
    return sdk;
}

void Kestro::Initialize(Complete complete, Failed /*failed*/) {
    if (complete) complete();
}

void Kestro::ApplicationOnFocus(bool /*focus*/) {}

void Kestro::ApplicationOnPause(bool /*pause*/) {}

void Kestro::GameLevelStart(EventGameLevelParameters eventGameLevelParameters) {
    const EventParameterValue* number = find(eventGameLevelParameters, "level_number");
    const int32_t level = number ? ToInt32(*number) : 0;
    PublisherAnalyticsSdk::Current().LevelStarted(std::to_string(level));
}

void Kestro::GameLevelFinish(EventGameLevelParameters eventGameLevelParameters) {
    const EventParameterValue* result = find(eventGameLevelParameters, "result");
    const bool completed = result ? ToText(*result) == "win" : true;
    PublisherAnalyticsSdk::Current().LevelFinished(completed, 0.0f, nullptr);
}

}  // namespace Adapters::KestroAnalytics
