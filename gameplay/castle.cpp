// The castle tower.
#include "gameplay/castle.h"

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

void RegisterCastle() { platform::scene::ComponentRegistry::Register<Castle>("Castle").Base<Structure>(); }
