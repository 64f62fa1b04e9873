#pragma once
// A list of callbacks called in the order they were added. A callback may add or remove
// callbacks while it runs; the ones removed are not called any more in that round.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::events {

template <typename... Args>
class Multicast {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Handler handler) {
        const Id id = nextId_++;
        state_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Remove(Id id) {
        auto& entries = state_->entries;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->id == id) {
                *it->handler = nullptr;                                 // a round in progress skips it
                if (state_->depth > 0) state_->needsCompaction = true;  // indices of the round stay
                else entries.erase(it);
                return;
            }
    }
    void Clear() {
        for (auto& h : state_->entries) *h.handler = nullptr;
        if (state_->depth > 0) state_->needsCompaction = true;
        else state_->entries.clear();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& h : state_->entries)
            if (*h.handler) ++n;
        return n;
    }

    // Walks the entries by index instead of copying them, so a round allocates nothing.
    void operator()(Args... args) const {
        const std::shared_ptr<State> state = state_;      // survives the multicast's owner going away
        const std::size_t count = state->entries.size();  // handlers added now wait for the next round
        const Round round(*state);
        for (std::size_t i = 0; i < count; ++i) {
            const std::shared_ptr<Handler> handler = state->entries[i].handler;
            if (*handler) (*handler)(args...);
        }
    }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> entries;
        int depth = 0;
        bool needsCompaction = false;
    };
    // A round in progress; its end (a handler's exception too) drops the removed entries.
    struct Round {
        explicit Round(State& s) : state(s) { ++state.depth; }
        ~Round() {
            if (--state.depth == 0 && state.needsCompaction) {
                std::erase_if(state.entries, [](const Entry& e) { return !*e.handler; });
                state.needsCompaction = false;
            }
        }
        Round(const Round&) = delete;
        Round& operator=(const Round&) = delete;
        State& state;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    Id nextId_ = 1;
};

}  // namespace platform::events
