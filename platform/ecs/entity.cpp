/*
 * Keeps an entity's component records, one place per component index, and passes changes on to the
 * context. An add or replace first refuses bad input, then stores the record, then lets the
 * context report the change. Errors met while reporting are gathered in firstError and rethrown
 * once the change is complete, so an exception does not by itself mean that nothing happened.
 * Initialize() has to come before any other use; Destroy() ends the entity's life, and
 * Reactivate() begins a new one in the same slot.
 */
#include <algorithm>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

Entity::Entity() = default;
Entity::~Entity() = default;

// attached_ starts at 0, so the entity must have no record in components yet: detachAll() trusts
// that count and would skip records left over.
void Entity::Initialize(ContextBase* context, int creationIndex, int slot, IComponent** components,
                        std::unique_ptr<IRetainCounter> retainCounter) {
    context_ = context;
    creationIndex_ = creationIndex;
    slot_ = slot;
    components_ = components;
    totalComponents_ = context->totalComponents();
    attached_ = 0;
    // The owner-checking kind is built in: the entity keeps its owners itself (no counter).
    retainCounter_ = std::move(retainCounter);
    // The cast of a null counter gives null too, so passing none is fine. In both cases
    // retainCounter_ ends up empty and retainCount() reads ownOwners_.
    if (dynamic_cast<OwnerCheckingRetainCounter*>(retainCounter_.get()) != nullptr) retainCounter_.reset();
    enabled_ = true;
    destroying_ = false;
}

// Context, slot, component array and attached_ are kept from the earlier life, so the records must
// have been detached before, as InternalDestroy() does.
void Entity::Reactivate(int creationIndex) {
    creationIndex_ = creationIndex;
    enabled_ = true;
    destroying_ = false;
}

const ContextInfo& Entity::contextInfo() const { return context_->contextInfo(); }

// Made for error texts, so it accepts a bad index or a missing context: with 5 names, index 7
// gives "7".
std::string Entity::componentName(int index) const {
    if (context_ != nullptr) {
        const auto& names = context_->contextInfo().componentNames;
        if (index >= 0 && index < static_cast<int>(names.size())) return names[index];
    }
    return std::to_string(index);
}

void Entity::checkIndex(int index, const char* action) const {
    if (index < 0 || index >= totalComponents_) {
        throw EntityError(std::string("Cannot ") + action + " component index " + std::to_string(index) + " of " +
                              ToString() + ": the context has " + std::to_string(totalComponents_) + " components!",
                          "Use an index of the context's components lookup.");
    }
}

// The refusals are made out of line, so the accepted changes stay short.
void Entity::refuse(Refusal refusal, int index) const {
    // Taken before the switch, and harmless for the index refusals too, since componentName()
    // turns an out-of-range index into its number.
    const std::string name = componentName(index);
    switch (refusal) {
        case Refusal::AddIndex: checkIndex(index, "add"); break;
        case Refusal::RemoveIndex: checkIndex(index, "remove"); break;
        case Refusal::ReplaceIndex: checkIndex(index, "replace"); break;
        case Refusal::AddDestroyed:
            throw EntityError("Cannot add component '" + name + "' to " + ToString() + ": it is destroyed!",
                              "Do not change an entity after destroying it.");
        case Refusal::AddNull:
            throw EntityError("Cannot add a null component '" + name + "' to " + ToString() + "!",
                              "Create the record with CreateComponent() first.");
        case Refusal::AddPresent:
            throw EntityError("Cannot add component '" + name + "' to " + ToString() + ": it has one already!",
                              "Check HasComponent() before adding, or use ReplaceComponent().");
        case Refusal::RemoveDestroyed:
            throw EntityError("Cannot remove component '" + name + "' from " + ToString() + ": it is destroyed!",
                              "Do not change an entity after destroying it.");
        case Refusal::RemoveAbsent:
            throw EntityError("Cannot remove component '" + name + "' from " + ToString() + ": it has none!",
                              "Check HasComponent() before removing.");
        case Refusal::ReplaceDestroyed:
            throw EntityError("Cannot replace component '" + name + "' on " + ToString() + ": it is destroyed!",
                              "Do not change an entity after destroying it.");
    }
    // Reached when checkIndex() finds nothing wrong with the index: refuse() still ends in a
    // throw, and the caller never runs on past a refused change.
    throw EntityError("Cannot change component '" + name + "' of " + ToString() + "!", "");
}

void Entity::AddComponent(int index, IComponent* component) {
    // One compare covers both ends of the range: as unsigned, -1 becomes a huge number and fails
    // like any index that is too large. It must come first, because the later tests use the index
    // to reach the record.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(totalComponents_)) [[unlikely]]
        refuse(Refusal::AddIndex, index);
    if (!enabled_) [[unlikely]]
        refuse(Refusal::AddDestroyed, index);
    if (component == nullptr) [[unlikely]]
        refuse(Refusal::AddNull, index);
    if (componentAt(index) != nullptr) [[unlikely]]
        refuse(Refusal::AddPresent, index);
    // Asked before the record is stored, so a throw from here leaves the entity as it was.
    context_->checkUniqueKeys(this, index, component);
    componentAt(index) = component;
    ++attached_;
    std::exception_ptr firstError;
    // The record is in place and counted before anyone hears of it, so observers see the finished
    // state. If one of them throws, the component stays attached and the caller still gets the
    // error.
    context_->OnComponentAddedOrRemoved(this, index, component, true, firstError);
    if (firstError) std::rethrow_exception(firstError);
}

// The add and remove paths without what a flag cannot need: its record comes from the pool
// or is the shared one, and the state is known. Set and clear are apart, so that each keeps
// to few registers.
void Entity::setFlag(int index, IComponent* shared) {
    if (!enabled_) [[unlikely]]
        refuse(Refusal::AddDestroyed, index);
    std::vector<IComponent*>& pool = context_->pools_[static_cast<std::size_t>(index)];
    IComponent* record = shared;
    if (!pool.empty()) {
        record = pool.back();
        pool.pop_back();
    }
    if (record == nullptr) [[unlikely]]
        refuse(Refusal::AddNull, index);
    // Nothing is attached at this point, so a refused key leaves the component's place and
    // attached_ untouched.
    try {
        context_->checkUniqueKeys(this, index, record);
    } catch (...) {
        pool.push_back(record);
        throw;
    }
    componentAt(index) = record;
    ++attached_;
    std::exception_ptr firstError;
    context_->OnComponentAddedOrRemoved(this, index, record, true, firstError);
    if (firstError) [[unlikely]] {
        std::exception_ptr ignored;  // the first error is the one to report
        // Unlike AddComponent(), a failed set is taken back. An observer may have removed or
        // replaced the record during the dispatch, so it is detached only if it is still the one
        // in place.
        if (componentAt(index) == record) detach(index, ignored);
        std::rethrow_exception(firstError);
    }
}

// The caller must know that the flag is set: unlike RemoveComponent(), this does not test for a
// missing record or a bad index.
void Entity::clearFlag(int index) {
    if (!enabled_) [[unlikely]]
        refuse(Refusal::RemoveDestroyed, index);
    std::exception_ptr firstError;
    detach(index, firstError);
    if (firstError) std::rethrow_exception(firstError);
}

void Entity::detachAll(std::exception_ptr& firstError) {
    // An observer may add components meanwhile: the count says when the last one is gone.
    for (int i = 0; i < totalComponents_ && attached_ > 0; ++i) {
        if (componentAt(i) != nullptr) detach(i, firstError);
    }
}

void Entity::RemoveComponent(int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(totalComponents_)) [[unlikely]]
        refuse(Refusal::RemoveIndex, index);
    if (!enabled_) [[unlikely]]
        refuse(Refusal::RemoveDestroyed, index);
    if (componentAt(index) == nullptr) [[unlikely]]
        refuse(Refusal::RemoveAbsent, index);
    std::exception_ptr firstError;
    detach(index, firstError);
    if (firstError) std::rethrow_exception(firstError);
}

// The old and new record decide the outcome: none and null does nothing, none and a record adds, a
// record and null removes, and two records swap. A swap leaves attached_ alone, as the number of
// components stays the same.
void Entity::ReplaceComponent(int index, IComponent* component) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(totalComponents_)) [[unlikely]]
        refuse(Refusal::ReplaceIndex, index);
    if (!enabled_) [[unlikely]]
        refuse(Refusal::ReplaceDestroyed, index);
    IComponent* previous = componentAt(index);
    if (previous == nullptr) {
        if (component != nullptr) AddComponent(index, component);
        return;
    }
    std::exception_ptr firstError;
    if (component == nullptr) {
        detach(index, firstError);
    } else {
        // As in AddComponent(), the keys are checked while the previous record is still in place,
        // so a throw changes nothing.
        context_->checkUniqueKeys(this, index, component);
        componentAt(index) = component;
        context_->OnComponentReplaced(this, index, previous, component, firstError);
        // The same record stays attached: nothing goes to the pool.
        if (previous != component) context_->GetComponentPool(index).push_back(previous);
    }
    if (firstError) std::rethrow_exception(firstError);
}

void Entity::throwMissingComponent(int index) const {
    // An index outside the context gets the range message; only a valid one goes on to the "has
    // none" message.
    checkIndex(index, "get");
    throw EntityError("Cannot get component '" + componentName(index) + "' from " + ToString() + ": it has none!",
                      "Check HasComponent() before getting it.");
}

// An empty list gives true here, but false in HasAnyComponent().
bool Entity::HasComponents(const std::vector<int>& indices) const {
    for (int i : indices) {
        if (!HasComponent(i)) return false;
    }
    return true;
}

bool Entity::HasAnyComponent(const std::vector<int>& indices) const {
    for (int i : indices) {
        if (HasComponent(i)) return true;
    }
    return false;
}

// Fills out in rising index order, dropping what it held. GetComponentIndices() uses the same
// order, so entry k of both lists belongs together as long as the entity does not change in
// between.
void Entity::GetComponents(std::vector<IComponent*>& out) const {
    out.clear();
    for (int i = 0; i < totalComponents_; ++i) {
        if (componentAt(i) != nullptr) out.push_back(componentAt(i));
    }
}

void Entity::GetComponentIndices(std::vector<int>& out) const {
    out.clear();
    for (int i = 0; i < totalComponents_; ++i) {
        if (componentAt(i) != nullptr) out.push_back(i);
    }
}

// The entity stays enabled, so it can be given components again afterwards, and observers can add
// some even while the removal runs.
void Entity::RemoveAllComponents() {
    if (!enabled_) {
        throw EntityError("Cannot remove the components of " + ToString() + ": it is destroyed!",
                          "Do not change an entity after destroying it.");
    }
    std::exception_ptr firstError;
    detachAll(firstError);
    if (firstError) std::rethrow_exception(firstError);
}

void Entity::Destroy() {
    // destroying_ catches a callback that calls Destroy() again: enabled_ is still true then, so
    // that callbacks can read and change the components.
    if (!enabled_ || destroying_) {
        throw EntityError("Cannot destroy " + ToString() + ": it is destroyed already!",
                          "Destroy an entity once; check isEnabled() when unsure.");
    }
    destroying_ = true;
    std::exception_ptr firstError;
    // While this is above zero, RemoveOnDestroyEntity() blanks entries instead of erasing them,
    // which keeps the loop's index right.
    ++dispatchingDestroy_;
    // By index and moved out before the call: a callback may subscribe or unsubscribe.
    for (std::size_t i = 0; i < destroyCallbacks_.size(); ++i) {
        DestroyedCallback callback = std::move(destroyCallbacks_[i].second);
        destroyCallbacks_[i].second = nullptr;
        if (!callback) continue;
        try {
            callback(this);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    --dispatchingDestroy_;
    destroyCallbacks_.clear();
    // Runs even if a callback threw, so the context always hears of the end. After it only the
    // local firstError is used, not the entity's members.
    context_->OnEntityDestroyed(this, firstError);
    if (firstError) std::rethrow_exception(firstError);
}

void Entity::InternalDestroy(std::exception_ptr& firstError) {
    // Switched off before the records go: an observer that tries to add a component during the
    // teardown is refused by AddComponent().
    enabled_ = false;
    detachAll(firstError);
}

Entity::CallbackId Entity::OnDestroyEntity(DestroyedCallback callback) {
    // An empty callback uses up an id too but is not stored; removing that id later finds nothing
    // and does no harm.
    const CallbackId id = nextCallbackId_++;
    if (callback) destroyCallbacks_.emplace_back(id, std::move(callback));
    return id;
}

void Entity::RemoveOnDestroyEntity(CallbackId id) {
    auto it = std::find_if(destroyCallbacks_.begin(), destroyCallbacks_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == destroyCallbacks_.end()) return;
    // Erasing during the dispatch would skip a callback: if entry 1 is running and entry 0 goes,
    // entry 2 moves to place 1 and the loop continues at 2.
    if (dispatchingDestroy_ > 0) {
        it->second = nullptr;
    } else {
        destroyCallbacks_.erase(it);
    }
}

int Entity::retainCount() const { return retainCounter_ ? retainCounter_->retainCount() : ownOwners_.retainCount(); }

// Gives for example "Entity_5(0, 3)" when the context has no names for components 0 and 3, and
// "Entity_5()" without components.
std::string Entity::ToString() const {
    std::string out = "Entity_" + std::to_string(creationIndex_) + "(";
    bool first = true;
    for (int i = 0; i < totalComponents_; ++i) {
        if (componentAt(i) == nullptr) continue;
        if (!first) out += ", ";
        first = false;
        out += componentName(i);
    }
    out += ")";
    return out;
}

}  // namespace platform::ecs
