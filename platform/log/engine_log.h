#pragma once
// The engine log: every subsystem writes to it; subscribers (the headless host's printer,
// the developer console) receive each message with its text, stack text and type.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform::log {

enum class LogType { Error, Assert, Warning, Log, Exception };

const char* ToString(LogType type);

using LogHandler = std::function<void(const std::string& text, const std::string& stack, LogType type)>;
using SubscriptionId = std::uint64_t;

class EngineLog {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Assertion(std::string_view text);
    // An exception caught by the host: its message, with the exception's type as stack text.
    static void Exception(const std::exception& error);
    static void Exception(std::string_view message, std::string_view stack);
    static void Write(LogType type, std::string_view text, std::string_view stack = {});

    // Handlers are called in subscription order on the thread that logs. A handler may
    // log (it is called again for that message) and may unsubscribe any handler.
    static SubscriptionId Subscribe(LogHandler handler);
    static void Unsubscribe(SubscriptionId id);
    static std::size_t SubscriberCount();
};

}  // namespace platform::log
