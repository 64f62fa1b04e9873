#include <algorithm>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

namespace {

std::string joinMessage(const std::string& message, const std::string& hint) {
    if (hint.empty()) return message;
    return message + "\n" + hint;
}

// Keeps the set of owners in a small vector; owners come and go in roughly stack order, so
// the search runs from the back.
class OwnerCheckingRetainCounter final : public IRetainCounter {
public:
    explicit OwnerCheckingRetainCounter(Entity* entity) : entity_(entity) { owners_.reserve(8); }

    int retainCount() const override { return static_cast<int>(owners_.size()); }

    void Retain(const void* owner) override {
        if (std::find(owners_.rbegin(), owners_.rend(), owner) != owners_.rend()) {
            throw EntityError("Cannot retain " + describe() + ": the owner retains it already!",
                              "An owner retains an entity once; release it before retaining it again.");
        }
        owners_.push_back(owner);
    }

    void Release(const void* owner) override {
        auto it = std::find(owners_.rbegin(), owners_.rend(), owner);
        if (it == owners_.rend()) {
            throw EntityError("Cannot release " + describe() + ": the owner does not retain it!",
                              "Only an owner that retained the entity may release it, once per retain.");
        }
        *it = owners_.back();
        owners_.pop_back();
    }

private:
    std::string describe() const { return entity_ ? entity_->ToString() : std::string("an entity"); }

    Entity* entity_;
    std::vector<const void*> owners_;
};

}  // namespace

EntityError::EntityError(std::string message, std::string hint)
    : std::runtime_error(joinMessage(message, hint)), message_(std::move(message)), hint_(std::move(hint)) {}

std::unique_ptr<IRetainCounter> MakeOwnerCheckingRetainCounter(Entity* entity) {
    return std::make_unique<OwnerCheckingRetainCounter>(entity);
}

}  // namespace platform::ecs
