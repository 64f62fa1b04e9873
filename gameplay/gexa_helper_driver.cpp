// The world driver and the actor queries.
#include "gameplay/gexa_helper.h"

void GexaHelper::Update() { FrameStep(); }
void GexaHelper::FixedUpdate() { PhysicsStep(); }
void GexaHelper::FrameStep() {}
void GexaHelper::PhysicsStep() {}
void GexaHelper::HeartLaunchEnUnit() {}
void GexaHelper::PlaySound(const platform::audio::AudioClip*) {}
Gexa* GexaHelper::GiveMeGexa(const platform::scene::Transform*) const { return nullptr; }
Gexa* GexaHelper::GiveMeGexa(int) const { return nullptr; }
Unit* GexaHelper::GiveMeUnitByTr(const platform::scene::Transform*) const { return nullptr; }
Gexa* GexaHelper::GiveMeGexaNextIsland(const Unit*) const { return nullptr; }
Gexa* GexaHelper::GiveMeGexaPreviousIsland(const Unit*, const Gexa*) const { return nullptr; }
AllocateRes* GexaHelper::GetLowARes(const Unit*) const { return nullptr; }
Gexa* GexaHelper::GetLowAResGexa(const Unit*) const { return nullptr; }
bool GexaHelper::HaveAllocateIsland(const Unit*) const { return false; }
Gexa* GexaHelper::GetRandomGexaIsland(const Unit*) const { return nullptr; }
Gexa* GexaHelper::GetLowGexaShop(const Unit*) const { return nullptr; }
Gexa* GexaHelper::GetLowGexaShopForUpgrade(const Unit*) const { return nullptr; }
Gexa* GexaHelper::GetLowGexaShopForCapture(const Unit*) const { return nullptr; }
Shop* GexaHelper::GetLowShop(const Unit*) const { return nullptr; }
bool GexaHelper::HaveShopForUpgrade(const Unit*) const { return false; }
std::vector<Gexa*> GexaHelper::GetAllGexaForCapture(const Unit*) const { return {}; }
Gexa* GexaHelper::LowGexaByListInput(const std::vector<Gexa*>&, const platform::scene::Transform*) const {
    return nullptr;
}
void GexaHelper::OffAllFlyGexa(const Unit*) {}
