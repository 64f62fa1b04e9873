/*
 * Tells observers when entities enter, leave or are updated in a group, and gathers such entities
 * in collectors for later handling. A change reaches tell(), which walks the observer list;
 * collectors are served directly through collect(), others through their handlers. Observers may
 * subscribe and unsubscribe while they are being told, so dispatching_ counts running dispatches
 * and removed entries stay as gaps until the last one ends.
 */
#include <algorithm>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

GroupBase::GroupBase(const Matcher& matcher) : matcher_(matcher), singleIndex_(matcher.singleIndex()) {}

GroupBase::~GroupBase() {
    // Set first: from here on AddObserver() and RemoveObserver() return at once, so observers
    // reacting to the news cannot touch the list.
    dying_ = true;
    // A copy: observers forget the group and may remove themselves meanwhile.
    std::vector<ObserverEntry> observers;
    observers.swap(observers_);
    for (const ObserverEntry& o : observers) {
        if (o.observer != nullptr) o.observer->OnGroupDestroyed(*this);
    }
}

int GroupBase::count() const { return static_cast<int>(entities_.size()); }

void GroupBase::throwNotSingle() const {
    std::string list;
    for (Entity* e : entities_) list += "\n- " + e->ToString();
    throw EntityError("Cannot get the single entity of group " + matcher_.ToString() + ": it holds " +
                          std::to_string(entities_.size()) + " entities:" + list,
                      "A unique component may be on one entity only; check before adding it to another.");
}

// Hands out a copy, so the caller can change entities, and with them the membership, while walking
// the buffer.
void GroupBase::GetEntitiesBase(std::vector<Entity*>& buffer) const {
    buffer.assign(entities_.begin(), entities_.end());
}

namespace {

template <class Entries>
auto findObserver(Entries& entries, const IGroupObserver* observer) {
    return std::find_if(entries.begin(), entries.end(), [observer](const auto& e) { return e.observer == observer; });
}

}  // namespace

// The group keeps only the pointer, so an observer must remove itself before it dies. Adding it
// twice has no effect, and one RemoveObserver() is enough.
void GroupBase::AddObserver(IGroupObserver* observer) {
    if (observer == nullptr || dying_) return;
    if (findObserver(observers_, observer) != observers_.end()) return;
    ObserverEntry entry{observer, nullptr, false, false};
    // A collector's events per group are fixed when it is made.
    if (auto* collector = dynamic_cast<Collector*>(observer)) {
        entry.collector = collector;
        entry.collectsAdded = collector->wants(*this, true);
        entry.collectsRemoved = collector->wants(*this, false);
    }
    observers_.push_back(entry);
    // While this count is zero, tellEntered() and tellLeft() can take the short way for
    // collectors.
    if (entry.collector == nullptr) ++otherObservers_;
}

void GroupBase::RemoveObserver(IGroupObserver* observer) {
    if (observer == nullptr || dying_) return;
    auto it = findObserver(observers_, observer);
    if (it == observers_.end()) return;
    if (it->collector == nullptr) --otherObservers_;
    // tell() walks by index up to a size read at its start. Erasing now would shift entries under
    // it and leave that size beyond the end.
    if (dispatching_ > 0) {
        it->observer = nullptr;  // compacted when the dispatch ends
        observersHaveGaps_ = true;
    } else {
        observers_.erase(it);
    }
}

template <GroupBase::Note kNote>
void GroupBase::tell(Entity* entity, int index, IComponent* previous, IComponent* current,
                     std::exception_ptr& firstError) {
    // Observers added during the dispatch hear from the next change on.
    const std::size_t n = observers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy: an observer may add observers meanwhile.
        const ObserverEntry o = observers_[i];
        // The test has to be on observer: RemoveObserver() blanks that field alone, and the
        // collector pointer of a removed entry is still set.
        if (o.observer == nullptr) continue;
        try {
            if (o.collector != nullptr) {
                // What the collector's own handlers would do, without the calls.
                if (kNote == Note::Added ? o.collectsAdded : kNote == Note::Removed && o.collectsRemoved)
                    o.collector->collect(entity);
                continue;
            }
            if constexpr (kNote == Note::Added) {
                o.observer->OnEntityAdded(*this, entity, index, current);
            } else if constexpr (kNote == Note::Removed) {
                o.observer->OnEntityRemoved(*this, entity, index, previous);
            } else {
                o.observer->OnEntityUpdated(*this, entity, index, previous, current);
            }
        } catch (...) {
            // The remaining observers are still told; only the first error is kept for the caller.
            if (!firstError) firstError = std::current_exception();
        }
    }
}

void GroupBase::notify(Note note, Entity* entity, int index, IComponent* previous, IComponent* current,
                       std::exception_ptr& firstError) {
    ++dispatching_;
    // Meant for Added and Removed only: any other note would be told as Removed. Updates go
    // through notifyReplaced().
    if (note == Note::Added) {
        tell<Note::Added>(entity, index, previous, current, firstError);
    } else {
        tell<Note::Removed>(entity, index, previous, current, firstError);
    }
    endDispatch();
}

void GroupBase::tellEntered(Entity* entity, int index, IComponent* component, std::exception_ptr& firstError) {
    // Zero means that every subscribed observer is a collector, so no handler needs the index or
    // the record.
    if (otherObservers_ == 0) {
        collectOnly(entity, true, false, firstError);
    } else {
        notify(Note::Added, entity, index, nullptr, component, firstError);
    }
}

void GroupBase::tellLeft(Entity* entity, int index, IComponent* component, std::exception_ptr& firstError) {
    if (otherObservers_ == 0) {
        collectOnly(entity, false, true, firstError);
    } else {
        notify(Note::Removed, entity, index, component, nullptr, firstError);
    }
}

void GroupBase::notifyReplaced(Entity* entity, int index, IComponent* previous, IComponent* current,
                               std::exception_ptr& firstError) {
    // One dispatch spans all three rounds, so the list is not compacted between them. The order
    // matters to a primary entity index: Removed drops the old key before Added files the new one.
    ++dispatching_;
    tell<Note::Removed>(entity, index, previous, nullptr, firstError);
    tell<Note::Added>(entity, index, nullptr, current, firstError);
    tell<Note::Updated>(entity, index, previous, current, firstError);
    endDispatch();
}

void GroupBase::endDispatch() {
    // Dispatches nest when an observer changes an entity of this group. Only the outermost one
    // brings the count to 0, and only then is no loop left that relies on the positions.
    if (--dispatching_ == 0 && observersHaveGaps_) {
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                        [](const ObserverEntry& e) { return e.observer == nullptr; }),
                         observers_.end());
        observersHaveGaps_ = false;
    }
}

// -1 stands for "not a member". Slot 9 needs 10 entries, and the existing ones keep their values.
void GroupBase::growPositions(int slot) { positionBySlot_.resize(static_cast<std::size_t>(slot) + 1, -1); }

// Brings the membership in line with the matcher without telling observers. The group's hold is
// released only if the entity really was a member, which removeSilently() reports.
void GroupBase::HandleEntitySilently(Entity* entity) {
    if (matcher_.Matches(*entity)) {
        addSilently(entity);
    } else if (removeSilently(entity)) {
        entity->Release(this);
    }
}

// ---------------------------------------------------------------------------------------

Collector::Collector(std::vector<GroupBase*> groups, std::vector<GroupEvent> events)
    : groups_(std::move(groups)), events_(std::move(events)) {
    // events_[i] belongs to groups_[i], so the two lists must have the same length and change
    // together.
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
    // Comes after all checks: when the constructor throws, the destructor does not run, and a
    // group would be left with a pointer to a dead collector.
    Activate();
}

Collector::~Collector() { Deactivate(); }

void Collector::Activate() {
    if (active_) return;
    active_ = true;
    // A group may be listed twice, for instance with Added and with Removed. It takes the observer
    // once, and wants() joins the events of both entries.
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
    // The marks go first, while the collector still holds the entities: their slots may be read
    // for it, and after the release an entity may begin a new life.
    forgetCollected();
    for (Entity* e : collected_) e->Release(this);  // a destroyed entity may go back to its context for reuse here
    collected_.clear();
}

void Collector::forgetCollected() {
    // A large collection clears every mark at once, without reading the entities' slots.
    if (collected_.size() * 16 >= collectedBySlot_.size()) {
        std::fill(collectedBySlot_.begin(), collectedBySlot_.end(), 0);
    } else {
        for (Entity* e : collected_) collectedBySlot_[static_cast<std::size_t>(e->slot())] = 0;
    }
}

// True if at least one entry for the group covers the event; a group that is not listed gives
// false.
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

void Collector::growSlots(int slot) { collectedBySlot_.resize(static_cast<std::size_t>(slot) + 1, 0); }

void Collector::OnGroupDestroyed(GroupBase& group) {
    // Every group of a collector belongs to the dying context: drop everything.
    ClearCollectedEntities();
    for (std::size_t i = 0; i < groups_.size();) {
        if (groups_[i] == &group) {
            // i stays put after an erase, because the next entry has moved into its place. That
            // way repeated entries go as well, and a later Deactivate() no longer reaches the dead
            // group.
            groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
            events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace platform::ecs
