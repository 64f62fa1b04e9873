/*
 * Sorts each added system into per-phase lists according to the interfaces it implements, then
 * runs a phase by walking its list in the order of adding. Systems owns the objects through one
 * list, and the phase lists only point into it. The reactive calls search the execute list and
 * descend into nested groups, ending at the collector that each ReactiveSystemBase owns.
 * EntityLink holds at most one entity and pairs each Retain with a Release under its own address.
 */
#include "platform/ecs/ecs.h"

namespace platform::ecs {

Systems::~Systems() {
    // Reverse order: later systems may hold what earlier ones made.
    initialize_.clear();
    execute_.clear();
    cleanup_.clear();
    tearDown_.clear();
    while (!all_.empty()) all_.pop_back();
}

Systems& Systems::Add(std::unique_ptr<ISystem> system) {
    if (!system) throw EntityError("Cannot add a null system to a system group!", "Pass a constructed system.");
    // Taken before the move, which leaves `system` null. The phase lists store this borrowed
    // pointer while all_ owns the object.
    ISystem* raw = system.get();
    all_.push_back(std::move(system));
    // The four tests are independent: a system that implements two of the interfaces lands in two
    // lists, and one that implements none is just kept alive.
    if (auto* s = dynamic_cast<IInitializeSystem*>(raw)) initialize_.push_back(s);
    if (auto* s = dynamic_cast<IExecuteSystem*>(raw)) execute_.push_back(s);
    if (auto* s = dynamic_cast<ICleanupSystem*>(raw)) cleanup_.push_back(s);
    if (auto* s = dynamic_cast<ITearDownSystem*>(raw)) tearDown_.push_back(s);
    return *this;
}

// The passes walk by index over the count at the start: a system may add systems meanwhile.
void Systems::Initialize() {
    const std::size_t n = initialize_.size();
    for (std::size_t i = 0; i < n; ++i) initialize_[i]->Initialize();
}

void Systems::Execute() {
    // With two systems here, one added during the pass gets index 2 and first runs in the next
    // Execute. An index also stays valid when push_back reallocates the list, which an iterator
    // would not.
    const std::size_t n = execute_.size();
    for (std::size_t i = 0; i < n; ++i) execute_[i]->Execute();
}

void Systems::Cleanup() {
    const std::size_t n = cleanup_.size();
    for (std::size_t i = 0; i < n; ++i) cleanup_[i]->Cleanup();
}

void Systems::TearDown() {
    const std::size_t n = tearDown_.size();
    for (std::size_t i = 0; i < n; ++i) tearDown_[i]->TearDown();
}

void Systems::ActivateReactiveSystems() {
    // Only execute_ is searched, so a reactive system or a nested group is reached only if it is
    // an IExecuteSystem too.
    for (IExecuteSystem* s : execute_) {
        if (auto* r = dynamic_cast<IReactiveSystem*>(s)) r->Activate();
        if (auto* g = dynamic_cast<Systems*>(s)) g->ActivateReactiveSystems();
    }
}

void Systems::DeactivateReactiveSystems() {
    for (IExecuteSystem* s : execute_) {
        if (auto* r = dynamic_cast<IReactiveSystem*>(s)) r->Deactivate();
        if (auto* g = dynamic_cast<Systems*>(s)) g->DeactivateReactiveSystems();
    }
}

void Systems::ClearReactiveSystems() {
    for (IExecuteSystem* s : execute_) {
        if (auto* r = dynamic_cast<IReactiveSystem*>(s)) r->Clear();
        if (auto* g = dynamic_cast<Systems*>(s)) g->ClearReactiveSystems();
    }
}

// ---------------------------------------------------------------------------------------

ReactiveSystemBase::ReactiveSystemBase(std::unique_ptr<Collector> collector) : collector_(std::move(collector)) {
    // Throwing from the constructor means the destructor never runs, so its Deactivate cannot meet
    // a null collector.
    if (!collector_) throw EntityError("Cannot create a reactive system without a collector!", "Pass a collector.");
}

ReactiveSystemBase::~ReactiveSystemBase() { Deactivate(); }

void ReactiveSystemBase::Activate() { collector_->Activate(); }
void ReactiveSystemBase::Deactivate() { collector_->Deactivate(); }
void ReactiveSystemBase::Clear() { collector_->ClearCollectedEntities(); }

void ReactiveSystemBase::ThrowReentered() {
    throw EntityError("A reactive system was run from inside its own reaction!",
                      "Let the change wait for the system's next turn instead of running it again.");
}

// ---------------------------------------------------------------------------------------

EntityLink::~EntityLink() {
    if (entity_ == nullptr) return;
    // An exception leaving a destructor would end the program, so a failing release is swallowed
    // here.
    try {
        Unlink();
    } catch (...) {
        entity_ = nullptr;
    }
}

void EntityLink::Link(Entity* entity) {
    // Tested before the null check, so passing null to an occupied link reports the occupied link.
    // That is why the message has to cope with a null entity.
    if (entity_ != nullptr) {
        throw EntityError("Cannot link " + (entity ? entity->ToString() : std::string("null")) + ": the link holds " +
                              entity_->ToString() + " already!",
                          "Unlink first.");
    }
    if (entity == nullptr) throw EntityError("Cannot link a null entity!", "Pass an entity of a context.");
    if (!entity->isEnabled()) {
        throw EntityError("Cannot link " + entity->ToString() + ": it is destroyed!", "Link live entities only.");
    }
    // Retain comes first: if it throws, entity_ is still null and the destructor has nothing to
    // release.
    entity->Retain(this);
    entity_ = entity;
}

void EntityLink::Unlink() {
    if (entity_ == nullptr) throw EntityError("Cannot unlink: the link holds no entity!", "Check isLinked() first.");
    Entity* entity = entity_;
    // Emptied before the release, so code reached from Release already sees a free link, and a
    // throw cannot lead to a second release.
    entity_ = nullptr;
    entity->Release(this);
}

}  // namespace platform::ecs
