/*
 * Checks that EngineLog calls its subscribers in order with text, stack and type, and that a
 * handler may change the subscriptions while it is being called.
 */
#include "platform/log/engine_log.h"

#include <gtest/gtest.h>

#include <vector>

using platform::log::EngineLog;
using platform::log::LogType;

TEST(EngineLog, DeliversTextStackAndTypeInSubscriptionOrder) {
    std::vector<std::string> seen;
    auto a = EngineLog::Subscribe([&](const std::string& t, const std::string&, LogType type) {
        seen.push_back("a:" + t + ":" + platform::log::ToString(type));
    });
    auto b = EngineLog::Subscribe(
        [&](const std::string& t, const std::string& s, LogType) { seen.push_back("b:" + t + ":" + s); });
    EngineLog::Warning("w");
    EngineLog::Exception("boom", "stack");
    EXPECT_EQ(seen, (std::vector<std::string>{"a:w:Warning", "b:w:", "a:boom:Exception", "b:boom:stack"}));
    // The handlers hold a reference to the local vector, so they must be gone before the test
    // returns.
    EngineLog::Unsubscribe(a);
    EngineLog::Unsubscribe(b);
    EXPECT_EQ(EngineLog::SubscriberCount(), 0u);
}

TEST(EngineLog, HandlerMayUnsubscribeItselfAndLogAgain) {
    int calls = 0;
    platform::log::SubscriptionId id = 0;
    // The id is captured by reference because Subscribe returns it only after the lambda is made;
    // the handler reads it when the first message arrives.
    id = EngineLog::Subscribe([&](const std::string& t, const std::string&, LogType) {
        ++calls;
        if (t == "first") {
            EngineLog::Unsubscribe(id);
            EngineLog::Info("nested");  // no longer subscribed: not delivered
        }
    });
    EngineLog::Info("first");
    EngineLog::Info("second");
    EXPECT_EQ(calls, 1);
}
