#pragma once
// The parameter record of a level analytics event: an insertion-ordered map from text keys to
// dynamically typed values. Copies share one map; a default record holds no map. Analytic
// components hold it by value, so it sits in the entity layer, below the analytics service
// interface and the adapters that speak in it.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Adapters {

using EventParameterValue = std::variant<int32_t, bool, float, std::string>;

// The value's default text form: integers in decimal, "True"/"False", floats in their
// shortest round-trip form ("0", "100", "0.5"), texts as they are.
std::string ToText(const EventParameterValue& value);
// General conversion to a 32-bit integer: integers unchanged, booleans 1/0, floats rounded
// to the nearest integer (halves to even), texts parsed as decimal (blanks around allowed).
// Throws std::invalid_argument for a text that is no integer and std::overflow_error for a
// value outside the 32-bit range (or a float that is not finite).
int32_t ToInt32(const EventParameterValue& value);

// Keys enumerate in the order they were added; consumers rely on it.
class EventParameterMap {
public:
    using Entry = std::pair<std::string, EventParameterValue>;

    // Throws std::invalid_argument when the key is present already.
    void Add(std::string key, EventParameterValue value) {
        if (Find(key) != nullptr)
            throw std::invalid_argument("An item with the same key has already been added: " + key);
        entries_.emplace_back(std::move(key), std::move(value));
    }
    // Sets a present key in place, or appends a new one.
    void Set(std::string_view key, EventParameterValue value) {
        if (EventParameterValue* present = Find(key)) {
            *present = std::move(value);
        } else {
            entries_.emplace_back(std::string(key), std::move(value));
        }
    }
    EventParameterValue* Find(std::string_view key) {
        for (auto& entry : entries_) {
            if (entry.first == key) return &entry.second;
        }
        return nullptr;
    }
    const EventParameterValue* Find(std::string_view key) const {
        return const_cast<EventParameterMap*>(this)->Find(key);
    }
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

struct EventGameLevelParameters {
    std::shared_ptr<EventParameterMap> Parameters;

    EventGameLevelParameters() = default;
    EventGameLevelParameters(int32_t gameLevelNumber, std::string gameLevelName, int32_t gameLevelCount,
                             std::string gameLevelDiff, int32_t gameLevelLoop, bool gameLevelRandom,
                             std::string gameLevelType, std::string gameLevelMode, std::string gameLevelResult,
                             int32_t gameLevelTime, int32_t gameLevelProgress, int32_t gameLevelContinueForAd)
        : Parameters(std::make_shared<EventParameterMap>()) {
        Parameters->Add("level_number", gameLevelNumber);
        Parameters->Add("level_name", std::move(gameLevelName));
        Parameters->Add("level_count", gameLevelCount);
        Parameters->Add("level_diff", std::move(gameLevelDiff));
        Parameters->Add("level_loop", gameLevelLoop);
        Parameters->Add("level_random", gameLevelRandom);
        Parameters->Add("level_type", std::move(gameLevelType));
        Parameters->Add("game_mode", std::move(gameLevelMode));
        Parameters->Add("result", std::move(gameLevelResult));
        Parameters->Add("time", gameLevelTime);
        Parameters->Add("progress", gameLevelProgress);
        Parameters->Add("continue", gameLevelContinueForAd);
    }

    // A new map of placeholder values, stored in this record and returned ("time" and
    // "progress" are floats here).
    std::shared_ptr<EventParameterMap> Dummy() {
        Parameters = std::make_shared<EventParameterMap>();
        Parameters->Add("level_number", int32_t{1});
        Parameters->Add("level_name", std::string("dummy"));
        Parameters->Add("level_count", int32_t{0});
        Parameters->Add("level_diff", std::string("normal"));
        Parameters->Add("level_loop", int32_t{1});
        Parameters->Add("level_random", false);
        Parameters->Add("level_type", std::string("normal"));
        Parameters->Add("game_mode", std::string("classic"));
        Parameters->Add("result", std::string("win"));
        Parameters->Add("time", 0.0f);
        Parameters->Add("progress", 100.0f);
        Parameters->Add("continue", int32_t{0});
        return Parameters;
    }
};

}  // namespace Adapters
