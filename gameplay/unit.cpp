// The character core.
#include "gameplay/unit.h"

#include "platform/scene/registry.h"

Unit::Unit() {}
void Unit::OnEnable() {}
void Unit::Start() {}
void Unit::LogickUpdate() {}
void Unit::LogickFixedUpdate() {}
void Unit::ChangeResourceUnit(int) {}
void Unit::CheckCastlePointCapture(Gexa*) {}
void Unit::ResetPath() {}
void Unit::FindNextPoint(Gexa*) {}
void Unit::CreatePath(Gexa*, Gexa*) {}
void Unit::RecalculateResourseNedeed() {}
void Unit::GetMeNewMisiion(StateEnemy) {}
void Unit::SetUp() {}
void Unit::BuildBackpack() {}
float Unit::GetMeTimeBuldingByLevel() const { return 0.0f; }
float Unit::GetMeRadiusCollectByLevel() const { return 0.0f; }
int Unit::GetMeCapacityByLevel(int) const { return 0; }
platform::bezier::PathObject* Unit::GiveMeFreePc() const { return nullptr; }
void Unit::RecolorPrefab(platform::scene::GameObject*, const glm::vec4&) {}
void Unit::RecolorAllObject(const glm::vec4&) {}
void Unit::SellAllResource() {}
void Unit::ResetALL() {}
void Unit::BlockRigidbody(bool) {}
void Unit::AddCapLevel() {}
void Unit::AddScaleByForce() {}
void Unit::AddBuildSpeedLevel() {}
void Unit::Do_ResultBulding() {}
void Unit::ActivateTrailPart(platform::scene::Transform*) {}
void Unit::CheckResRadius(AllocateRes*) {}
void Unit::CheckIfDead(float) {}
void Unit::MoveToBaseCell() {}
platform::time::Routine Unit::GodBlinking(bool) { co_return; }
platform::time::Routine Unit::EndFightAnimation() { co_return; }

void RegisterUnit() { platform::scene::ComponentRegistry::Register<Unit>("Unit"); }
