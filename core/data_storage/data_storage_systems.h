#pragma once
// Persistence of savable components: a Game entity with a DataKey is saved with
// systemTriggerSaveData and loaded with systemTriggerLoadData. The stored value is one
// compact JSON object per key whose members are the full type names of the savable
// components, in component index order.

#include <string>
#include <vector>

#include "entity/contexts.h"
#include "platform/ecs/ecs.h"

namespace Core::DataStorage {

// The result of reading stored text: the components to replace, or why it was refused.
struct ParsedSaveData {
    struct Member {
        int index = -1;
        platform::ecs::IComponent* record = nullptr;  // a fresh record holding the value
    };
    bool ok = false;
    std::string error;            // why the text as a whole was refused
    std::vector<Member> members;  // in document order
};

// Parses and converts the whole text before anything is applied. Text that is not a JSON
// object is refused; a member that names no savable Game component, or whose value is of
// the wrong kind or outside the 32-bit range (a number too large even for JSON, 1e400,
// included), is skipped with a warning and the other members are kept. The records come
// from the entity's pools; on refusal nothing is taken.
ParsedSaveData ParseSaveData(GameEntity& entity, const std::string& key, const std::string& text);

// The entity's savable components as compact JSON, in component index order.
std::string SerializeSaveData(const GameEntity& entity, std::vector<platform::ecs::IComponent*>& buffer);

class LoadDataSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit LoadDataSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;
};

// Writes each entity's savable components and logs "Данные: <key> сохранены"; a write the
// preferences store cannot make durable logs an error with the key and the store's reason
// instead.
class SaveDataSystem final : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit SaveDataSystem(Contexts* contexts);
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;

protected:
    bool Filter(GameEntity* entity) override;
    void Execute(std::vector<GameEntity*>& entities) override;

private:
    std::vector<platform::ecs::IComponent*> components_;
};

class DataStorageGroupSystems final : public platform::ecs::Systems {
public:
    explicit DataStorageGroupSystems(Contexts* contexts);
};

}  // namespace Core::DataStorage
