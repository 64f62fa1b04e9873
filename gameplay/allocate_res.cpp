// Pickups, the tile resource visual and the path follower.
#include "gameplay/allocate_res.h"

#include "platform/scene/registry.h"

void AllocateRes::_UnitOwner(Unit* unit) { _unitOwner = unit; }
glm::vec3 AllocateRes::Position() const { return transform()->position(); }
void AllocateRes::SetColor(const glm::vec4&) {}
void AllocateRes::OnCollisionEnter(const platform::physics::Collision&) {}
void AllocateRes::MoveToBackUnit(Unit*, int) {}
void AllocateRes::ActivateStateRespawn() {}
void Resource::Fly(bool enable, int& counter) {
    _flyToOwner = enable;
    counter += enable ? 1 : -1;
}
void Resource::DisableAllTrail() {}
void PathFollower::OnEnable() { distanceTravelled = 0.0f; }
void PathFollower::Start() {}
void PathFollower::Update() {}
void PathFollower::OnDestroy() {}
void PathFollower::OnPathChanged() {}

void RegisterPickups() {
    using platform::scene::ComponentRegistry;
    ComponentRegistry::Register<AllocateRes>("AllocateRes");
    ComponentRegistry::Register<Resource>("Resource");
    ComponentRegistry::Register<PathFollower>("PathFollower");
}
