#pragma once
// The publisher's analytics: the adapter in use and the SDK it hands level starts and
// finishes to.

#include <memory>
#include <string>
#include <vector>

#include "entity/event_game_level_parameters.h"
#include "platform/record/bounded.h"
#include "services/analytics/analytics_service.h"

namespace Adapters::KestroAnalytics {

class IKestroService : public Core::Analytics::IAnalyticsService {};

// The publisher's SDK: two fire-and-forget calls. The game neither starts nor configures it.
class IPublisherAnalyticsSdk {
public:
    virtual ~IPublisherAnalyticsSdk() = default;
    virtual void LevelStarted(const std::string& level) = 0;
    // `properties` is null when the caller passes none.
    virtual void LevelFinished(bool completed, float score, const EventParameterMap* properties) = 0;
};

// Without the publisher's SDK: records every call (the latest ones, up to a capacity) and
// writes one engine log line for it.
class HeadlessPublisherAnalyticsSdk final : public IPublisherAnalyticsSdk {
public:
    struct Call {
        enum class Kind { LevelStarted, LevelFinished };
        Kind kind = Kind::LevelStarted;
        std::string level;       // LevelStarted
        bool completed = false;  // LevelFinished
        float score = 0.0f;      // LevelFinished
        bool hasProperties = false;
        std::vector<EventParameterMap::Entry> properties;
    };

    void LevelStarted(const std::string& level) override;
    void LevelFinished(bool completed, float score, const EventParameterMap* properties) override;

    const std::vector<Call>& calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    // At most this many calls are kept (the oldest go first); 0 keeps none.
    void SetCapacity(std::size_t capacity) {
        capacity_ = capacity;
        platform::record::TrimToCapacity(calls_, capacity_, dropped_);
    }
    std::size_t droppedCalls() const { return dropped_; }

private:
    std::vector<Call> calls_;
    std::size_t capacity_ = platform::record::kDefaultCapacity;
    std::size_t dropped_ = 0;
};

// Where the adapter finds the SDK: the installed one, else a process-wide headless one.
class PublisherAnalyticsSdk {
public:
    static IPublisherAnalyticsSdk& Current();
    // nullptr goes back to the built-in headless SDK.
    static void Install(std::shared_ptr<IPublisherAnalyticsSdk> sdk);
    static HeadlessPublisherAnalyticsSdk& BuiltIn();
};

class Kestro final : public IKestroService {
public:
    Kestro() = default;
    void Initialize(Complete complete, Failed failed) override;
    void ApplicationOnFocus(bool focus) override;
    void ApplicationOnPause(bool pause) override;
    // The level number as decimal text ("0" when the record lacks it).
    void GameLevelStart(EventGameLevelParameters eventGameLevelParameters) override;
    // Completed when "result" is exactly "win" (or absent); score 0, no properties.
    void GameLevelFinish(EventGameLevelParameters eventGameLevelParameters) override;
};

}  // namespace Adapters::KestroAnalytics
