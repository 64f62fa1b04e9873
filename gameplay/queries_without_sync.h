#pragma once
// A stretch of physics queries that sees the world as it was at its start: one sync, then
// the queries skip theirs (a sync visits every collider of the level). Only for stretches
// in which nothing the queries look for moves.

#include "platform/physics/physics.h"

class QueriesWithoutSync {
public:
    explicit QueriesWithoutSync(platform::scene::Scene* scene)
        : was_(platform::physics::Physics::autoSyncTransforms()) {
        if (scene) platform::physics::Physics::SyncTransforms(*scene);
        platform::physics::Physics::autoSyncTransforms(false);
    }
    ~QueriesWithoutSync() { platform::physics::Physics::autoSyncTransforms(was_); }
    QueriesWithoutSync(const QueriesWithoutSync&) = delete;
    QueriesWithoutSync& operator=(const QueriesWithoutSync&) = delete;

private:
    bool was_;
};
