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
    ComponentRegistry::Register<Structure>("Structure").Field("_level", &Structure::_level);
    ComponentRegistry::Register<Shop>("Shop")
        .Base<Structure>()
        .Field("_shopOwner", &Shop::_shopOwner)
        .Field("_resourcesPool", &Shop::_resourcesPool)
        .Field("_MAXTXT", &Shop::_MAXTXT)
        .Field("_costLevel", &Shop::_costLevel)
        .Field("_castleCostLevel", &Shop::_castleCostLevel)
        .Field("_upgradeLevel", &Shop::_upgradeLevel)
        .Field("_resPerSec", &Shop::_resPerSec)
        .Field("_upgradeText", &Shop::_upgradeText)
        .Field("_mrBase", &Shop::_mrBase)
        .Field("_buidGexPrefab", &Shop::_buidGexPrefab)
        .Field("_vedro", &Shop::_vedro)
        .Field("_facade", &Shop::_facade)
        .Field("_resSpawnCount", &Shop::_resSpawnCount)
        .Field("_maxCdSpawn", &Shop::_maxCdSpawn)
        .Field("_nowCdSpawn", &Shop::_nowCdSpawn)
        .Field("_resSpawnPoint", &Shop::_resSpawnPoint)
        .Field("_buyCost", &Shop::_buyCost)
        .Field("_payedAmount", &Shop::_payedAmount)
        .Field("_upgradeCost", &Shop::_upgradeCost)
        .Field("_upgradeIncrease", &Shop::_upgradeIncrease)
        .Field("_upgradeAmount", &Shop::_upgradeAmount)
        .Field("_upgradeBy", &Shop::_upgradeBy)
        .Field("_maxGexFloors", &Shop::_maxGexFloors)
        .Field("_currentGexFloors", &Shop::_currentGexFloors)
        .Field("_unique", &Shop::_unique)
        .Field("_castle", &Shop::_castle)
        .Field("_wait", &Shop::_wait)
        .Field("_upgrading", &Shop::_upgrading)
        .Field("_vulkan", &Shop::_vulkan)
        .Field("_upgradeColor", &Shop::_upgradeColor)
        .Field("_defaultColor", &Shop::_defaultColor)
        .Field("_currentVColor", &Shop::_currentVColor)
        .Field("_secondaryVColor", &Shop::_secondaryVColor)
        .Field("_resourceVColor", &Shop::_resourceVColor)
        .Field("_shopVColor", &Shop::_shopVColor)
        .Field("_panelList", &Shop::_panelList);
    ComponentRegistry::Register<Finish>("Finish").Field("_confetti", &Finish::_confetti);
}
