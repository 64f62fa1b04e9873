#include "platform/log/engine_log.h"

#include <deque>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/events/multicast.h"

namespace platform::log {
namespace {

struct Registry {
    platform::events::Multicast<const std::string&, const std::string&, LogType> handlers;
    int depth = 0;
    // The text and stack handed to the handlers, one pair per nesting depth, kept so that
    // logging a line allocates nothing once the buffers have grown. A deque: a nested write
    // growing it leaves the outer pair where its handlers are reading it.
    std::deque<std::pair<std::string, std::string>> lines;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void EngineLog::Info(std::string_view text) { Write(LogType::Log, text); }
void EngineLog::Warning(std::string_view text) { Write(LogType::Warning, text); }
void EngineLog::Error(std::string_view text) { Write(LogType::Error, text); }
void EngineLog::Assertion(std::string_view text) { Write(LogType::Assert, text); }

void EngineLog::Exception(const std::exception& error) {
    Write(LogType::Exception, error.what(), typeid(error).name());
}

void EngineLog::Exception(std::string_view message, std::string_view stack) {
    Write(LogType::Exception, message, stack);
}

void EngineLog::Write(LogType type, std::string_view text, std::string_view stack) {
    Registry& r = registry();
    if (r.handlers.size() == 0) return;
    const std::size_t depth = static_cast<std::size_t>(r.depth);
    if (r.lines.size() <= depth) r.lines.resize(depth + 1);
    std::pair<std::string, std::string>& line = r.lines[depth];
    line.first.assign(text);
    line.second.assign(stack);
    struct Nested {
        int& depth;
        explicit Nested(int& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    } nested(r.depth);
    r.handlers(line.first, line.second, type);
}

SubscriptionId EngineLog::Subscribe(LogHandler handler) { return registry().handlers.Add(std::move(handler)); }

void EngineLog::Unsubscribe(SubscriptionId id) { registry().handlers.Remove(id); }

std::size_t EngineLog::SubscriberCount() { return registry().handlers.size(); }

}  // namespace platform::log
