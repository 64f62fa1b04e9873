#pragma once
// Helpers of the generated entity accessors: attaching pooled records without losing them,
// or leaving a half-made change, when the framework refuses it.

#include <string>

#include "platform/ecs/ecs.h"

namespace entity_support {

inline bool IsAttached(const platform::ecs::Entity& entity, int index, const platform::ecs::IComponent* record) {
    return entity.HasComponent(index) && entity.GetComponent(index) == record;
}

// Adds a record taken from the pool (or new). When the framework refuses it the record goes
// back to the pool; when it was attached but a group observer refused it (a duplicate key of
// an entity index), the add is taken back so that no half-made change stays behind.
inline void AddRecord(platform::ecs::Entity& entity, int index, platform::ecs::IComponent* record) {
    try {
        entity.AddComponent(index, record);
    } catch (...) {
        if (!IsAttached(entity, index, record)) {
            entity.GetComponentPool(index).push_back(record);
            throw;
        }
        try {
            entity.RemoveComponent(index);
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

// Replaces with a record taken from the pool (or new), with the same roll-back: the previous
// record is put back when an observer refused the new one.
inline void ReplaceRecord(platform::ecs::Entity& entity, int index, platform::ecs::IComponent* record) {
    platform::ecs::IComponent* previous = entity.HasComponent(index) ? entity.GetComponent(index) : nullptr;
    try {
        entity.ReplaceComponent(index, record);
    } catch (...) {
        if (!IsAttached(entity, index, record)) {
            entity.GetComponentPool(index).push_back(record);
            throw;
        }
        try {
            if (previous == nullptr) {
                entity.RemoveComponent(index);
            } else {
                auto& pool = entity.GetComponentPool(index);
                if (!pool.empty() && pool.back() == previous) {
                    pool.pop_back();
                    entity.ReplaceComponent(index, previous);
                }
            }
        } catch (...) {
            // The first error is the one to report.
        }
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

// Writing a flag with its current value changes nothing, so no group or collector sees it;
// a set that an observer refused is taken back by the framework.
inline void WriteFlag(platform::ecs::Entity& entity, int index, bool value, platform::ecs::IComponent* shared) {
    entity.WriteFlag(index, value, shared);
}

[[noreturn]] inline void ThrowUnknownIndex(const platform::ecs::Entity& entity, int index) {
    throw platform::ecs::EntityError("Could not create a component: index " + std::to_string(index) +
                                         " is not a component of " + entity.contextInfo().name + "!",
                                     "Use an index of the context's components lookup.");
}

}  // namespace entity_support
