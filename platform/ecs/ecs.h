#pragma once
// Our entity-component-system framework. Contexts own entities and component records;
// everything else refers to them by raw non-owning pointers.
//
// This header is the framework's whole public interface. Generated entity code (entity/)
// and hand-written systems use only what is declared here.
//
// Iteration orders (all deterministic, none depends on addresses or hashing):
// - context entities and group members: the order in which they entered; when one leaves,
//   the last one takes its place (swap removal);
// - reusable entities: the last destroyed-and-released entity is reused first;
// - collectors: the order of first collection since the last clear;
// - group observers: the order they were added;
// - system groups: the order of adding, depth-first for nested groups;
// - destroy callbacks: the order of subscription.
//
// Errors: every misuse throws EntityError; the refusals listed per operation are raised before
// anything changes. When an observer (a collector, an entity index over several indices, your
// own IGroupObserver) throws while being told of a change, the change itself stands: every
// group and observer is still updated and the first error is rethrown afterwards (only a flag
// set through WriteFlag is taken back first).
// Lifetimes: entity links must be unlinked before their entity's context goes. Collectors,
// entity indices and reactive systems may be deleted after their context (they let go of its
// groups when it goes) but must not be used then.

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The per-change paths are small and run millions of times a second: always inlined.
#define HEX_ECS_HOT [[gnu::always_inline]] inline

namespace platform::ecs {

class Entity;
namespace detail {
// Walks over many entities wait on memory: each entity's counter and its first fields are
// fetched a few entities ahead.
inline constexpr std::size_t kAhead = 8;
HEX_ECS_HOT void Prefetch(const Entity* e) {
    const char* p = reinterpret_cast<const char*>(e);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
}
}  // namespace detail

// The framework's one error type: a message and a hint on how to avoid it.
// what() is the message, a line break, then the hint (the message alone without a hint).
class EntityError : public std::runtime_error {
public:
    EntityError(std::string message, std::string hint);
    const std::string& message() const { return message_; }
    const std::string& hint() const { return hint_; }

private:
    std::string message_;
    std::string hint_;
};

// Base of every component record. Records are plain data; the context pools them per index.
struct IComponent {
    virtual ~IComponent() = default;
    // Full type name as "Core.PlayerData.PlayerMoneyComponent".
    virtual const char* fullTypeName() const = 0;
};

class Entity;
class ContextBase;
class GroupBase;
class Collector;

// Static description of a context, filled once by the generated lookup.
struct ContextInfo {
    std::string name;                         // "Game"
    std::vector<std::string> componentNames;  // in index order
    std::vector<std::string> componentTypes;  // full type names, in index order
    // Per index: the entity class's shared flag instance, or nullptr for data components.
    // Shared instances are never deleted by the framework.
    std::vector<IComponent*> sharedInstances;
};

// ---------------------------------------------------------------------------------------
// Retain counting. A destroyed entity stays alive (not reused) while any owner retains it.

class IRetainCounter {
public:
    virtual ~IRetainCounter() = default;
    virtual int retainCount() const = 0;
    virtual void Retain(const void* owner) = 0;   // owner-checking: throws EntityError if already retained by owner
    virtual void Release(const void* owner) = 0;  // throws EntityError if owner does not retain
};
// The owner-checking counter: keeps the set of owners, the first eight in place (no allocation
// once its capacity fits). Owners come and go in roughly stack order, so the searches run from
// the back. Every entity has one built in, used whenever its counter is of this kind.
class OwnerCheckingRetainCounter final : public IRetainCounter {
public:
    explicit OwnerCheckingRetainCounter(Entity* entity) : entity_(entity) {}
    OwnerCheckingRetainCounter(const OwnerCheckingRetainCounter&) = delete;
    OwnerCheckingRetainCounter& operator=(const OwnerCheckingRetainCounter&) = delete;
    int retainCount() const override { return count_; }
    void Retain(const void* owner) override { retain(owner); }
    void Release(const void* owner) override { release(owner); }

    HEX_ECS_HOT void retain(const void* owner) {
        for (int i = count_; i-- > 0;) {
            if (owners_[i] == owner) [[unlikely]]
                throwRetainedAlready();
        }
        if (count_ == capacity_) [[unlikely]]
            grow();
        owners_[count_++] = owner;
    }
    // `to` takes over the retain of `from`, in its place among the owners.
    HEX_ECS_HOT void pass(const void* from, const void* to) {
        int found = -1;
        for (int i = count_; i-- > 0;) {
            if (owners_[i] == to) [[unlikely]]
                throwRetainedAlready();
            if (owners_[i] == from) found = i;
        }
        if (found < 0) [[unlikely]]
            throwNotRetained();
        owners_[found] = to;
    }
    // Returns the owners left.
    HEX_ECS_HOT int release(const void* owner) {
        for (int i = count_; i-- > 0;) {
            if (owners_[i] == owner) {
                owners_[i] = owners_[--count_];
                return count_;
            }
        }
        throwNotRetained();
    }

private:
    static constexpr int kInPlace = 8;
    [[noreturn]] void throwRetainedAlready() const;
    [[noreturn]] void throwNotRetained() const;
    void grow();
    const void** owners_ = inPlace_;  // inPlace_ or more_'s storage
    int count_ = 0;
    int capacity_ = kInPlace;
    const void* inPlace_[kInPlace];
    Entity* entity_;
    std::vector<const void*> more_;
};
std::unique_ptr<IRetainCounter> MakeOwnerCheckingRetainCounter(Entity* entity);
using RetainCounterFactory = std::function<std::unique_ptr<IRetainCounter>(Entity*)>;
using EntityFactory = std::function<Entity*()>;

// ---------------------------------------------------------------------------------------
// Matcher: all-of and any-of index sets (no none-of). Equal index sets are equal matchers.
// Combining matchers: AllOf(matchers) takes single-index and pure all-of matchers, AnyOf(matchers)
// single-index and pure any-of ones (anything else would change the meaning: EntityError).
// A matcher without indices matches every entity, but no group can be made for it.

class Matcher {
public:
    Matcher() = default;
    static Matcher AllOf(std::initializer_list<int> indices);
    static Matcher AllOf(std::initializer_list<const Matcher*> matchers);
    static Matcher AnyOf(std::initializer_list<int> indices);
    static Matcher AnyOf(std::initializer_list<const Matcher*> matchers);
    static Matcher AllOf(const std::vector<int>& indices);
    static Matcher AnyOf(const std::vector<int>& indices);

    // For readable messages: "AllOf(PlayerMoney)". The names pointer must outlive the matcher.
    void componentNames(const std::vector<std::string>* names) { names_ = names; }
    const std::vector<std::string>* componentNames() const { return names_; }

    const std::vector<int>& allOfIndices() const { return allOf_; }
    const std::vector<int>& anyOfIndices() const { return anyOf_; }
    // Sorted union of every index the matcher looks at.
    const std::vector<int>& indices() const { return indices_; }
    // The index of an AllOf(one index) matcher, else -1.
    int singleIndex() const { return allOf_.size() == 1 && anyOf_.empty() ? allOf_.front() : -1; }

    HEX_ECS_HOT bool Matches(const Entity& entity) const;
    bool operator==(const Matcher& other) const { return allOf_ == other.allOf_ && anyOf_ == other.anyOf_; }
    std::size_t hash() const { return hash_; }
    std::string ToString() const;

private:
    void finish();
    std::vector<int> allOf_, anyOf_, indices_;  // each sorted, unique
    std::size_t hash_ = 0;
    const std::vector<std::string>* names_ = nullptr;
};

struct MatcherHash {
    std::size_t operator()(const Matcher& m) const { return m.hash(); }
};

// ---------------------------------------------------------------------------------------
// Entity

class Entity {
public:
    using DestroyedCallback = std::function<void(Entity*)>;
    using CallbackId = std::uint64_t;

    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    int creationIndex() const { return creationIndex_; }
    // Stable per entity object; groups and collectors index by it.
    int slot() const { return slot_; }
    // False once destroyed (until the context reuses the object).
    bool isEnabled() const { return enabled_; }
    // The number of component indices of the context (not the number attached).
    int totalComponents() const { return totalComponents_; }
    ContextBase* context() const { return context_; }
    const ContextInfo& contextInfo() const;

    // Throws EntityError when the index is present already, the record is null, or the entity
    // is destroyed. On these refusals nothing changes and the record stays the caller's.
    void AddComponent(int index, IComponent* component);
    // Throws EntityError when absent or destroyed. The record goes back to the pool.
    void RemoveComponent(int index);
    // Adds when absent; when present the old record goes back to the pool and every group
    // holding the entity reports removed, added and updated (so collectors collect again).
    // Replacing with the record already attached reports the same but pools nothing.
    // A null record removes the component when present and does nothing otherwise.
    // Throws EntityError when the entity is destroyed.
    void ReplaceComponent(int index, IComponent* component);
    // Sets or clears a flag (a component without data). Writing the state the entity has
    // changes nothing. Setting takes the last record of the index's pool, or `shared` when the
    // pool is empty; clearing returns the record to the pool. Groups and observers hear of it
    // as of an add or a removal, with the same refusals (a refused record goes back to the
    // pool). A set that an observer refuses (a duplicate key) is taken back before the first
    // error is rethrown, so no half-made change stays behind.
    HEX_ECS_HOT void WriteFlag(int index, bool value, IComponent* shared) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(totalComponents_)) [[unlikely]] {
            if (value) refuse(Refusal::AddIndex, index);
            return;  // an unknown index is never present
        }
        if ((componentAt(index) != nullptr) == value) return;
        if (value) {
            setFlag(index, shared);
        } else {
            clearFlag(index);
        }
    }
    // Throws EntityError when absent.
    IComponent* GetComponent(int index) const {
        if (!HasComponent(index)) [[unlikely]]
            throwMissingComponent(index);
        return componentAt(index);
    }
    bool HasComponent(int index) const {
        return static_cast<unsigned>(index) < static_cast<unsigned>(totalComponents_) && componentAt(index) != nullptr;
    }
    bool HasComponents(const std::vector<int>& indices) const;
    bool HasAnyComponent(const std::vector<int>& indices) const;
    // The attached components in index order, into a caller-owned buffer (cleared first).
    void GetComponents(std::vector<IComponent*>& out) const;
    void GetComponentIndices(std::vector<int>& out) const;
    void RemoveAllComponents();

    // The context's pool of spare records for an index.
    inline std::vector<IComponent*>& GetComponentPool(int index);
    // A record of type T for the index: from the pool when one is free, else new.
    // The caller assigns every field before adding it.
    template <class T>
    T* CreateComponent(int index) {
        auto& pool = GetComponentPool(index);
        if (!pool.empty()) {
            IComponent* c = pool.back();
            pool.pop_back();
            return static_cast<T*>(c);
        }
        return new T();
    }

    // Raises the destroy notification, then removes every component (leaving every group)
    // and goes back to the context's pool once nothing retains it. Destroying twice (also from
    // inside a destroy callback) throws EntityError. If a callback or an observer throws, the
    // destruction still completes and the first error is rethrown at the end.
    void Destroy();

    // Destroy notification (the entity-bound views subscribe). Called, in subscription order,
    // before the entity's components are removed; callbacks may unsubscribe themselves or
    // others. Subscriptions end with the destruction. Ids are never reused, so a stale id
    // removes nothing.
    CallbackId OnDestroyEntity(DestroyedCallback callback);
    void RemoveOnDestroyEntity(CallbackId id);

    int retainCount() const;
    HEX_ECS_HOT void Retain(const void* owner) {
        if (!retainCounter_) {
            ownOwners_.retain(owner);
        } else {
            retainCounter_->Retain(owner);
        }
    }
    HEX_ECS_HOT void Release(const void* owner);
    // `to` retains the entity instead of `from` (the owner checks of Retain and Release hold);
    // the count never drops meanwhile.
    HEX_ECS_HOT void PassRetain(const void* from, const void* to) {
        if (!retainCounter_) {
            ownOwners_.pass(from, to);
        } else {
            retainCounter_->Retain(to);
            retainCounter_->Release(from);
        }
    }

    std::string ToString() const;

protected:
    Entity();

private:
    friend class ContextBase;
    void Initialize(ContextBase* context, int creationIndex, int slot, IComponent** components,
                    std::unique_ptr<IRetainCounter> retainCounter);
    void Reactivate(int creationIndex);
    void InternalDestroy(std::exception_ptr& firstError);
    HEX_ECS_HOT void detach(int index, std::exception_ptr& firstError);
    void setFlag(int index, IComponent* shared);
    void clearFlag(int index);
    void detachAll(std::exception_ptr& firstError);
    void checkIndex(int index, const char* action) const;
    enum class Refusal {
        AddIndex,
        AddDestroyed,
        AddNull,
        AddPresent,
        RemoveIndex,
        RemoveDestroyed,
        RemoveAbsent,
        ReplaceIndex,
        ReplaceDestroyed
    };
    [[noreturn, gnu::cold, gnu::noinline]] void refuse(Refusal refusal, int index) const;
    [[noreturn]] void throwMissingComponent(int index) const;
    std::string componentName(int index) const;

    // The context keeps the component records of 64 entities together, index by index, so that
    // reading one component of many entities made together reads neighbouring memory.
    static constexpr std::size_t kBlockEntities = 64;
    IComponent*& componentAt(int index) const { return components_[static_cast<std::size_t>(index) * kBlockEntities]; }

    ContextBase* context_ = nullptr;
    // This entity's column of its block; nullptr where a component is absent.
    IComponent** components_ = nullptr;
    int totalComponents_ = 0;
    int attached_ = 0;  // components present, so destruction stops after the last one
    int creationIndex_ = 0;
    int slot_ = -1;
    bool enabled_ = false;
    bool destroying_ = false;
    OwnerCheckingRetainCounter ownOwners_{this};
    std::unique_ptr<IRetainCounter> retainCounter_;  // only a counter of another kind
    std::vector<std::pair<CallbackId, DestroyedCallback>> destroyCallbacks_;
    CallbackId nextCallbackId_ = 1;
    int dispatchingDestroy_ = 0;
};

// ---------------------------------------------------------------------------------------
// Groups

enum class GroupEvent { Added, Removed, AddedOrRemoved };

// Observers are told in the order they were added. An observer added while a change is being
// reported hears from the next change on; one removed meanwhile hears nothing more. An observer
// must be removed from its groups before it dies (collectors and indices do this themselves).
class IGroupObserver {
public:
    virtual ~IGroupObserver() = default;
    // The group is being deleted (its context goes); the observer must forget it.
    virtual void OnGroupDestroyed(GroupBase& /*group*/) {}
    virtual void OnEntityAdded(GroupBase& group, Entity* entity, int index, IComponent* component) = 0;
    virtual void OnEntityRemoved(GroupBase& group, Entity* entity, int index, IComponent* component) = 0;
    virtual void OnEntityUpdated(GroupBase& group, Entity* entity, int index, IComponent* previous,
                                 IComponent* current) = 0;
};

// A live set of a context's entities matching a matcher. Members are kept in the order they
// entered; when one leaves, the last member takes its place. A group retains its members.
class GroupBase {
public:
    virtual ~GroupBase();
    const Matcher& matcher() const { return matcher_; }
    int count() const;
    bool ContainsEntity(const Entity* entity) const {
        if (entity == nullptr) return false;
        const int slot = entity->slot();
        if (slot < 0 || slot >= static_cast<int>(positionBySlot_.size())) return false;
        const int pos = positionBySlot_[static_cast<std::size_t>(slot)];
        return pos >= 0 && entities_[static_cast<std::size_t>(pos)] == entity;
    }
    // The one entity, nullptr when empty; EntityError when it holds more than one.
    Entity* GetSingleEntityBase() const {
        if (entities_.size() <= 1) return entities_.empty() ? nullptr : entities_.front();
        throwNotSingle();
    }
    // A snapshot into a caller-owned buffer (cleared first): safe to iterate while entities
    // are changed or destroyed.
    void GetEntitiesBase(std::vector<Entity*>& buffer) const;
    // Direct view of the members; invalid after any change to the group.
    const std::vector<Entity*>& entitiesView() const { return entities_; }
    ContextBase* context() const { return context_; }

    void AddObserver(IGroupObserver* observer);
    void RemoveObserver(IGroupObserver* observer);

protected:
    explicit GroupBase(const Matcher& matcher);

private:
    friend class ContextBase;
    // Called by the context on every change that touches one of the matcher's indices. They
    // finish their work before rethrowing the first error an observer raised.
    [[noreturn]] void throwNotSingle() const;
    // Observers' errors go to firstError (the first one is kept).
    void HandleEntitySilently(Entity* entity);
    // `attached`: whether the change at `index` attached a record (an add) or detached one.
    HEX_ECS_HOT void HandleEntity(Entity* entity, int index, IComponent* component, bool attached,
                                  std::exception_ptr& firstError);
    HEX_ECS_HOT void UpdateEntity(Entity* entity, int index, IComponent* previous, IComponent* current,
                                  std::exception_ptr& firstError);
    HEX_ECS_HOT bool addSilently(Entity* entity);
    HEX_ECS_HOT bool removeSilently(Entity* entity);  // does not release
    void growPositions(int slot);
    enum class Note { Added, Removed, Updated };
    // Added or Removed.
    void notify(Note note, Entity* entity, int index, IComponent* previous, IComponent* current,
                std::exception_ptr& firstError);
    // Removed, added, updated: each to every observer before the next.
    void notifyReplaced(Entity* entity, int index, IComponent* previous, IComponent* current,
                        std::exception_ptr& firstError);
    template <Note kNote>
    void tell(Entity* entity, int index, IComponent* previous, IComponent* current, std::exception_ptr& firstError);
    void endDispatch();
    HEX_ECS_HOT void collectOnly(Entity* entity, bool added, bool removed, std::exception_ptr& firstError);
    // A member came or went: out of line, so that the membership change stays short.
    void tellEntered(Entity* entity, int index, IComponent* component, std::exception_ptr& firstError);
    void tellLeft(Entity* entity, int index, IComponent* component, std::exception_ptr& firstError);

    // A collector is told directly, and only of the events it collects from this group.
    struct ObserverEntry {
        IGroupObserver* observer;  // nullptr: removed while dispatching
        Collector* collector;
        bool collectsAdded;
        bool collectsRemoved;
    };

    Matcher matcher_;
    int singleIndex_;  // the index of an AllOf(one index) matcher, else -1
    ContextBase* context_ = nullptr;
    std::vector<Entity*> entities_;
    std::vector<int> positionBySlot_;  // -1 when not a member
    std::vector<ObserverEntry> observers_;
    int dispatching_ = 0;
    bool observersHaveGaps_ = false;
    int otherObservers_ = 0;  // observers that are not collectors
    bool dying_ = false;
};

template <class TEntity>
class Group : public GroupBase {
public:
    explicit Group(const Matcher& matcher) : GroupBase(matcher) {}
    TEntity* GetSingleEntity() const { return static_cast<TEntity*>(GetSingleEntityBase()); }
    // Snapshot copy (allocates; use the buffer form on per-frame paths).
    std::vector<TEntity*> GetEntities() const {
        std::vector<TEntity*> out;
        out.reserve(entitiesView().size());
        for (Entity* e : entitiesView()) out.push_back(static_cast<TEntity*>(e));
        return out;
    }
    void GetEntities(std::vector<TEntity*>& buffer) const {
        buffer.clear();
        for (Entity* e : entitiesView()) buffer.push_back(static_cast<TEntity*>(e));
    }
};

// ---------------------------------------------------------------------------------------
// Collector: gathers entities that entered (or left) its groups until cleared. Retains them.
// Active from construction on; Deactivate stops collecting and clears the collection.

class Collector : public IGroupObserver {
public:
    // One event per group; EntityError when the counts differ or a group is null.
    Collector(std::vector<GroupBase*> groups, std::vector<GroupEvent> events);
    ~Collector() override;
    void Activate();
    void Deactivate();
    void ClearCollectedEntities();
    int count() const { return static_cast<int>(collected_.size()); }
    // In collection order; an entity collected twice appears once, at its first place.
    const std::vector<Entity*>& collectedEntities() const { return collected_; }
    // Visits the collected entities in order, by index (entities collected meanwhile are
    // visited too); those `keep` accepts are appended to `kept` and from then on retained by
    // `owner` instead; the others are released once every entity was visited, and the
    // collection is cleared. When `keep` throws, the kept ones go back to the collector and the
    // collection stays as it was.
    template <class Keep>
    void HandOver(const void* owner, std::vector<Entity*>& kept, Keep&& keep);

    // Final: groups skip these calls for the events a collector does not collect.
    void OnEntityAdded(GroupBase&, Entity*, int, IComponent*) final;
    void OnEntityRemoved(GroupBase&, Entity*, int, IComponent*) final;
    void OnEntityUpdated(GroupBase&, Entity*, int, IComponent*, IComponent*) final {}
    void OnGroupDestroyed(GroupBase& group) override;

private:
    friend class GroupBase;
    HEX_ECS_HOT void collect(Entity* entity) {
        const int slot = entity->slot();
        if (slot >= static_cast<int>(collectedBySlot_.size())) [[unlikely]]
            growSlots(slot);
        char& collected = collectedBySlot_[static_cast<std::size_t>(slot)];
        if (collected) return;
        entity->Retain(this);
        collected = 1;
        collected_.push_back(entity);
    }
    void growSlots(int slot);
    void forgetCollected();  // clears the membership marks
    bool wants(const GroupBase& group, bool added) const;
    std::vector<GroupBase*> groups_;
    std::vector<GroupEvent> events_;
    std::vector<Entity*> collected_;
    std::vector<char> collectedBySlot_;  // membership, indexed by entity slot
    bool active_ = false;
};

// ---------------------------------------------------------------------------------------
// Entity indices

class IEntityIndex {
public:
    virtual ~IEntityIndex() = default;
    virtual const std::string& name() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

// One entity per key. Giving a second entity a present key is an EntityError raised before the
// record is attached, so nothing changes and the record stays the caller's (for a group over
// several indices the key is only known once attached: then the change stands and the entity
// is not indexed). Removing the component or destroying the entity frees the key; a replace
// moves the entity to its new key. The key function gets the entity and the record of the
// change (nullptr when existing members are indexed on activation and the group's matcher has
// several indices). Active from construction on.
class PrimaryEntityIndexBase : public IEntityIndex, public IGroupObserver {
public:
    using KeyFn = std::function<long long(Entity*, IComponent*)>;
    PrimaryEntityIndexBase(std::string name, GroupBase* group, KeyFn getKey);
    ~PrimaryEntityIndexBase() override;
    const std::string& name() const override { return name_; }
    void Activate() override;
    void Deactivate() override;
    Entity* GetEntityBase(long long key) const;

    void OnEntityAdded(GroupBase&, Entity*, int, IComponent*) override;
    void OnEntityRemoved(GroupBase&, Entity*, int, IComponent*) override;
    void OnEntityUpdated(GroupBase&, Entity*, int, IComponent*, IComponent*) override {}
    void OnGroupDestroyed(GroupBase& group) override;

private:
    friend class ContextBase;
    void add(Entity* entity, IComponent* component);
    void remove(Entity* entity);
    // Refuses an add or replace at `index` that would file the entity under another's key.
    void checkChange(Entity* entity, int index, IComponent* component);
    std::string name_;
    GroupBase* group_;
    KeyFn getKey_;
    std::unordered_map<long long, Entity*> index_;
    // The key each entity is filed under, by slot: removal never depends on the record.
    std::vector<long long> keyBySlot_;
    std::vector<char> hasKeyBySlot_;
    bool active_ = false;
};

template <class TEntity>
class PrimaryEntityIndex : public PrimaryEntityIndexBase {
public:
    using PrimaryEntityIndexBase::PrimaryEntityIndexBase;
    TEntity* GetEntity(long long key) const { return static_cast<TEntity*>(GetEntityBase(key)); }
};

// ---------------------------------------------------------------------------------------
// Contexts

class IContext {
public:
    virtual ~IContext() = default;
    virtual const ContextInfo& contextInfo() const = 0;
    virtual void Reset() = 0;
    virtual std::string ToString() const = 0;
};

class ContextBase : public IContext {
public:
    ContextBase(int totalComponents, int startCreationIndex, ContextInfo info,
                RetainCounterFactory retainCounterFactory, EntityFactory entityFactory);
    ~ContextBase() override;
    ContextBase(const ContextBase&) = delete;
    ContextBase& operator=(const ContextBase&) = delete;

    int totalComponents() const { return totalComponents_; }
    const ContextInfo& contextInfo() const override { return info_; }
    std::string ToString() const override { return info_.name; }

    Entity* CreateEntityBase();
    bool HasEntity(const Entity* entity) const;
    int count() const;
    // Destroyed entities waiting to be reused, and destroyed ones still retained by someone.
    int reusableEntitiesCount() const;
    int retainedEntitiesCount() const;
    void GetEntitiesBase(std::vector<Entity*>& buffer) const;
    // Direct view of the alive entities; invalid after any entity is created or destroyed.
    const std::vector<Entity*>& entitiesView() const { return entities_; }
    // Destroys every entity. EntityError if any stays retained afterwards (clear collectors
    // and reactive systems, and unlink views, first).
    void DestroyAllEntities();

    // The same group object for an equal matcher; created and filled on first request.
    // EntityError for a matcher without indices or with an index out of range.
    GroupBase* GetGroupBase(const Matcher& matcher) {
        // Unique lookups ask for AllOf(one index) every call: those skip the hash.
        const int index = matcher.singleIndex();
        if (index >= 0 && index < static_cast<int>(singleIndexGroups_.size()))
            if (GroupBase* g = singleIndexGroups_[static_cast<std::size_t>(index)]) return g;
        return FindOrMakeGroup(matcher);
    }
    std::unique_ptr<Collector> CreateCollector(const Matcher& matcher, GroupEvent event = GroupEvent::Added);

    // Throws EntityError when the name is taken / unknown.
    void AddEntityIndex(std::unique_ptr<IEntityIndex> index);
    IEntityIndex* GetEntityIndex(const std::string& name) const;
    void DeactivateAndRemoveEntityIndices();

    // Spare records of an index. The context deletes pooled and attached records when it goes
    // (or in ClearComponentPools), but never a shared flag instance of ContextInfo.
    inline std::vector<IComponent*>& GetComponentPool(int index);
    void ClearComponentPools();
    // Destroys all entities, resets the creation index, clears the pools.
    void Reset() override;

protected:
    virtual GroupBase* NewGroup(const Matcher& matcher) = 0;

private:
    friend class Entity;
    // An add or a removal: each group over the index re-matches the entity.
    HEX_ECS_HOT void OnComponentAddedOrRemoved(Entity* e, int index, IComponent* c, bool attached,
                                               std::exception_ptr& firstError);
    HEX_ECS_HOT void OnComponentReplaced(Entity* e, int index, IComponent* previous, IComponent* current,
                                         std::exception_ptr& firstError);
    void OnEntityReleased(Entity* e);
    void OnEntityDestroyed(Entity* e, std::exception_ptr& firstError);
    bool isShared(IComponent* c) const;
    void checkIndex(int index) const;
    IComponent** takeComponentColumn();
    GroupBase* FindOrMakeGroup(const Matcher& matcher);
    friend class PrimaryEntityIndexBase;
    void checkUniqueKeys(Entity* e, int index, IComponent* c) {
        if (!uniqueIndicesForIndex_[static_cast<std::size_t>(index)].empty()) checkUniqueKeysSlow(e, index, c);
    }
    void checkUniqueKeysSlow(Entity* e, int index, IComponent* c);
    void registerUniqueIndex(PrimaryEntityIndexBase* index, bool add);

    int totalComponents_;
    int startCreationIndex_;
    int creationIndex_;
    ContextInfo info_;
    RetainCounterFactory retainCounterFactory_;
    EntityFactory entityFactory_;
    std::vector<std::unique_ptr<Entity>> allEntityObjects_;  // owns every entity object; index = slot
    std::vector<Entity*> entities_;                          // alive, in creation order
    std::vector<int> entityPositionBySlot_;
    std::vector<Entity*> reusable_;
    std::vector<Entity*> retained_;
    std::vector<int> retainedPositionBySlot_;
    std::vector<std::vector<IComponent*>> pools_;
    // The entities' component records by block of Entity::kBlockEntities entities and by index;
    // an entity keeps its column for the context's life.
    std::vector<std::unique_ptr<IComponent*[]>> componentBlocks_;
    int columnsLeftInBlock_ = 0;
    std::unordered_map<Matcher, std::unique_ptr<GroupBase>, MatcherHash> groups_;
    std::vector<std::vector<GroupBase*>> groupsForIndex_;
    std::vector<GroupBase*> singleIndexGroups_;  // the AllOf(i) group by i, once made
    std::vector<std::unique_ptr<IEntityIndex>> indices_;
    std::vector<std::vector<PrimaryEntityIndexBase*>> uniqueIndicesForIndex_;  // single-index groups only
    bool tearingDown_ = false;
};

template <class TEntity>
class Context : public ContextBase {
public:
    using ContextBase::ContextBase;
    TEntity* CreateEntity() { return static_cast<TEntity*>(CreateEntityBase()); }
    Group<TEntity>* GetGroup(const Matcher& matcher) { return static_cast<Group<TEntity>*>(GetGroupBase(matcher)); }
    std::vector<TEntity*> GetEntities() const {
        std::vector<TEntity*> out;
        GetEntities(out);
        return out;
    }
    // Snapshot into a caller-owned buffer (cleared first).
    void GetEntities(std::vector<TEntity*>& buffer) const {
        buffer.clear();
        for (Entity* e : entitiesView()) buffer.push_back(static_cast<TEntity*>(e));
    }

protected:
    GroupBase* NewGroup(const Matcher& matcher) override { return new Group<TEntity>(matcher); }
};

// ---------------------------------------------------------------------------------------
// Systems

class ISystem {
public:
    virtual ~ISystem() = default;
};
class IInitializeSystem : public virtual ISystem {
public:
    virtual void Initialize() = 0;
};
class IExecuteSystem : public virtual ISystem {
public:
    virtual void Execute() = 0;
};
class ICleanupSystem : public virtual ISystem {
public:
    virtual void Cleanup() = 0;
};
class ITearDownSystem : public virtual ISystem {
public:
    virtual void TearDown() = 0;
};

class IReactiveSystem : public IExecuteSystem {
public:
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Clear() = 0;
};

// A system group: owns its children and walks them in the order they were added,
// recursing into child groups, for each of the four passes. Children added during a pass
// take part from the next pass on. No pass catches exceptions. Children are deleted in reverse
// order of adding.
class Systems : public IInitializeSystem, public IExecuteSystem, public ICleanupSystem, public ITearDownSystem {
public:
    Systems() = default;
    ~Systems() override;
    // EntityError for a null system.
    Systems& Add(std::unique_ptr<ISystem> system);
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        Add(std::unique_ptr<ISystem>(std::move(s)));
        return ref;
    }
    void Initialize() override;
    void Execute() override;
    void Cleanup() override;
    void TearDown() override;
    void ActivateReactiveSystems();
    void DeactivateReactiveSystems();
    void ClearReactiveSystems();
    std::size_t size() const { return all_.size(); }

private:
    std::vector<std::unique_ptr<ISystem>> all_;
    std::vector<IInitializeSystem*> initialize_;
    std::vector<IExecuteSystem*> execute_;
    std::vector<ICleanupSystem*> cleanup_;
    std::vector<ITearDownSystem*> tearDown_;
};

// Collects through its collector from construction on; at each Execute keeps the collected
// entities that pass Filter (evaluated now), clears the collection, and runs
// Execute(entities) once when anything is left, in collection order. Entities collected
// during the reaction wait for the next run. The kept entities are retained for the duration
// of the reaction and released even when it throws; when Filter throws, the collection is
// kept for the next run. Running a reactive system from inside its own reaction is an
// EntityError.
class ReactiveSystemBase : public IReactiveSystem {
public:
    explicit ReactiveSystemBase(std::unique_ptr<Collector> collector);
    ~ReactiveSystemBase() override;
    void Activate() override;
    void Deactivate() override;
    void Clear() override;
    Collector& collector() { return *collector_; }

protected:
    [[noreturn]] static void ThrowReentered();
    std::unique_ptr<Collector> collector_;
    std::vector<Entity*> buffer_;  // the retained batch
    bool running_ = false;
};

template <class TEntity>
class ReactiveSystem : public ReactiveSystemBase {
public:
    explicit ReactiveSystem(std::unique_ptr<Collector> collector) : ReactiveSystemBase(std::move(collector)) {}
    // Convenience: a collector of additions to the context's group for the matcher.
    ReactiveSystem(Context<TEntity>* context, const Matcher& trigger, GroupEvent event = GroupEvent::Added)
        : ReactiveSystemBase(context->CreateCollector(trigger, event)) {}

    void Execute() final {
        if (collector_->count() == 0) return;
        if (running_) ThrowReentered();
        running_ = true;
        try {
            // The kept entities change owner from the collector to the system.
            collector_->HandOver(this, buffer_, [this](Entity* e) {
                if (!Filter(static_cast<TEntity*>(e))) return false;
                typed_.push_back(static_cast<TEntity*>(e));
                return true;
            });
            if (!typed_.empty()) Execute(typed_);
        } catch (...) {
            releaseAll();
            throw;
        }
        releaseAll();
    }

protected:
    virtual bool Filter(TEntity* entity) = 0;
    virtual void Execute(std::vector<TEntity*>& entities) = 0;

private:
    // Releases what was retained, whatever the reaction did to its vector.
    void releaseAll() {
        running_ = false;
        typed_.clear();
        const std::size_t n = buffer_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + detail::kAhead < n) detail::Prefetch(buffer_[i + detail::kAhead]);
            buffer_[i]->Release(this);
        }
        buffer_.clear();
    }
    std::vector<TEntity*> typed_;
};

// ---------------------------------------------------------------------------------------
// Scene-object link: records an entity on a scene object and retains it while linked.
// Unlink before the entity's context goes; the destructor releases a linked entity.

class EntityLink {
public:
    EntityLink() = default;
    ~EntityLink();
    EntityLink(const EntityLink&) = delete;
    EntityLink& operator=(const EntityLink&) = delete;
    // Throws EntityError when already linked or the entity is null or destroyed.
    void Link(Entity* entity);
    // Throws EntityError when not linked.
    void Unlink();
    Entity* entity() const { return entity_; }
    bool isLinked() const { return entity_ != nullptr; }

private:
    Entity* entity_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Inline definitions of the per-change paths.

inline bool Matcher::Matches(const Entity& entity) const {
    for (int i : allOf_) {
        if (!entity.HasComponent(i)) return false;
    }
    if (anyOf_.empty()) return true;
    for (int i : anyOf_) {
        if (entity.HasComponent(i)) return true;
    }
    return false;
}

inline std::vector<IComponent*>& Entity::GetComponentPool(int index) { return context_->GetComponentPool(index); }

inline std::vector<IComponent*>& ContextBase::GetComponentPool(int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(totalComponents_)) [[unlikely]]
        checkIndex(index);
    return pools_[static_cast<std::size_t>(index)];
}

// Only collectors: each collects the entity or not, and calls nothing back, so one pass tells
// them all (a replace's removed and added notes collect an entity once either way).
inline void GroupBase::collectOnly(Entity* entity, bool added, bool removed, std::exception_ptr& firstError) {
    for (const ObserverEntry& o : observers_) {
        if (o.observer == nullptr || !((added && o.collectsAdded) || (removed && o.collectsRemoved))) continue;
        try {
            o.collector->collect(entity);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
}

inline bool GroupBase::addSilently(Entity* entity) {
    if (!entity->isEnabled()) return false;
    const int slot = entity->slot();
    if (slot >= static_cast<int>(positionBySlot_.size())) [[unlikely]]
        growPositions(slot);
    int& position = positionBySlot_[static_cast<std::size_t>(slot)];
    if (position >= 0) return false;
    entity->Retain(this);
    position = static_cast<int>(entities_.size());
    entities_.push_back(entity);
    return true;
}

inline bool GroupBase::removeSilently(Entity* entity) {
    const int slot = entity->slot();
    if (slot >= static_cast<int>(positionBySlot_.size())) return false;
    const int pos = positionBySlot_[static_cast<std::size_t>(slot)];
    if (pos < 0) return false;
    Entity* last = entities_.back();
    entities_[static_cast<std::size_t>(pos)] = last;
    positionBySlot_[static_cast<std::size_t>(last->slot())] = pos;
    entities_.pop_back();
    positionBySlot_[static_cast<std::size_t>(slot)] = -1;
    return true;
}

inline void GroupBase::HandleEntity(Entity* entity, int index, IComponent* component, bool attached,
                                    std::exception_ptr& firstError) {
    // A group over the changed index alone matches exactly when the change attached a record.
    const bool matches = singleIndex_ == index ? attached
                         : singleIndex_ >= 0   ? entity->HasComponent(singleIndex_)
                                               : matcher_.Matches(*entity);
    if (matches) {
        if (addSilently(entity) && !observers_.empty()) tellEntered(entity, index, component, firstError);
    } else if (removeSilently(entity)) {
        if (!observers_.empty()) tellLeft(entity, index, component, firstError);
        // Released after the observers: they still see a retained entity.
        entity->Release(this);
    }
}

inline void GroupBase::UpdateEntity(Entity* entity, int index, IComponent* previous, IComponent* current,
                                    std::exception_ptr& firstError) {
    if (observers_.empty() || !ContainsEntity(entity)) return;
    if (otherObservers_ == 0) {
        collectOnly(entity, true, true, firstError);
    } else {
        notifyReplaced(entity, index, previous, current, firstError);
    }
}

inline void ContextBase::OnComponentAddedOrRemoved(Entity* e, int index, IComponent* c, bool attached,
                                                   std::exception_ptr& firstError) {
    auto& groups = groupsForIndex_[static_cast<std::size_t>(index)];
    // By index: an observer may create groups meanwhile (they are filled already).
    for (std::size_t i = 0; i < groups.size(); ++i) {
        try {
            groups[i]->HandleEntity(e, index, c, attached, firstError);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
}

inline void ContextBase::OnComponentReplaced(Entity* e, int index, IComponent* previous, IComponent* current,
                                             std::exception_ptr& firstError) {
    auto& groups = groupsForIndex_[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < groups.size(); ++i) groups[i]->UpdateEntity(e, index, previous, current, firstError);
}

inline void Entity::detach(int index, std::exception_ptr& firstError) {
    IComponent* previous = componentAt(index);
    componentAt(index) = nullptr;
    --attached_;
    context_->OnComponentAddedOrRemoved(this, index, previous, false, firstError);
    context_->pools_[static_cast<std::size_t>(index)].push_back(previous);
}

inline void Entity::Release(const void* owner) {
    int left = 0;
    if (!retainCounter_) {
        left = ownOwners_.release(owner);
    } else {
        retainCounter_->Release(owner);
        left = retainCounter_->retainCount();
    }
    if (left == 0 && context_ != nullptr) context_->OnEntityReleased(this);
}

template <class Keep>
void Collector::HandOver(const void* owner, std::vector<Entity*>& kept, Keep&& keep) {
    const std::size_t first = kept.size();
    try {
        // By index: `keep` may make the collector collect more. Nothing is released before
        // the end, so no visited entity can be reused and collected again meanwhile.
        for (std::size_t i = 0; i < collected_.size(); ++i) {
            Entity* e = collected_[i];
            if (i + detail::kAhead < collected_.size()) detail::Prefetch(collected_[i + detail::kAhead]);
            if (!keep(e)) continue;
            e->PassRetain(this, owner);
            kept.push_back(e);
        }
    } catch (...) {
        for (std::size_t i = first; i < kept.size(); ++i) kept[i]->PassRetain(owner, this);
        kept.resize(first);
        throw;
    }
    forgetCollected();
    // The kept ones are in collection order among the collected.
    std::size_t k = first;
    for (Entity* e : collected_) {
        if (k < kept.size() && kept[k] == e) {
            ++k;
        } else {
            e->Release(this);
        }
    }
    collected_.clear();
}

}  // namespace platform::ecs
