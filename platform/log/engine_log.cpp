#include "platform/log/engine_log.h"

#include <deque>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform::log {
namespace {

struct Subscriber {
    SubscriptionId id;
    LogHandler handler;
};

struct Registry {
    std::vector<Subscriber> subscribers;
    SubscriptionId nextId = 1;
    int dispatchDepth = 0;
    bool needsCompaction = false;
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
    if (r.subscribers.empty()) return;
    const std::size_t depth = static_cast<std::size_t>(r.dispatchDepth);
    if (r.lines.size() <= depth) r.lines.resize(depth + 1);
    std::pair<std::string, std::string>& line = r.lines[depth];
    line.first.assign(text);
    line.second.assign(stack);
    // The round ends (a handler's exception too) with the unsubscribed entries dropped.
    struct Round {
        Registry& r;
        explicit Round(Registry& registry) : r(registry) { ++r.dispatchDepth; }
        ~Round() {
            if (--r.dispatchDepth == 0 && r.needsCompaction) {
                std::erase_if(r.subscribers, [](const Subscriber& s) { return !s.handler; });
                r.needsCompaction = false;
            }
        }
    } round(r);
    // Index loop: a handler may subscribe (push_back) while we iterate.
    const std::size_t count = r.subscribers.size();
    for (std::size_t i = 0; i < count && i < r.subscribers.size(); ++i) {
        if (!r.subscribers[i].handler) continue;
        LogHandler handler = r.subscribers[i].handler;  // survives an unsubscribe inside the call
        handler(line.first, line.second, type);
    }
}

SubscriptionId EngineLog::Subscribe(LogHandler handler) {
    Registry& r = registry();
    SubscriptionId id = r.nextId++;
    r.subscribers.push_back({id, std::move(handler)});
    return id;
}

void EngineLog::Unsubscribe(SubscriptionId id) {
    Registry& r = registry();
    for (auto& s : r.subscribers) {
        if (s.id == id) {
            if (r.dispatchDepth > 0) {
                s.handler = nullptr;
                r.needsCompaction = true;
            } else {
                std::erase_if(r.subscribers, [id](const Subscriber& x) { return x.id == id; });
            }
            return;
        }
    }
}

std::size_t EngineLog::SubscriberCount() {
    std::size_t n = 0;
    for (const auto& s : registry().subscribers)
        if (s.handler) ++n;
    return n;
}

}  // namespace platform::log
