#include "gameplay/enemy.h"

#include "platform/scene/registry.h"

void Enemy::LogickUpdate() { Unit::LogickUpdate(); }
void Enemy::LogickFixedUpdate() { Unit::LogickFixedUpdate(); }
void Enemy::CheckCastlePointCapture(Gexa*) {}
void Enemy::ResetPath() {}
void Enemy::FindNextPoint(Gexa*) {}
void Enemy::RecalculateResourseNedeed() {}
void Enemy::GetMeNewMisiion(StateEnemy) {}
void Enemy::MissionLogickFindRes() {}
void Enemy::FreeTravelShop(Shop*) {}
platform::scene::Transform* Enemy::Target() const { return nullptr; }
void Enemy::SetTarget(platform::scene::Transform*) {}

void RegisterEnemy() { platform::scene::ComponentRegistry::Register<Enemy>("Enemy").Base<Unit>(); }
