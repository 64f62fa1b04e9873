/*
 * Finds the one entity of a group that has a given key. The index observes its group: an entity
 * that enters is filed under the key read by getKey_, and one that leaves is taken out again.
 * index_ maps keys to entities, while keyBySlot_ and hasKeyBySlot_ remember per entity slot which
 * key it was filed under; add() and remove() must keep the three in step.
 */
#include "platform/ecs/ecs.h"

namespace platform::ecs {

PrimaryEntityIndexBase::PrimaryEntityIndexBase(std::string name, GroupBase* group, KeyFn getKey)
    : name_(std::move(name)), group_(group), getKey_(std::move(getKey)) {
    if (group_ == nullptr) {
        throw EntityError("Cannot create entity index '" + name_ + "' over a null group!",
                          "Pass a group of the context.");
    }
    if (!getKey_) {
        throw EntityError("Cannot create entity index '" + name_ + "' without a key function!",
                          "Pass a function that reads the key from the entity or its record.");
    }
    try {
        // Throws if two members share a key, and by then the group already holds a pointer to this
        // index, which has to be withdrawn.
        Activate();
    } catch (...) {
        Deactivate();  // the destructor will not run
        throw;
    }
}

PrimaryEntityIndexBase::~PrimaryEntityIndexBase() { Deactivate(); }

void PrimaryEntityIndexBase::Activate() {
    if (active_ || group_ == nullptr) return;
    // Set before the steps that may throw, or the Deactivate() in the constructor's handler would
    // return at once and leave the index registered.
    active_ = true;
    group_->AddObserver(this);
    if (ContextBase* context = group_->context()) context->registerUniqueIndex(this, true);
    const std::vector<int>& indices = group_->matcher().indices();
    for (Entity* e : group_->entitiesView()) {
        // Only a group over a single component has one obvious record to pass. For others getKey_
        // receives null and must read the key from the entity.
        IComponent* record = indices.size() == 1 ? e->GetComponent(indices.front()) : nullptr;
        add(e, record);
    }
}

void PrimaryEntityIndexBase::Deactivate() {
    if (!active_) return;
    active_ = false;
    if (group_ != nullptr) {
        group_->RemoveObserver(this);
        if (ContextBase* context = group_->context()) context->registerUniqueIndex(this, false);
    }
    index_.clear();
    keyBySlot_.clear();
    hasKeyBySlot_.clear();
}

Entity* PrimaryEntityIndexBase::GetEntityBase(long long key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

void PrimaryEntityIndexBase::OnEntityAdded(GroupBase&, Entity* entity, int, IComponent* component) {
    add(entity, component);
}

void PrimaryEntityIndexBase::OnEntityRemoved(GroupBase&, Entity* entity, int, IComponent*) { remove(entity); }

// The group is going away, so there is nothing to unsubscribe from. Clearing active_ and group_
// turns the destructor's Deactivate(), and a later Activate(), into no-ops.
void PrimaryEntityIndexBase::OnGroupDestroyed(GroupBase&) {
    active_ = false;
    group_ = nullptr;
    index_.clear();
    keyBySlot_.clear();
    hasKeyBySlot_.clear();
}

namespace {

[[noreturn]] void throwDuplicate(const std::string& name, long long key, const Entity* entity) {
    throw EntityError("Entity index '" + name + "' already has an entity for key " + std::to_string(key) +
                          ": cannot add " + entity->ToString() + "!",
                      "Keys of a primary entity index are unique; check GetEntity(key) first.");
}

}  // namespace

// Vets a record before it is attached, without changing the index. The key's present owner passes,
// so an entity may replace its record with one of the same key.
void PrimaryEntityIndexBase::checkChange(Entity* entity, int, IComponent* component) {
    // Only registered for a group over this one index: the entity is a member after the change.
    if (!active_ || component == nullptr || !entity->isEnabled()) return;
    const long long key = getKey_(entity, component);
    auto it = index_.find(key);
    if (it != index_.end() && it->second != entity) throwDuplicate(name_, key, entity);
}

void PrimaryEntityIndexBase::add(Entity* entity, IComponent* component) {
    const long long key = getKey_(entity, component);
    auto it = index_.find(key);
    // Tested before anything is written, so a duplicate leaves the index as it was.
    if (it != index_.end() && it->second != entity) throwDuplicate(name_, key, entity);
    const int slot = entity->slot();
    if (slot >= static_cast<int>(keyBySlot_.size())) {
        keyBySlot_.resize(static_cast<std::size_t>(slot) + 1, 0);
        hasKeyBySlot_.resize(static_cast<std::size_t>(slot) + 1, 0);
    }
    // Filed under another key still (a replace told as added only): move it.
    if (hasKeyBySlot_[slot] && keyBySlot_[slot] != key) remove(entity);
    index_[key] = entity;
    keyBySlot_[slot] = key;
    hasKeyBySlot_[slot] = 1;
}

// Uses the remembered key and not getKey_, since the record may have changed or gone by now. The
// separate mark is needed because 0 is a valid key. Removing an entity that was never filed does
// nothing.
void PrimaryEntityIndexBase::remove(Entity* entity) {
    const int slot = entity->slot();
    if (slot >= static_cast<int>(hasKeyBySlot_.size()) || !hasKeyBySlot_[slot]) return;
    auto it = index_.find(keyBySlot_[slot]);
    if (it != index_.end() && it->second == entity) index_.erase(it);
    hasKeyBySlot_[slot] = 0;
}

}  // namespace platform::ecs
