#include <algorithm>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

GroupBase::GroupBase(const Matcher& matcher) : matcher_(matcher) {}

GroupBase::~GroupBase() {
    dying_ = true;
    // A copy: observers forget the group and may remove themselves meanwhile.
    std::vector<IGroupObserver*> observers;
    observers.swap(observers_);
    for (IGroupObserver* o : observers) {
        if (o != nullptr) o->OnGroupDestroyed(*this);
    }
}

int GroupBase::count() const { return static_cast<int>(entities_.size()); }

bool GroupBase::ContainsEntity(const Entity* entity) const {
    if (entity == nullptr) return false;
    const int slot = entity->slot();
    if (slot < 0 || slot >= static_cast<int>(positionBySlot_.size())) return false;
    const int pos = positionBySlot_[slot];
    return pos >= 0 && entities_[pos] == entity;
}

void GroupBase::throwNotSingle() const {
    std::string list;
    for (Entity* e : entities_) list += "\n- " + e->ToString();
    throw EntityError("Cannot get the single entity of group " + matcher_.ToString() + ": it holds " +
                          std::to_string(entities_.size()) + " entities:" + list,
                      "A unique component may be on one entity only; check before adding it to another.");
}

void GroupBase::GetEntitiesBase(std::vector<Entity*>& buffer) const {
    buffer.assign(entities_.begin(), entities_.end());
}

void GroupBase::AddObserver(IGroupObserver* observer) {
    if (observer == nullptr || dying_) return;
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
    observers_.push_back(observer);
}

void GroupBase::RemoveObserver(IGroupObserver* observer) {
    if (observer == nullptr || dying_) return;
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) return;
    if (dispatching_ > 0) {
        *it = nullptr;  // compacted when the dispatch ends
        observersHaveGaps_ = true;
    } else {
        observers_.erase(it);
    }
}

void GroupBase::notify(Note note, Entity* entity, int index, IComponent* previous, IComponent* current,
                       std::exception_ptr& firstError) {
    if (observers_.empty()) return;
    ++dispatching_;
    // Observers added during the dispatch hear from the next change on.
    const std::size_t n = observers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        IGroupObserver* o = observers_[i];
        if (o == nullptr) continue;
        try {
            switch (note) {
                case Note::Added: o->OnEntityAdded(*this, entity, index, current); break;
                case Note::Removed: o->OnEntityRemoved(*this, entity, index, previous); break;
                case Note::Updated: o->OnEntityUpdated(*this, entity, index, previous, current); break;
            }
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (--dispatching_ == 0 && observersHaveGaps_) {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
        observersHaveGaps_ = false;
    }
}

bool GroupBase::addSilently(Entity* entity) {
    if (!entity->isEnabled()) return false;
    const int slot = entity->slot();
    if (slot >= static_cast<int>(positionBySlot_.size()))
        positionBySlot_.resize(static_cast<std::size_t>(slot) + 1, -1);
    if (positionBySlot_[slot] >= 0) return false;
    positionBySlot_[slot] = static_cast<int>(entities_.size());
    entities_.push_back(entity);
    entity->Retain(this);
    return true;
}

bool GroupBase::removeSilently(Entity* entity) {
    if (!ContainsEntity(entity)) return false;
    const int slot = entity->slot();
    const int pos = positionBySlot_[slot];
    Entity* last = entities_.back();
    entities_[pos] = last;
    positionBySlot_[last->slot()] = pos;
    entities_.pop_back();
    positionBySlot_[slot] = -1;
    return true;
}

void GroupBase::HandleEntitySilently(Entity* entity) {
    if (matcher_.Matches(*entity)) {
        addSilently(entity);
    } else if (removeSilently(entity)) {
        entity->Release(this);
    }
}

void GroupBase::HandleEntity(Entity* entity, int index, IComponent* component) {
    std::exception_ptr firstError;
    if (matcher_.Matches(*entity)) {
        if (addSilently(entity)) notify(Note::Added, entity, index, nullptr, component, firstError);
    } else if (removeSilently(entity)) {
        notify(Note::Removed, entity, index, component, nullptr, firstError);
        // Released after the observers: they still see a retained entity.
        entity->Release(this);
    }
    if (firstError) std::rethrow_exception(firstError);
}

void GroupBase::UpdateEntity(Entity* entity, int index, IComponent* previous, IComponent* current) {
    if (!ContainsEntity(entity)) return;
    std::exception_ptr firstError;
    notify(Note::Removed, entity, index, previous, nullptr, firstError);
    notify(Note::Added, entity, index, nullptr, current, firstError);
    notify(Note::Updated, entity, index, previous, current, firstError);
    if (firstError) std::rethrow_exception(firstError);
}

// ---------------------------------------------------------------------------------------

Collector::Collector(std::vector<GroupBase*> groups, std::vector<GroupEvent> events)
    : groups_(std::move(groups)), events_(std::move(events)) {
    if (groups_.size() != events_.size()) {
        throw EntityError("Cannot create a collector over " + std::to_string(groups_.size()) + " groups with " +
                              std::to_string(events_.size()) + " events!",
                          "Give one event per group.");
    }
    for (GroupBase* g : groups_) {
        if (g == nullptr)
            throw EntityError("Cannot create a collector over a null group!", "Pass groups of a context.");
        // Membership is kept by entity slot, which is only unique within one context.
        if (g->context() != groups_.front()->context()) {
            throw EntityError("Cannot create a collector over groups of different contexts!",
                              "Use one collector per context.");
        }
    }
    Activate();
}

Collector::~Collector() { Deactivate(); }

void Collector::Activate() {
    if (active_) return;
    active_ = true;
    for (GroupBase* g : groups_) g->AddObserver(this);
}

void Collector::Deactivate() {
    if (active_) {
        for (GroupBase* g : groups_) g->RemoveObserver(this);
        active_ = false;
    }
    ClearCollectedEntities();
}

void Collector::ClearCollectedEntities() {
    if (collected_.empty()) return;
    for (Entity* e : collected_) {
        collectedBySlot_[e->slot()] = 0;
        e->Release(this);  // a destroyed entity may go back to its context for reuse here
    }
    collected_.clear();
}

bool Collector::wants(const GroupBase& group, bool added) const {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i] != &group) continue;
        const GroupEvent ev = events_[i];
        if (ev == GroupEvent::AddedOrRemoved) return true;
        if (added ? ev == GroupEvent::Added : ev == GroupEvent::Removed) return true;
    }
    return false;
}

void Collector::OnEntityAdded(GroupBase& group, Entity* entity, int, IComponent*) {
    if (wants(group, true)) collect(entity);
}

void Collector::OnEntityRemoved(GroupBase& group, Entity* entity, int, IComponent*) {
    if (wants(group, false)) collect(entity);
}

void Collector::collect(Entity* entity) {
    const int slot = entity->slot();
    if (slot >= static_cast<int>(collectedBySlot_.size()))
        collectedBySlot_.resize(static_cast<std::size_t>(slot) + 1, 0);
    if (collectedBySlot_[slot]) return;
    entity->Retain(this);
    collectedBySlot_[slot] = 1;
    collected_.push_back(entity);
}

void Collector::OnGroupDestroyed(GroupBase& group) {
    // Every group of a collector belongs to the dying context: drop everything.
    ClearCollectedEntities();
    for (std::size_t i = 0; i < groups_.size();) {
        if (groups_[i] == &group) {
            groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
            events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace platform::ecs
