// The AI opponent: mission starts, the per-frame completion checks, arrival and advancing
// along the route.
#include "gameplay/enemy.h"

#include <glm/gtx/norm.hpp>

#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/structure.h"
#include "gameplay/world_trace.h"
#include "platform/log/engine_log.h"
#include "platform/random/random.h"
#include "platform/render/camera.h"
#include "platform/scene/registry.h"

using platform::scene::Transform;

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kTargetLift = 1.6f;
constexpr float kArrivalSqrDistance = 0.5625f;  // 0.75 units

// Missions whose only way to an end is arriving at their goal tile.
bool IsGoalOnlyMission(StateEnemy state) {
    return state == StateEnemy::MoveToStartBildingPoint || state == StateEnemy::BildingBridge ||
           state == StateEnemy::MoveToFinish;
}

}  // namespace

Enemy::Enemy() {
    _lowPath.reserve(64);
    scratchRemoved_.reserve(16);
    scratchProcessed_.reserve(64);
}

platform::scene::Transform* Enemy::Target() const {
    const platform::navigation::DestinationSetter* setter = _desteny.get();
    return setter ? setter->target.get() : nullptr;
}

void Enemy::SetTarget(platform::scene::Transform* target) {
    if (platform::navigation::DestinationSetter* setter = _desteny.get()) setter->target.reset(target);
}

// ---------------------------------------------------------------------------------------
// Missions

void Enemy::GetMeNewMisiion(StateEnemy state) {
    if (HaveMissionInProgress()) return;
    if (state == StateEnemy::None) state = SelectNewPriorityMission();
    _nowState = state;
    routeGoal_ = nullptr;
    world_trace::MissionStarted(*this, state);
    GexaHelper* world = GexaHelper::_instance;
    switch (state) {
        case StateEnemy::FindResources: MissionLogickFindRes(); break;
        case StateEnemy::MoveToStartBildingPoint:
            if (!_startPointGexa && world) {
                _endPointGexa = world->GiveMeGexaNextIsland(this);
                _startPointGexa = world->GiveMeGexaPreviousIsland(this, _endPointGexa);
            }
            FindNextPoint(_startPointGexa);
            break;
        case StateEnemy::BildingBridge: FindNextPoint(_endPointGexa); break;
        case StateEnemy::MoveToResource:
            if (Gexa* tile = world ? world->GetLowAResGexa(this) : nullptr) {
                FindNextPoint(tile);
            } else {
                ResetAllProgressMisiion();
                GetMeNewMisiion(StateEnemy::MoveToRandomGex);
            }
            break;
        case StateEnemy::MoveToFinish: FindNextPoint(world ? world->_finishGexa : nullptr); break;
        case StateEnemy::MoveToRandomGex: FindNextPoint(world ? world->GetRandomGexaIsland(this) : nullptr); break;
        default: break;
    }
    SetMissionInProgress();
}

void Enemy::MissionLogickFindRes() {
    const GexaHelper* world = GexaHelper::_instance;
    AllocateRes* piece = world ? world->GetLowARes(this) : nullptr;
    if (!piece) {
        SetTarget(nullptr);
        CheckMissionCompleete();
        return;
    }
    SetTarget(piece->transform());
}

void Enemy::RecalculateResourseNedeed() {
    _resultResorceNeeded = platform::random::Random::Range(_minResourceMission, _maxResourceMission);
}

void Enemy::ResetPath() {
    _path.clear();
    _indexPath = 0;
    routeGoal_ = nullptr;
    SetTarget(nullptr);
}

void Enemy::FindNextPoint(Gexa* gexa) {
    if (gexa && _lastGexaPlayerRay) CreatePath(_lastGexaPlayerRay, gexa);
}

void Enemy::CheckCastlePointCapture(Gexa*) {}

// ---------------------------------------------------------------------------------------
// Frame and physics step

bool Enemy::RouteMissionStalled() const { return IsGoalOnlyMission(_nowState) && !HasRoute(); }

void Enemy::RestartFromResources() {
    ResetAllProgressMisiion();
    GetMeNewMisiion(StateEnemy::MoveToResource);
}

void Enemy::FaceLabelToCamera() {
    platform::ui::WorldText* label = _tmpRes.get();
    if (!label) return;
    if (const platform::render::Camera* camera = platform::render::Camera::main())
        label->transform()->rotation(camera->transform()->rotation());
}

void Enemy::LogickUpdate() {
    Unit::LogickUpdate();
    FaceLabelToCamera();
    if (IsBusy()) return;

    // Completion checks, each reading the mission as it is at that moment. A route mission
    // that got no route counts as one without a target: a stale target would otherwise be
    // walked to and stood at for good.
    if (_nowState == StateEnemy::MoveToRandomGex && (!Target() || !HasRoute())) CheckMissionCompleete();
    if (_nowState == StateEnemy::MoveToResource && (!Target() || !HasRoute())) CheckMissionCompleete();
    if (_nowState == StateEnemy::FindResources && _NowResourse >= _resultResorceNeeded) CheckMissionCompleete();
    // No piece of its own to go for: completing sends it wandering (or building) instead of
    // standing with nothing to do.
    if (_nowState == StateEnemy::FindResources && !Target()) CheckMissionCompleete();
    // The bridge and finish missions end only at their goal tile; without a route there
    // they go back to gathering.
    if (RouteMissionStalled()) RestartFromResources();

    Transform* target = Target();
    if (!target) return;
    const glm::vec3 lifted = target->position() + kUp * kTargetLift;
    const glm::vec3 here = transform()->position();
    if (Transform* one = _one.get()) one->position(lifted);
    if (Transform* two = _two.get()) two->position(here);
    if (glm::length2(lifted - here) > kArrivalSqrDistance) return;

    auto atLastPoint = [this] { return _path.size() == static_cast<std::size_t>(_indexPath) + 1; };
    if (atLastPoint()) {
        if (_nowState == StateEnemy::MoveToResource) CheckMissionCompleete();
        if (_startPointGexa && atLastPoint()) {
            const Gexa* point = _path[static_cast<std::size_t>(_indexPath)];
            if (_nowState == StateEnemy::MoveToStartBildingPoint && point == _startPointGexa) CheckMissionCompleete();
            if (_nowState == StateEnemy::BildingBridge && point == _endPointGexa) CheckMissionCompleete();
        }
        // At the end of a route that stopped short of the goal (a dead end, or a road to
        // a pickup instead): nothing else would ever end the mission.
        if (IsGoalOnlyMission(_nowState) && atLastPoint() && _path.back() != routeGoal_ &&
            target == _path.back()->transform())
            RestartFromResources();
    }
    if (_nowState == StateEnemy::MoveToRandomGex && atLastPoint()) CheckMissionCompleete();

    if (_path.empty()) return;
    const std::size_t index = static_cast<std::size_t>(_indexPath);
    if (index + 1 < _path.size() && Target() == _path[index]->transform()) {
        _indexPath += 1;
        SetTarget(_path[index + 1]->transform());
    }
}

void Enemy::LogickFixedUpdate() {
    Unit::LogickFixedUpdate();
    if (_unitStoped || _isDead) _nowSpeed = 0.0f;
    else if (_nowSpeed < _maxSpeed) _nowSpeed = _maxSpeed;
}

// ---------------------------------------------------------------------------------------

void Enemy::FreeTravelShop(Shop* shop) {
    if (!shop) return;
    const Transform* parent = shop->transform()->parent();
    platform::log::EngineLog::Info(parent ? parent->gameObject()->name() : shop->gameObject()->name());
    Gexa* tile = shop->_targetGexa;
    scratchNeighbors_.clear();
    if (tile)
        for (Gexa* n : tile->_gexaNeighbor)
            if (n != _lastgexaTravel && n != _ForwardGexaRay) scratchNeighbors_.push_back(n);
    // The nearest of them is looked up but not used.
    (void)Tools::FindClosestElement<Gexa>(scratchNeighbors_, transform()->position());
    _lastgexaTravel = _ForwardGexaRay;
}

void RegisterEnemy() {
    platform::scene::ComponentRegistry::Register<Enemy>("Enemy")
        .Base<Unit>()
        .Field("_one", &Enemy::_one)
        .Field("_two", &Enemy::_two);
}
