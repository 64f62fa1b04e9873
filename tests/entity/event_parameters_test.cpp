// The parameter record the Analytic components hold by value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/contexts.h"
#include "entity/event_game_level_parameters.h"

namespace {

using Adapters::EventGameLevelParameters;
using Adapters::EventParameterValue;

// Needs a record whose map exists: a default-constructed record holds a null Parameters, which
// must not be dereferenced here.
std::vector<std::string> Keys(const EventGameLevelParameters& record) {
    std::vector<std::string> keys;
    for (const auto& entry : *record.Parameters) keys.push_back(entry.first);
    return keys;
}

// The order is part of the expectation and is not alphabetical: level_number stands before
// level_name.
const std::vector<std::string> kKeys = {"level_number", "level_name",   "level_count", "level_diff",
                                        "level_loop",   "level_random", "level_type",  "game_mode",
                                        "result",       "time",         "progress",    "continue"};

TEST(EventGameLevelParametersTest, KeysKeepTheirOrderAndCopiesShareTheMap) {
    EventGameLevelParameters empty;
    EXPECT_EQ(empty.Parameters, nullptr);

    EventGameLevelParameters record(3, "dummy", 4, "normal", 1, false, "normal", "classic", "start", 0, 0, 0);
    EXPECT_EQ(Keys(record), kKeys);
    EXPECT_EQ(*record.Parameters->Find("level_number"), EventParameterValue(int32_t{3}));
    EXPECT_EQ(*record.Parameters->Find("result"), EventParameterValue(std::string("start")));

    // Copying a record copies the pointer, not the map, so the Set through the copy is seen
    // through the original. Set overwrites an existing key, whereas Add throws for one.
    EventGameLevelParameters copy = record;
    copy.Parameters->Set("result", std::string("win"));
    EXPECT_EQ(*record.Parameters->Find("result"), EventParameterValue(std::string("win")));
    EXPECT_THROW(record.Parameters->Add("time", int32_t{1}), std::invalid_argument);
}

TEST(EventGameLevelParametersTest, DummyMakesANewMapEachCall) {
    EventGameLevelParameters record;
    // Dummy stores the new map in the record and also returns it, so both point to the same
    // object.
    auto first = record.Dummy();
    EXPECT_EQ(record.Parameters, first);
    EXPECT_EQ(Keys(record), kKeys);
    EXPECT_EQ(*first->Find("time"), EventParameterValue(0.0f));
    EXPECT_EQ(*first->Find("progress"), EventParameterValue(100.0f));
    first->Set("level_name", std::string("changed"));
    // The record is a temporary that is gone after this statement, so the returned pointer has to
    // keep the map alive by itself. The unchanged name shows that the edit to the first map did
    // not reach this one.
    auto second = EventGameLevelParameters().Dummy();
    EXPECT_EQ(*second->Find("level_name"), EventParameterValue(std::string("dummy")));
}

TEST(EventGameLevelParametersTest, HeldByValueOnAnalyticEntities) {
    Contexts contexts;
    AnalyticEntity* event = contexts.analytic()->CreateEntity();
    EventGameLevelParameters record(1, "dummy", 0, "normal", 1, false, "normal", "classic", "start", 0, 0, 0);
    event->AddKestroGameLevelStartEvent(record);
    // Compares pointers: the component shares the caller's map, so later edits through either one
    // are seen by both.
    EXPECT_EQ(event->kestroGameLevelStartEvent()->value.Parameters, record.Parameters);
    event->ReplaceKestroGameLevelStartEvent(EventGameLevelParameters());
    EXPECT_EQ(event->kestroGameLevelStartEvent()->value.Parameters, nullptr);
}

}  // namespace
