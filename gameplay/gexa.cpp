#include "gameplay/gexa.h"

#include "gameplay/gexa_helper.h"
#include "platform/scene/registry.h"

glm::vec3 Gexa::Position() const { return transform()->position(); }
void Gexa::Owner(::Owner value) { _owner = value; }
void Gexa::Name(const std::string&) {}
void Gexa::PlathormIsPhVisible(bool, float) {}
platform::time::Routine Gexa::ChangeSize(bool) { co_return; }
void Gexa::StartBulding(float, Unit*) {}
void Gexa::RecolorGexMr(const glm::vec4&) {}
void Gexa::SetIndex(int index, bool) { _myIndex = index; }
void Gexa::SetXY(int x, int y) {
    _X = x;
    _Y = y;
}
void Gexa::SetSpawnTime(float time) {
    _nowTimeGexaSpawn = time;
    _timerNextGexaResource = time;
}
void Gexa::GiveMeParametrsForSpawn() {}
void Gexa::FindNeighbor() {}
void Gexa::NeighborSpawn() {}
void Gexa::CreateIsland(float, const std::vector<int>&, int, bool, const std::vector<DellClass>*) {}
void Gexa::CreateMyBaseCell(float, int, Castle*) { _isCastle = true; }
void Gexa::SaveStartPositionResource() {}
void Gexa::ResetResourcePosition() {}
void Gexa::ShowResource(bool, bool) {}
platform::time::Routine Gexa::ChangeMaterial(const VColor&, float, float) { co_return; }
void Gexa::SetColliderTrigger(bool) {}
void Gexa::CreateResources(const SpawnInfo&) {}

void RegisterGexa() { platform::scene::ComponentRegistry::Register<Gexa>("Gexa"); }
