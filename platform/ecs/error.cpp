/*
 * Builds the error texts of the entity system, a message with an optional hint on a second line,
 * and holds the less used parts of the owner-checking retain counter: its two refusals and the
 * growth of its owner list.
 */
#include <algorithm>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

namespace {

std::string joinMessage(const std::string& message, const std::string& hint) {
    if (hint.empty()) return message;
    return message + "\n" + hint;
}

std::string describe(const Entity* entity) { return entity ? entity->ToString() : std::string("an entity"); }

}  // namespace

void OwnerCheckingRetainCounter::throwRetainedAlready() const {
    throw EntityError("Cannot retain " + describe(entity_) + ": the owner retains it already!",
                      "An owner retains an entity once; release it before retaining it again.");
}

void OwnerCheckingRetainCounter::throwNotRetained() const {
    throw EntityError("Cannot release " + describe(entity_) + ": the owner does not retain it!",
                      "Only an owner that retained the entity may release it, once per retain.");
}

EntityError::EntityError(std::string message, std::string hint)
    : std::runtime_error(joinMessage(message, hint)), message_(std::move(message)), hint_(std::move(hint)) {}

void OwnerCheckingRetainCounter::grow() {
    // Kept when owners leave again: a steady frame allocates nothing.
    const bool inPlace = owners_ == inPlace_;
    more_.resize(static_cast<std::size_t>(capacity_) * 2);  // keeps what more_ held already
    // Needed only on the first growth, when the owners leave the built-in array; later the resize
    // itself carries them over. owners_ is set again each time because the vector may have moved.
    if (inPlace) std::copy(inPlace_, inPlace_ + count_, more_.begin());
    owners_ = more_.data();
    capacity_ *= 2;
}

std::unique_ptr<IRetainCounter> MakeOwnerCheckingRetainCounter(Entity* entity) {
    return std::make_unique<OwnerCheckingRetainCounter>(entity);
}

}  // namespace platform::ecs
