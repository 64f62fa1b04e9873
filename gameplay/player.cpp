// The player's character: joystick steering, the first press, gliding, shop calls.
#include "gameplay/player.h"

#include <cmath>

#include "core/common/ui_helper.h"
#include "core/debug/dbg.h"
#include "entity/contexts.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"

using platform::input::Input;

namespace {

constexpr float kRadiansToDegrees = 57.29578f;
// Applied once per physics step, so the glide depends on the step rate: after 50 steps about 36%
// of the speed is left.
constexpr float kGlide = 0.98f;

// The normalised linear blend of two rotations along the shorter way.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
    // A quaternion and its negative describe the same rotation; flipping the sign on a negative
    // dot product avoids the long way round.
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat q = from * (1.0f - t) + to * t;
    const float length = glm::length(q);
    // Opposing inputs can cancel to zero length, which cannot be normalised, so the target is
    // returned instead.
    return length > 0.0f ? q / length : to;
}

}  // namespace

void Player::LogickUpdate() {
    Unit::LogickUpdate();
    ShopUpgrade();
    ShopBuy();
    if (Input::GetMouseButtonDown(0)) {
        _touch = true;
        if (!first) StartPlay();
    }
    if (Input::GetMouseButtonUp(0)) {
        // The body is not stopped here: its velocity remains and the physics step lets it glide
        // out.
        _nowSpeed = 0.0f;
        _touch = false;
    }
    platform::ui::Joystick* js = _myJS.get();
    if (!IsBusy() && _touch && js) {
        const glm::vec2 direction = js->Direction();
        // With x as the first argument the angle is measured from stick up: up gives 0 degrees,
        // right gives 90.
        newAngle = std::atan2(direction.x, direction.y) * kRadiansToDegrees;
        if (!_unitStoped) _nowSpeed = _maxSpeed * glm::length(js->inputVector());
        const float gameTime = GexaHelper::_instance ? GexaHelper::_instance->GameTime() : platform::time::Time::time();
        // A SpeedRotation of zero or less turns the character at once and avoids the division.
        const float t = SpeedRotation > 0.0f ? platform::scene::Clamp01(gameTime / SpeedRotation) : 1.0f;
        platform::scene::Transform* self = transform();
        self->rotation(Nlerp(self->rotation(), platform::scene::Euler(0.0f, newAngle, 0.0f), t));
    }
    if (_tmpRes && _vCamera) _tmpRes->transform()->LookAt(_vCamera->position());
}

void Player::StartPlay() {
    if (UIHelper::_instance)
        if (platform::scene::GameObject* tutorial = UIHelper::_instance->_tutorial.get()) tutorial->SetActive(false);
    if (StateEntity* appState = Contexts::sharedInstance()->state()->appStateEntity()) appState->transitionGame(true);
    else Dbg::LogError("Player: no AppState entity; the game state is not requested");
    if (GexaHelper::_instance) GexaHelper::_instance->HeartLaunchEnUnit();
    // Later presses skip this method because of the flag, so the game state request and the enemy
    // launch happen on the first press only.
    first = true;
}

void Player::LogickFixedUpdate() {
    Unit::LogickFixedUpdate();
    if (IsBusy()) return;
    platform::physics::Rigidbody* body = _rgb.get();
    if (!body) return;
    glm::vec3 velocity = body->velocity();
    if (_touch) {
        const glm::vec2 direction = _myJS ? _myJS->Direction() : glm::vec2(0.0f);
        // Steering keeps the body's vertical velocity, so falling goes on; a stopped character
        // loses all three components.
        velocity =
            _unitStoped ? glm::vec3(0.0f) : glm::vec3(direction.x * _nowSpeed, velocity.y, direction.y * _nowSpeed);
        body->velocity(velocity);
        return;
    }
    velocity.x *= kGlide;
    velocity.z *= kGlide;
    // Vertical speed is damped only while the tile under the character has _isBuldingTrig set;
    // otherwise it is left untouched.
    if (NowGexaPlayerRay && NowGexaPlayerRay->_isBuldingTrig) velocity.y *= kGlide;
    body->velocity(velocity);
    // The identity rotation, with w first. Together with the zero angular velocity below, it is
    // set again on every gliding step, so no spin carries over.
    body->inertiaTensorRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    body->angularVelocity(glm::vec3(0.0f));
}

void Player::ChangeResourceUnit(int _addCount) { Unit::ChangeResourceUnit(_addCount); }
void Player::CheckCastlePointCapture(Gexa*) {}

void Player::CameraToWorldSpace() {
    // Without a GexaHelper the parent passed on is null.
    platform::scene::Transform* world = GexaHelper::_instance ? GexaHelper::_instance->transform() : nullptr;
    if (_camera) _camera->SetParent(world, true);
    if (_vCamera) _vCamera->SetParent(world, true);
}

void RegisterPlayer() {
    // The strings are the registered names, separate from the C++ members, so renaming a member
    // does not change them.
    platform::scene::ComponentRegistry::Register<Player>("Player")
        .Base<Unit>()
        .Field("_camera", &Player::_camera)
        .Field("_vCamera", &Player::_vCamera)
        .Field("SpeedRotation", &Player::SpeedRotation);
}
