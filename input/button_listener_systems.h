#pragma once
// One-frame button entities of the Input context turned into requests of other features:
// state transitions, a level reload, the store's purchase request.

#include "entity/contexts.h"
#include "entity/input/input_matcher.h"
#include "platform/ecs/ecs.h"

namespace Core::Input {

// Acts once per button entity.
class StartGameButtonListenerSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit StartGameButtonListenerSystem(Contexts* contexts);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _context;
};

// Acts once per button entity.
class OpenMainMenuButtonListenerSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit OpenMainMenuButtonListenerSystem(Contexts* contexts);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _context;
};

// Acts once per batch.
class OpenStoreButtonListenerSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit OpenStoreButtonListenerSystem(Contexts* contexts);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _context;
};

// Acts once per batch: one restart request and one level load however many presses.
class RestartGameButtonListenerSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit RestartGameButtonListenerSystem(Contexts* contexts);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// Acts once per batch.
class CompleteGameButtonListenerSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit CompleteGameButtonListenerSystem(Contexts* contexts);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// Acts once per button entity; without a simple-catalog entity (the store feature is not
// running) a press does nothing.
class StoreGetRandomSimpleStoreItemButtonListenerSystem : public platform::ecs::ReactiveSystem<InputEntity> {
public:
    explicit StoreGetRandomSimpleStoreItemButtonListenerSystem(Contexts* contexts);

protected:
    bool Filter(InputEntity*) override { return true; }
    void Execute(std::vector<InputEntity*>& entities) override;

private:
    Contexts* _contexts;
};

// The AppState entity, or nullptr with one error line naming the system that needed it.
StateEntity* AppStateEntityFor(Contexts* contexts, const char* who);

}  // namespace Core::Input
