#include "gameplay/player.h"

#include "platform/scene/registry.h"

void Player::LogickUpdate() { Unit::LogickUpdate(); }
void Player::LogickFixedUpdate() { Unit::LogickFixedUpdate(); }
void Player::ChangeResourceUnit(int _addCount) { Unit::ChangeResourceUnit(_addCount); }
void Player::CheckCastlePointCapture(Gexa*) {}
void Player::CameraToWorldSpace() {}

void RegisterPlayer() { platform::scene::ComponentRegistry::Register<Player>("Player").Base<Unit>(); }
