/*
 * Creates, recycles and destroys a context's entities and makes the groups over them. Destruction
 * moves an entity from the alive list to the retained one, and the release that drops its count to
 * zero moves it on to the reusable list, where creation looks before asking the factory. Arrays of
 * positions by slot mirror the alive and retained lists, so leaving either takes constant time; a
 * list and its array must change together.
 */
#include <algorithm>
#include <unordered_set>

#include "platform/ecs/ecs.h"

namespace platform::ecs {

namespace {

void checkSize(const ContextInfo& info, const char* what, std::size_t size, int total) {
    if (size != 0 && size != static_cast<std::size_t>(total)) {
        throw EntityError("Cannot create context '" + info.name + "': " + what + " has " + std::to_string(size) +
                              " entries for " + std::to_string(total) + " components!",
                          "Give one entry per component index, or none.");
    }
}

// Every pooled record once (a pool may hold a shared flag instance many times, never
// deleted); the pools are left empty.
void takePooledRecords(std::vector<std::vector<IComponent*>>& pools, const std::vector<IComponent*>& shared,
                       std::unordered_set<IComponent*>& records) {
    for (auto& pool : pools) {
        for (IComponent* c : pool) {
            // Shared instances are filtered out because the framework must not delete them, and
            // the set folds repeated pointers into one, so the caller deletes a record once.
            if (c != nullptr && std::find(shared.begin(), shared.end(), c) == shared.end()) records.insert(c);
        }
        pool.clear();
    }
}

}  // namespace

ContextBase::ContextBase(int totalComponents, int startCreationIndex, ContextInfo info,
                         RetainCounterFactory retainCounterFactory, EntityFactory entityFactory)
    : totalComponents_(totalComponents),
      startCreationIndex_(startCreationIndex),
      creationIndex_(startCreationIndex),
      info_(std::move(info)),
      retainCounterFactory_(std::move(retainCounterFactory)),
      entityFactory_(std::move(entityFactory)) {
    if (totalComponents_ < 0) {
        throw EntityError("Cannot create context '" + info_.name + "' with a negative component count!",
                          "Pass the components lookup's total.");
    }
    if (!entityFactory_) {
        throw EntityError("Cannot create context '" + info_.name + "' without an entity factory!",
                          "Pass a function that makes a new entity of the context's entity class.");
    }
    checkSize(info_, "componentNames", info_.componentNames.size(), totalComponents_);
    checkSize(info_, "componentTypes", info_.componentTypes.size(), totalComponents_);
    checkSize(info_, "sharedInstances", info_.sharedInstances.size(), totalComponents_);
    // An empty list passed the check, so it is padded with nulls to one entry per index. isShared
    // can then be true for null, which is why the destructor tests for null first.
    info_.sharedInstances.resize(static_cast<std::size_t>(totalComponents_), nullptr);
    pools_.resize(static_cast<std::size_t>(totalComponents_));
    groupsForIndex_.resize(static_cast<std::size_t>(totalComponents_));
    uniqueIndicesForIndex_.resize(static_cast<std::size_t>(totalComponents_));
}

ContextBase::~ContextBase() {
    // From here on OnEntityReleased returns at once, so releases made while the indices and groups
    // go leave the retained and reusable lists alone.
    tearingDown_ = true;
    for (auto& index : indices_) index->Deactivate();
    indices_.clear();
    // Groups tell their collectors, which let go of the entities.
    groupsForIndex_.clear();
    singleIndexGroups_.clear();
    groups_.clear();

    // Every record once; a pool may hold a shared flag instance many times, never deleted.
    std::unordered_set<IComponent*> records;
    for (auto& entity : allEntityObjects_) {
        for (int i = 0; i < entity->totalComponents_; ++i) {
            IComponent*& c = entity->componentAt(i);
            if (c != nullptr && !isShared(c)) records.insert(c);
            c = nullptr;
        }
        entity->attached_ = 0;
    }
    takePooledRecords(pools_, info_.sharedInstances, records);
    for (IComponent* c : records) delete c;
    allEntityObjects_.clear();
}

bool ContextBase::isShared(IComponent* c) const {
    return std::find(info_.sharedInstances.begin(), info_.sharedInstances.end(), c) != info_.sharedInstances.end();
}

void ContextBase::checkIndex(int index) const {
    if (index < 0 || index >= totalComponents_) {
        throw EntityError("Component index " + std::to_string(index) + " is not one of context '" + info_.name +
                              "' (it has " + std::to_string(totalComponents_) + ")!",
                          "Use an index of the context's components lookup.");
    }
}

// Gives a new entity its column in a block of 64 * totalComponents_ pointers, which make_unique
// sets to null, meaning absent. Neighbouring indices of one entity lie 64 pointers apart. With 3
// components a block has 192 pointers; its second entity gets column 1 and finds component 2 at 2
// * 64 + 1 = 129. Without components there is nothing to point to.
IComponent** ContextBase::takeComponentColumn() {
    if (totalComponents_ == 0) return nullptr;
    constexpr int kEntities = static_cast<int>(Entity::kBlockEntities);
    if (columnsLeftInBlock_ == 0) {
        componentBlocks_.push_back(std::make_unique<IComponent*[]>(Entity::kBlockEntities * totalComponents_));
        columnsLeftInBlock_ = kEntities;
    }
    const int column = kEntities - columnsLeftInBlock_--;
    return componentBlocks_.back().get() + column;
}

Entity* ContextBase::CreateEntityBase() {
    Entity* entity = nullptr;
    // A reused entity keeps its slot and component column but gets a fresh creation index.
    if (!reusable_.empty()) {
        entity = reusable_.back();
        reusable_.pop_back();
        entity->Reactivate(creationIndex_++);
    } else {
        std::unique_ptr<Entity> made(entityFactory_());
        if (!made) {
            throw EntityError("Cannot create an entity in context '" + info_.name + "': the factory gave none!",
                              "The entity factory must return a new entity.");
        }
        entity = made.get();
        // The slot is the object's coming place in allEntityObjects_; both position arrays grow
        // along with it, so one slot indexes all three.
        const int slot = static_cast<int>(allEntityObjects_.size());
        // None: the entity's built-in owner-checking counter.
        std::unique_ptr<IRetainCounter> retainCounter = retainCounterFactory_ ? retainCounterFactory_(entity) : nullptr;
        // Both factories have run by now, so an exception from either uses up no column or slot.
        IComponent** column = takeComponentColumn();
        entityPositionBySlot_.push_back(-1);
        retainedPositionBySlot_.push_back(-1);
        allEntityObjects_.push_back(std::move(made));
        entity->Initialize(this, creationIndex_++, slot, column, std::move(retainCounter));
    }
    // The context's own retain keeps a live entity's count above zero; OnEntityDestroyed gives it
    // back.
    entity->Retain(this);
    entityPositionBySlot_[entity->slot()] = static_cast<int>(entities_.size());
    entities_.push_back(entity);
    return entity;
}

bool ContextBase::HasEntity(const Entity* entity) const {
    if (entity == nullptr || entity->context_ != this) return false;
    const int slot = entity->slot();
    return slot >= 0 && slot < static_cast<int>(entityPositionBySlot_.size()) && entityPositionBySlot_[slot] >= 0;
}

int ContextBase::count() const { return static_cast<int>(entities_.size()); }
int ContextBase::reusableEntitiesCount() const { return static_cast<int>(reusable_.size()); }
int ContextBase::retainedEntitiesCount() const { return static_cast<int>(retained_.size()); }

void ContextBase::GetEntitiesBase(std::vector<Entity*>& buffer) const {
    buffer.assign(entities_.begin(), entities_.end());
}

void ContextBase::DestroyAllEntities() {
    std::vector<Entity*> snapshot(entities_);
    std::exception_ptr firstError;
    for (Entity* e : snapshot) {
        // A destroy callback may already have destroyed a later entity of the snapshot, or this
        // call may come from inside one; destroying such an entity again would throw.
        if (!e->isEnabled() || e->destroying_) continue;
        try {
            e->Destroy();
        } catch (...) {
            // One failure does not stop the rest. The first error is rethrown after the loop and
            // takes precedence over the report of retained entities.
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
    if (!retained_.empty()) {
        std::string list;
        for (Entity* e : retained_) {
            list += "\n- " + e->ToString() + " retained " + std::to_string(e->retainCount()) + " time(s)";
        }
        throw EntityError("Context '" + info_.name + "' still has " + std::to_string(retained_.size()) +
                              " retained entities after destroying all:" + list,
                          "Clear collectors and reactive systems and unlink views before destroying all entities.");
    }
}

GroupBase* ContextBase::FindOrMakeGroup(const Matcher& matcher) {
    auto it = groups_.find(matcher);
    if (it != groups_.end()) return it->second.get();
    if (matcher.indices().empty()) {
        throw EntityError("Cannot make a group of context '" + info_.name + "' for a matcher without indices!",
                          "Build the matcher with AllOf or AnyOf over component indices.");
    }
    // Checked before the group is built, because groupsForIndex_ is indexed with these values
    // below without a check.
    for (int index : matcher.indices()) checkIndex(index);
    std::unique_ptr<GroupBase> group(NewGroup(matcher));
    group->context_ = this;
    // Nobody can observe the new group yet, so the entities already alive enter without events.
    for (Entity* e : entities_) group->HandleEntitySilently(e);
    GroupBase* raw = group.get();
    groups_.emplace(matcher, std::move(group));
    // A matcher over indices 2 and 5 puts the group in both lists, so a change to either component
    // re-matches the entity.
    for (int index : matcher.indices()) groupsForIndex_[index].push_back(raw);
    if (const int index = matcher.singleIndex(); index >= 0) {
        // Sized on first use; until then GetGroupBase sees an empty vector and falls through to
        // the map lookup.
        singleIndexGroups_.resize(static_cast<std::size_t>(totalComponents_), nullptr);
        singleIndexGroups_[static_cast<std::size_t>(index)] = raw;
    }
    return raw;
}

std::unique_ptr<Collector> ContextBase::CreateCollector(const Matcher& matcher, GroupEvent event) {
    return std::make_unique<Collector>(std::vector<GroupBase*>{GetGroupBase(matcher)}, std::vector<GroupEvent>{event});
}

void ContextBase::AddEntityIndex(std::unique_ptr<IEntityIndex> index) {
    if (!index) throw EntityError("Cannot add a null entity index to context '" + info_.name + "'!", "Pass an index.");
    for (const auto& existing : indices_) {
        if (existing->name() == index->name()) {
            throw EntityError(
                "Cannot add entity index '" + index->name() + "' to context '" + info_.name + "': the name is taken!",
                "Give every entity index of a context its own name.");
        }
    }
    indices_.push_back(std::move(index));
}

IEntityIndex* ContextBase::GetEntityIndex(const std::string& name) const {
    for (const auto& index : indices_) {
        if (index->name() == name) return index.get();
    }
    throw EntityError("Context '" + info_.name + "' has no entity index '" + name + "'!",
                      "Add the index with AddEntityIndex() before looking it up.");
}

void ContextBase::DeactivateAndRemoveEntityIndices() {
    for (auto& index : indices_) index->Deactivate();
    indices_.clear();
}

void ContextBase::ClearComponentPools() {
    std::unordered_set<IComponent*> records;
    takePooledRecords(pools_, info_.sharedInstances, records);
    for (IComponent* c : records) delete c;
}

void ContextBase::Reset() {
    // Comes first because it hands attached records back to the pools, which are then freed. If it
    // throws, the creation index is not reset and the pools are not cleared. Groups and entity
    // objects outlive a reset.
    DestroyAllEntities();
    creationIndex_ = startCreationIndex_;
    ClearComponentPools();
}

void ContextBase::registerUniqueIndex(PrimaryEntityIndexBase* index, bool add) {
    const std::vector<int>& indices = index->group_->matcher().indices();
    // With several indices the key is known only once the record is attached, so such an index
    // cannot refuse a change beforehand and is not listed.
    if (indices.size() != 1) return;
    auto& list = uniqueIndicesForIndex_[indices.front()];
    auto it = std::find(list.begin(), list.end(), index);
    if (add && it == list.end()) list.push_back(index);
    if (!add && it != list.end()) list.erase(it);
}

void ContextBase::checkUniqueKeysSlow(Entity* e, int index, IComponent* c) {
    for (PrimaryEntityIndexBase* unique : uniqueIndicesForIndex_[index]) unique->checkChange(e, index, c);
}

void ContextBase::OnEntityDestroyed(Entity* e, std::exception_ptr& firstError) {
    const int slot = e->slot();
    const int pos = entityPositionBySlot_[slot];
    if (pos >= 0) {
        // Swap removal: with A, B, C, D alive, destroying B puts D at position 1 and leaves A, D,
        // C. The -1 is written last so that it also stands when the destroyed entity is itself the
        // last one.
        Entity* last = entities_.back();
        entities_[pos] = last;
        entityPositionBySlot_[last->slot()] = pos;
        entities_.pop_back();
        entityPositionBySlot_[slot] = -1;
    }
    e->InternalDestroy(firstError);
    // Listed as retained before the context lets go: the release below may reach OnEntityReleased,
    // which needs this position to move the entity on.
    retainedPositionBySlot_[slot] = static_cast<int>(retained_.size());
    retained_.push_back(e);
    e->Release(this);  // moves it to the reusable ones when nobody else retains it
}

void ContextBase::OnEntityReleased(Entity* e) {
    if (tearingDown_ || e->isEnabled()) return;
    const int slot = e->slot();
    const int pos = retainedPositionBySlot_[slot];
    // Not in the retained list, so there is nothing to move; pushing an entity that is already
    // reusable would let two creations share one object.
    if (pos < 0) return;
    Entity* last = retained_.back();
    retained_[pos] = last;
    retainedPositionBySlot_[last->slot()] = pos;
    retained_.pop_back();
    retainedPositionBySlot_[slot] = -1;
    reusable_.push_back(e);
}

}  // namespace platform::ecs
