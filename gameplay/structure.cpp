// Shops, the goal building and the finish.
#include "gameplay/structure.h"

#include "platform/scene/registry.h"

glm::vec3 Shop::Position() const { return transform()->position(); }
void Shop::Init() {}
void Shop::Start() {}
void Shop::OnTriggerEnter(platform::physics::Collider*) {}
void Shop::OnTriggerExit(platform::physics::Collider*) {}
void Shop::BuyingShop(Owner) {}
void Shop::UpgradeConstruction() {}
void Shop::CheckRestoreResource() {}
void Shop::ChangeToOwnerColor() {}
platform::time::Routine Shop::RefreshResourseShop() { co_return; }
platform::time::Routine Shop::Vulkano() { co_return; }
void Finish::OnTriggerEnter(platform::physics::Collider*) {}

void RegisterStructures() {
    using platform::scene::ComponentRegistry;
    ComponentRegistry::Register<Structure>("Structure");
    ComponentRegistry::Register<Shop>("Shop").Base<Structure>();
    ComponentRegistry::Register<Finish>("Finish");
}
