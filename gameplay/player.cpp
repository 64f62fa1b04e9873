// The player's character: joystick steering, the first press, gliding, shop calls.
#include "gameplay/player.h"

#include "gameplay/gexa_helper.h"
#include "platform/scene/registry.h"

void Player::LogickUpdate() { Unit::LogickUpdate(); }
void Player::LogickFixedUpdate() { Unit::LogickFixedUpdate(); }
void Player::ChangeResourceUnit(int _addCount) { Unit::ChangeResourceUnit(_addCount); }
void Player::CheckCastlePointCapture(Gexa*) {}

void Player::CameraToWorldSpace() {
    platform::scene::Transform* world = GexaHelper::_instance ? GexaHelper::_instance->transform() : nullptr;
    if (_camera) _camera->SetParent(world, true);
    if (_vCamera) _vCamera->SetParent(world, true);
}

void RegisterPlayer() {
    platform::scene::ComponentRegistry::Register<Player>("Player")
        .Base<Unit>()
        .Field("_camera", &Player::_camera)
        .Field("_vCamera", &Player::_vCamera)
        .Field("SpeedRotation", &Player::SpeedRotation);
}
