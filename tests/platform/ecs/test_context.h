/*
 * Supplies a small working entity context to tests: components, a typed entity, a context with its
 * factories, and a reactive system driven by callables. The Idx number ties them together, as it
 * picks an entity's slot, the component pool, the matcher, the name and the type entry, so those
 * lists must keep one order. A typed write takes a record from CreateComponent, fills it and only
 * then attaches it through add or replace, so observers are told of finished values. The flag goes
 * another way and attaches one shared record. All component types feed one live count for the
 * whole process.
 */
#pragma once
// A tiny hand-written context in the shape generated entity code takes: a few data components,
// one flag with a shared instance, a listener list and a key component for an entity index.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ecs/ecs.h"

namespace ecs_test {

namespace ecs = platform::ecs;

// Counts live records so tests can see what the context deletes.
struct Counted : ecs::IComponent {
    // One number for all component types together. The shared marked record is never deleted and
    // stays in it, so compare with an earlier reading, not with zero. The count is not
    // synchronised, so records must not be made or deleted on several threads at once.
    static int& live() {
        static int n = 0;
        return n;
    }
    Counted() { ++live(); }
    ~Counted() override { --live(); }
};

struct MarkedComponent : Counted {
    const char* fullTypeName() const override { return "Test.MarkedComponent"; }
};
struct MoneyComponent : Counted {
    int value = 0;
    const char* fullTypeName() const override { return "Test.MoneyComponent"; }
};
struct NameComponent : Counted {
    std::string value;
    const char* fullTypeName() const override { return "Test.NameComponent"; }
};
struct PositionComponent : Counted {
    int x = 0, y = 0;
    const char* fullTypeName() const override { return "Test.PositionComponent"; }
};
struct HashCodeComponent : Counted {
    int value = 0;
    const char* fullTypeName() const override { return "Test.HashCodeComponent"; }
};

class TestEntity;
struct IMoneyListener {
    virtual ~IMoneyListener() = default;
    virtual void OnMoney(TestEntity* entity, int value) = 0;
};
struct MoneyListenerComponent : Counted {
    std::vector<IMoneyListener*> value;
    const char* fullTypeName() const override { return "MoneyListenerComponent"; }
};

namespace Idx {
// Values run from 0 to 5, which makes Total the number of components, 6. A new component goes
// before Total and at the same place in ComponentNames and in MakeInfo's type list.
enum : int { Marked, Money, Name, Position, HashCode, MoneyListener, Total };
}

// Must live as long as the process, because the matchers keep being handed this vector's address
// rather than a list of their own.
inline const std::vector<std::string>& ComponentNames() {
    static const std::vector<std::string> names{"Marked", "Money", "Name", "Position", "HashCode", "MoneyListener"};
    return names;
}

// One matcher per component, built on first use and kept, as the generated matchers are.
inline const ecs::Matcher& M(int index) {
    // The vector is const once built, so references given out by M stay valid. An index outside 0
    // to 5 makes at() throw; a negative one turns into a huge size_t and throws as well.
    static const std::vector<ecs::Matcher> matchers = [] {
        std::vector<ecs::Matcher> all;
        for (int i = 0; i < Idx::Total; ++i) {
            all.push_back(ecs::Matcher::AllOf({i}));
            all.back().componentNames(&ComponentNames());
        }
        return all;
    }();
    return matchers.at(static_cast<std::size_t>(index));
}

class TestEntity : public ecs::Entity {
public:
    // A static field, as the generated entity classes have; it lives for the process.
    static inline MarkedComponent* const sharedMarkedInstance = new MarkedComponent();
    static MarkedComponent& sharedMarked() { return *sharedMarkedInstance; }

    bool isMarked() const { return HasComponent(Idx::Marked); }
    // The flag has no data, so one record serves all marked entities and nothing is made or filled
    // per entity.
    void isMarked(bool value) { WriteFlag(Idx::Marked, value, &sharedMarked()); }

    // The cast is unchecked. It holds because each index is only ever given records of its own
    // type, a rule every accessor here depends on.
    MoneyComponent* money() const { return static_cast<MoneyComponent*>(GetComponent(Idx::Money)); }
    bool hasMoney() const { return HasComponent(Idx::Money); }
    void AddMoney(int v) { add(Idx::Money, make<MoneyComponent>(Idx::Money, v)); }
    // Fills a new record instead of changing the attached one, so the old value is still intact
    // when the two are exchanged.
    void ReplaceMoney(int v) { replace(Idx::Money, make<MoneyComponent>(Idx::Money, v)); }
    void RemoveMoney() { RemoveComponent(Idx::Money); }

    NameComponent* name() const { return static_cast<NameComponent*>(GetComponent(Idx::Name)); }
    void AddName(const std::string& v) {
        auto* c = CreateComponent<NameComponent>(Idx::Name);
        // Set before attaching. A record from the pool may still carry an earlier value, which
        // this overwrites.
        c->value = v;
        add(Idx::Name, c);
    }

    PositionComponent* position() const { return static_cast<PositionComponent*>(GetComponent(Idx::Position)); }
    void AddPosition(int x, int y) { add(Idx::Position, makePosition(x, y)); }
    void ReplacePosition(int x, int y) { replace(Idx::Position, makePosition(x, y)); }

    HashCodeComponent* hashCode() const { return static_cast<HashCodeComponent*>(GetComponent(Idx::HashCode)); }
    void AddHashCode(int v) { add(Idx::HashCode, make<HashCodeComponent>(Idx::HashCode, v)); }
    void ReplaceHashCode(int v) { replace(Idx::HashCode, make<HashCodeComponent>(Idx::HashCode, v)); }
    void RemoveHashCode() { RemoveComponent(Idx::HashCode); }

    MoneyListenerComponent* moneyListener() const {
        return static_cast<MoneyListenerComponent*>(GetComponent(Idx::MoneyListener));
    }
    bool hasMoneyListener() const { return HasComponent(Idx::MoneyListener); }
    // Builds the longer list in a new record and swaps it in: with [a] attached, adding b attaches
    // [a, b] and leaves the old record's list alone. Listeners are plain pointers that are not
    // owned here, and one added twice stands in the list twice.
    void AddMoneyListener(IMoneyListener* listener) {
        auto* c = CreateComponent<MoneyListenerComponent>(Idx::MoneyListener);
        if (hasMoneyListener()) {
            c->value = moneyListener()->value;
        } else {
            // A record from the pool may still hold the listeners of its last use.
            c->value.clear();
        }
        c->value.push_back(listener);
        replace(Idx::MoneyListener, c);
    }

private:
    // A refused record is still ours: back to the pool. Once attached it is the entity's,
    // even when an observer threw while being told.
    void add(int index, ecs::IComponent* c) {
        try {
            AddComponent(index, c);
        } catch (...) {
            // Comparing addresses tells the two failures apart. If the entity already had the
            // component, the slot holds the older record and `c` goes to the pool. If `c` itself
            // is in the slot, pooling it would let a later CreateComponent give the same record to
            // a second entity.
            if (!HasComponent(index) || GetComponent(index) != c) GetComponentPool(index).push_back(c);
            throw;
        }
    }
    void replace(int index, ecs::IComponent* c) {
        try {
            ReplaceComponent(index, c);
        } catch (...) {
            // The same test as in add: after a failed replace the slot may hold the old record,
            // the new one or nothing, and only the new one must not be pooled.
            if (!HasComponent(index) || GetComponent(index) != c) GetComponentPool(index).push_back(c);
            throw;
        }
    }
    template <class T>
    T* make(int index, int v) {
        // Works for any component whose `value` can take an int. Position has two fields and
        // therefore its own maker.
        T* c = CreateComponent<T>(index);
        c->value = v;
        return c;
    }
    PositionComponent* makePosition(int x, int y) {
        auto* c = CreateComponent<PositionComponent>(Idx::Position);
        c->x = x;
        c->y = y;
        return c;
    }
};

inline ecs::ContextInfo MakeInfo() {
    ecs::ContextInfo info;
    info.name = "Test";
    info.componentNames = ComponentNames();
    info.componentTypes = {"Test.MarkedComponent",   "Test.MoneyComponent",    "Test.NameComponent",
                           "Test.PositionComponent", "Test.HashCodeComponent", "MoneyListenerComponent"};
    // Null marks a component with a record per entity. Only the flag gets an entry, and it must be
    // the very object that isMarked(bool) attaches.
    info.sharedInstances.assign(Idx::Total, nullptr);
    info.sharedInstances[Idx::Marked] = &TestEntity::sharedMarked();
    return info;
}

class TestContext : public ecs::Context<TestEntity> {
public:
    TestContext()
        : ecs::Context<TestEntity>(
              Idx::Total, 0, MakeInfo(), [](ecs::Entity* e) { return ecs::MakeOwnerCheckingRetainCounter(e); },
              []() -> ecs::Entity* { return new TestEntity(); }) {}
    TestEntity* markedEntity() { return GetGroup(M(Idx::Marked))->GetSingleEntity(); }
};

// A reactive system whose filter and reaction are given as callables (tests only).
class LambdaReactive : public ecs::ReactiveSystem<TestEntity> {
public:
    LambdaReactive(ecs::Context<TestEntity>* context, const ecs::Matcher& trigger,
                   ecs::GroupEvent event = ecs::GroupEvent::Added)
        : ecs::ReactiveSystem<TestEntity>(context, trigger, event) {}
    using ecs::ReactiveSystem<TestEntity>::Execute;
    // The defaults let every entity through and do nothing with it. Assigning an empty function
    // instead would make the call throw std::bad_function_call.
    std::function<bool(TestEntity*)> filter = [](TestEntity*) { return true; };
    std::function<void(std::vector<TestEntity*>&)> react = [](std::vector<TestEntity*>&) {};
    int runs = 0;

protected:
    bool Filter(TestEntity* e) override { return filter(e); }
    // Declaring this overload hides the base class's Execute() without arguments, which tests call
    // from outside; the using declaration above brings it back.
    void Execute(std::vector<TestEntity*>& entities) override {
        // Counted before the reaction, so a batch whose reaction throws is counted too.
        ++runs;
        react(entities);
    }
};

}  // namespace ecs_test
