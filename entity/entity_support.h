#pragma once
// Helpers of the generated entity accessors: attaching pooled records without losing them
// when the framework refuses the change.

#include <string>

#include "platform/ecs/ecs.h"

namespace entity_support {

// Adds a record taken from the pool (or new); on failure it goes back to the pool.
inline void AddRecord(platform::ecs::Entity& entity, int index, platform::ecs::IComponent* record) {
    try {
        entity.AddComponent(index, record);
    } catch (...) {
        entity.GetComponentPool(index).push_back(record);
        throw;
    }
}

inline void ReplaceRecord(platform::ecs::Entity& entity, int index, platform::ecs::IComponent* record) {
    try {
        entity.ReplaceComponent(index, record);
    } catch (...) {
        entity.GetComponentPool(index).push_back(record);
        throw;
    }
}

// A flag record: a pooled one when the pool holds one, else the entity class's shared one.
inline platform::ecs::IComponent* TakeFlagRecord(platform::ecs::Entity& entity, int index,
                                                 platform::ecs::IComponent* shared) {
    auto& pool = entity.GetComponentPool(index);
    if (pool.empty()) return shared;
    platform::ecs::IComponent* record = pool.back();
    pool.pop_back();
    return record;
}

// Writing a flag with its current value changes nothing, so no group or collector sees it.
inline void WriteFlag(platform::ecs::Entity& entity, int index, bool value, platform::ecs::IComponent* shared) {
    if (value == entity.HasComponent(index)) return;
    if (!value) {
        entity.RemoveComponent(index);
        return;
    }
    platform::ecs::IComponent* record = TakeFlagRecord(entity, index, shared);
    if (record == shared) {
        entity.AddComponent(index, record);
    } else {
        AddRecord(entity, index, record);
    }
}

[[noreturn]] inline void ThrowUnknownIndex(const platform::ecs::Entity& entity, int index) {
    throw platform::ecs::EntityError(
        "Could not create a component: index " + std::to_string(index) + " is not a component of " +
            entity.contextInfo().name + "!",
        "Use an index of the context's components lookup.");
}

}  // namespace entity_support
