#pragma once
// A list of callbacks called in the order they were added. A callback may add or remove
// callbacks while it runs; the ones removed are not called any more in that round.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace developer_console {

template <typename... Args>
class Multicast {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Handler handler) {
        const Id id = nextId_++;
        handlers_->push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Remove(Id id) {
        for (auto it = handlers_->begin(); it != handlers_->end(); ++it)
            if (it->id == id) {
                *it->handler = nullptr;  // a round in progress skips it
                handlers_->erase(it);
                return;
            }
    }
    void Clear() {
        for (auto& h : *handlers_) *h.handler = nullptr;
        handlers_->clear();
    }
    std::size_t size() const { return handlers_->size(); }

    void operator()(Args... args) const {
        const auto snapshot = *handlers_;  // handlers added now wait for the next round
        for (const auto& h : snapshot)
            if (*h.handler) (*h.handler)(args...);
    }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    std::shared_ptr<std::vector<Entry>> handlers_ = std::make_shared<std::vector<Entry>>();
    Id nextId_ = 1;
};

}  // namespace developer_console
