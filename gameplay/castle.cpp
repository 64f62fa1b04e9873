// The castle tower.
#include "gameplay/castle.h"

#include "gameplay/gexa_helper.h"
#include "platform/scene/registry.h"

int CastleConfig::GiveMeCost(int, int) const { return 1; }
bool Castle::MaxLevel() const { return false; }
bool Castle::EnoughResoureForUpgrade(const Unit*) const { return true; }
void Castle::Init(Gexa*, std::vector<Structure*>&, std::vector<Castle*>&, platform::scene::Component*) {}
void Castle::CustomUpdate() {}
void Castle::OnTriggerEnter(platform::physics::Collider*) {}
void Castle::OnTriggerExit(platform::physics::Collider*) {}
void Castle::AddResourceCastle(Unit*) {}
void Castle::ShowBlock(Unit*) {}
int Castle::NeedMeIndexBlocInCastle(Unit*) { return 0; }
void Castle::ActivateBlock(int, Unit*) {}
void Castle::RecolorCastle(Unit*) {}
void Castle::SetMaterialBlock(const MaterialPtr&, const MaterialPtr&) {}
void Castle::RecolorFlag(const MaterialPtr&) {}
void Castle::RecolorBlock(platform::render::Renderer*, int) {}
Gexa* Castle::GiveMeLowActiveGexa(const Unit*) const { return nullptr; }
platform::time::Routine Castle::PayRoutine() { co_return; }

void RegisterCastle() {
    using platform::assets::TypeRegistry;
    using platform::scene::ComponentRegistry;
    TypeRegistry::Record<RadiusCost>("RadiusCost").Field("HomeLine", &RadiusCost::HomeLine).Field("Cost", &RadiusCost::Cost);
    TypeRegistry::Record<CostSettings>("CostSettings").Field("_radiuscost", &CostSettings::_radiuscost);
    TypeRegistry::Record<UpgradeCastle>("UpgradeCastle")
        .Field("Level", &UpgradeCastle::Level)
        .Field("_costsettings", &UpgradeCastle::_costsettings);
    TypeRegistry::Asset<CastleConfig>("CastleConfig")
        .Base<Core::Configs::Config>()
        .Field("_myCastleUpgrade", &CastleConfig::_myCastleUpgrade);
    TypeRegistry::Enum<ShopVariant>(
        "ShopVariant", {{"None", ShopVariant::None}, {"Capacity", ShopVariant::Capacity}, {"BuildSpeed", ShopVariant::BuildSpeed}});
    TypeRegistry::Enum<StructureInquiry>("StructureInquiry", {{"MyCastle", StructureInquiry::MyCastle},
                                                              {"OtherCastle", StructureInquiry::OtherCastle},
                                                              {"Shop", StructureInquiry::Shop}});
    ComponentRegistry::Register<Castle>("Castle")
        .Base<Structure>()
        .Field("_casTmp", &Castle::_casTmp)
        .Field("_cashCounter", &Castle::_cashCounter)
        .Field("_castleCash", &Castle::_castleCash)
        .Field("_isTowerFinished", &Castle::_isTowerFinished)
        .Field("_delayTransferResourcesInCastle", &Castle::_delayTransferResourcesInCastle)
        .Field("_lastTimeTransfer", &Castle::_lastTimeTransfer)
        .Field("_castleBlockMaterial", &Castle::_castleBlockMaterial)
        .Field("_resourceNeededByLevel", &Castle::_resourceNeededByLevel)
        .Field("_parentCastleFundament", &Castle::_parentCastleFundament)
        .Field("_mrGexaPrefab", &Castle::_mrGexaPrefab)
        .Field("_flagTr", &Castle::_flagTr)
        .Field("_deltaH", &Castle::_deltaH)
        .Field("_newflagPosition", &Castle::_newflagPosition)
        .Field("_startFlagPosition", &Castle::_startFlagPosition)
        .Field("_speedUp", &Castle::_speedUp)
        .Field("_light", &Castle::_light)
        .Field("_darkList", &Castle::_darkList)
        .Field("_animCastle", &Castle::_animCastle)
        .Field("_flag", &Castle::_flag)
        .Field("_flagMaterials", &Castle::_flagMaterials)
        .Field("_realIndex", &Castle::_realIndex)
        .Field("_lastMaxIndex", &Castle::_lastMaxIndex)
        .Field("_targetFire", &Castle::_targetFire)
        .Field("_startPosFire", &Castle::_startPosFire)
        .Field("_AddPosFire", &Castle::_AddPosFire);
}
