// Pickups, the tile resource visual and the path follower.
#include "gameplay/allocate_res.h"

#include <algorithm>
#include <array>

#include "core/debug/dbg.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace {

using platform::scene::Transform;

// Null when no GexaHelper exists; callers pass that null straight on to SetParent.
Transform* WorldManagerTransform() { return GexaHelper::_instance ? GexaHelper::_instance->transform() : nullptr; }

}  // namespace

// ---- AllocateRes ----

void AllocateRes::_UnitOwner(Unit* unit) {
    _unitOwner = unit;
    // A dropped piece only records its owner and keeps its look. Passing null clears the owner and
    // leaves the last colour in place.
    if (unit && !_isDropRes) SetColor(UnitColor(unit->indexUnit));
}

glm::vec3 AllocateRes::Position() const { return transform()->position(); }

void AllocateRes::SetColor(const glm::vec4& color) {
    // The colour goes into the second material slot (index 1), so a renderer with fewer than two
    // materials is reported and left as it is.
    platform::render::Renderer* renderer = _mR.get();
    if (!renderer || renderer->sharedMaterials().size() < 2) {
        Dbg::LogError("AllocateRes " + name() + ": _mR needs a renderer with two materials to take the owner's colour");
        return;
    }
    renderer->materials()[1]->color(color);
}

// The first Gexa touched is kept and later contacts are ignored while it is set.
// ActivateStateRespawn clears it for a piece that goes back to the world manager, so that piece
// can take a new one on its next landing.
void AllocateRes::OnCollisionEnter(const platform::physics::Collision& collision) {
    if (_currentGexa || !collision.gameObject) return;
    if (Gexa* gexa = collision.gameObject->GetComponent<Gexa>()) _currentGexa = gexa;
}

// Looks at the character's paths alone, not at the _pF of a piece, so a caller can ask before it
// has picked one.
bool AllocateRes::HasFreePath(const Unit* unit) { return unit && unit->GiveMeFreePc() != nullptr; }

bool AllocateRes::MoveToBackUnit(Unit* unit, int resFly) {
    platform::bezier::PathObject* pc = unit ? unit->GiveMeFreePc() : nullptr;
    PathFollower* follower = _pF.get();
    if (!pc || !follower) {
        // Having no free path is an ordinary outcome and stays silent; only a missing follower is
        // a setup error worth a log.
        if (unit && !follower) Dbg::LogError("AllocateRes " + name() + ": _pF is not set, the piece cannot fly");
        // The piece stays where it lies, collectable again.
        _flyToOwner = false;
        if (unit && transform()->parent() == unit->transform()) transform()->SetParent(WorldManagerTransform());
        return false;
    }
    Transform* path = pc->transform();
    // Must come before the InverseTransformPoint calls below, which convert with the path's
    // current rotation. Once it is reset, the path's axes are those of its parent.
    path->localRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The points live in the path's space, which is the character's (the pool sits at its
    // origin), so the path travels along with the character.
    const Transform* back = unit->_backPackParent.get();
    // With resFly 3 and a _deltaH of 0.5 the slot is 1.5 units along the backpack's up axis.
    // Without a backpack transform the flight ends at the character's own position.
    const glm::vec3 slot = back ? back->position() + back->up() * (static_cast<float>(resFly) * unit->_deltaH)
                                : unit->transform()->position();
    const glm::vec3 target = path->InverseTransformPoint(slot);
    // Start, approach and slot. The approach point lies 0.5 up and 2 along z from the slot in the
    // path's space, so every piece comes in from the same side of it.
    const std::array<glm::vec3, 3> points{path->InverseTransformPoint(transform()->position()),
                                          target + glm::vec3(0.0f, 0.5f, 2.0f), target};
    pc->SetPoints(std::span<const glm::vec3>(points), 0.1f);

    // The follower gets its piece, path, speed and state before it is enabled, so its first Update
    // already has them all; OnEnable puts distanceTravelled back to 0. At speed 25 a path 10 units
    // long takes 0.4 seconds.
    follower->_tAllocate = this;
    follower->pathObject = pc;
    follower->speed = 25.0f;
    pc->gameObject()->SetActive(true);
    follower->_nowState = NowState::FindRes;
    follower->enabled(true);
    SetFlightPhysics(true);
    return true;
}

// Only remembers the home; the piece moves there in ActivateStateRespawn, which uses it for
// dropped pieces alone.
void AllocateRes::KeepInPool(platform::scene::Transform* home) { poolHome_.reset(home); }

void AllocateRes::SetFlightPhysics(bool flying) {
    // A flight follows its path exactly: the body and colliders sleep meanwhile, so the
    // piece neither falls nor pushes the character it flies into.
    if (auto* body = GetComponent<platform::physics::Rigidbody>()) {
        // Cleared both at take-off and at the end, so the body does not wake with speed left from
        // before the flight.
        body->velocity(glm::vec3(0.0f));
        body->angularVelocity(glm::vec3(0.0f));
        body->enabled(!flying);
    }
    // By index over the object's own list: no list made per flight.
    const auto& parts = gameObject()->components();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (auto* collider = dynamic_cast<platform::physics::Collider*>(parts[i].get())) collider->enabled(!flying);
}

void AllocateRes::ActivateStateRespawn() {
    _flyToOwner = false;
    GexaHelper* world = GexaHelper::_instance;
    // A dropped piece with neither a shop's pool nor a world manager has nowhere to wait, so it is
    // destroyed. This check is also what lets the fight branch below use world without testing it
    // again.
    if (_isDropRes && !poolHome_ && !world) {
        Destroy(gameObject());
        return;
    }
    // Hidden first: the body wakes again where the piece comes back, not here.
    gameObject()->SetActive(false);
    // Undoes the sleep begun in MoveToBackUnit. Without it the piece would come back with its body
    // and colliders off, and nothing could touch it.
    SetFlightPhysics(false);
    if (_isDropRes && !poolHome_) {
        // A piece dropped in a fight waits under the world manager for the next fight.
        _unitOwner = nullptr;
        _currentGexa = nullptr;
        transform()->SetParent(world->transform());
        world->KeepDroppedPiece(this);
        return;
    }
    if (_isDropRes) {
        // A shop's pool piece goes back to its shop for the next eruption.
        _unitOwner = nullptr;
        transform()->SetParent(poolHome_.get());
        return;
    }
    transform()->SetParent(WorldManagerTransform());
    transform()->position(_startSpawnPosition);
    // The moment of hiding, not a duration: with a _TimeCoolDown of 5, a piece hidden at time 12
    // is due back at 17.
    _TimeInvisible = platform::time::Time::time();
}

// ---- Resource ----

void Resource::Fly(bool enable, int& counter) {
    _flyToOwner = enable;
    if (enable) {
        // The first particle system is the player's trail and the second everyone else's; a
        // resource with no _parentGexa counts as not the player's. Switching off leaves the
        // emission alone, which is the job of DisableAllTrail.
        const bool player = _parentGexa && _parentGexa->_owner == Owner::Player;
        if (_allResPartsystem.size() > 0)
            if (auto* p = _allResPartsystem[0].get()) p->emissionEnabled = player;
        if (_allResPartsystem.size() > 1)
            if (auto* p = _allResPartsystem[1].get()) p->emissionEnabled = !player;
    }
    // The count changes on every call, even when the state was already the same, so each call with
    // true needs one with false.
    counter += enable ? 1 : -1;
}

void Resource::DisableAllTrail() {
    for (const auto& trail : _allResPartsystem)
        if (auto* p = trail.get()) p->emissionEnabled = false;
}

// ---- PathFollower ----

void PathFollower::OnEnable() { distanceTravelled = 0.0f; }

void PathFollower::Start() {
    if (!pathObject) return;
    // The subscribed path is kept apart from pathObject, which is replaced and cleared by flights,
    // so OnDestroy unsubscribes from the path that holds the callback. A follower with no path at
    // Start subscribes to nothing.
    subscribedTo_.reset(pathObject);
    subscription_ = pathObject->Subscribe([this] { OnPathChanged(); });
}

void PathFollower::OnDestroy() {
    if (auto* path = subscribedTo_.get()) path->Unsubscribe(subscription_);
    subscribedTo_.reset();
}

// A distance measured along the old shape does not fit the new one, so the follower goes on from
// the point of the changed path closest to where it is now.
void PathFollower::OnPathChanged() {
    if (pathObject) distanceTravelled = pathObject->ClosestDistance(transform()->position());
}

void PathFollower::Update() {
    if (!pathObject) return;
    // The distance is not clamped to the length: endOfPathBehaviour decides the point beyond the
    // end, and the checks below compare the raw distance. At speed 25 a frame of 0.02 seconds adds
    // 0.5 units.
    distanceTravelled += speed * platform::time::Time::deltaTime();
    transform()->position(pathObject->PointAtDistance(distanceTravelled, endOfPathBehaviour));
    const float length = pathObject->length();
    switch (_nowState) {
        case NowState::PvP: EndPvpFlight(length); break;
        case NowState::CaptureGex:
            if (distanceTravelled >= length) EndCaptureFlight();
            break;
        case NowState::FindRes:
            if (distanceTravelled >= length) EndPickupFlight();
            break;
        case NowState::None: break;
    }
}

// On a path of 9 units the fight ends at 3 while the thrown character flies on to 9. EndPvp runs
// on _unit in every frame from the first third onwards, so it has to bear repeated calls.
void PathFollower::EndPvpFlight(float length) {
    if (distanceTravelled >= length / 3.0f) {
        // A third of the arc: the fight is over for both.
        if (_unit && _unit->Pvptarget) {
            // Held in a local so that both calls reach the same character, even if EndPvp changes
            // Pvptarget.
            Unit* partner = _unit->Pvptarget;
            partner->EndPvp();
            partner->Fremove();
        }
        if (_unit) _unit->EndPvp();
    }
    if (distanceTravelled >= length) {
        if (_unit) {
            _unit->EndPvp();
            _unit->Fremove();
            _unit = nullptr;
        }
        _nowState = NowState::None;
        enabled(false);
    }
}

void PathFollower::EndCaptureFlight() {
    Transform* path = pathObject->transform();
    // The path goes home while _unit is still set, because the pointer to its home comes from the
    // unit. The local position is zeroed after the change of parent, so it is measured from the
    // new one.
    if (_unit && _unit->_parentPC) path->SetParent(_unit->_parentPC.get(), false);
    path->localPosition(glm::vec3(0.0f));
    pathObject->gameObject()->SetActive(false);
    if (_ControlGR) {
        if (platform::scene::GameObject* trail = _ControlGR->_go) {
            // A trail without a return parent is hidden where it is.
            if (Transform* home = _ControlGR->_parentReturn) {
                trail->transform()->SetParent(home);
                trail->transform()->position(home->position());
            }
            trail->SetActive(false);
        }
        if (_ControlGR->_partSystem) _ControlGR->_partSystem->emissionEnabled = false;
    }
    _unit = nullptr;
    _ControlGR = nullptr;
    pathObject = nullptr;
    _nowState = NowState::None;
    enabled(false);
}

// The piece counts as one resource only now, on arrival, and its flight is taken off flygexCount,
// which never drops below 0 here. The piece is held in a local because the follower's fields are
// cleared before it is used for the last time.
void PathFollower::EndPickupFlight() {
    pathObject->gameObject()->SetActive(false);
    AllocateRes* piece = _tAllocate;
    if (Unit* owner = piece ? piece->_unitOwner : nullptr) {
        owner->ChangeResourceUnit(1);
        owner->flygexCount = std::max(0, owner->flygexCount - 1);
    }
    pathObject = nullptr;
    _tAllocate = nullptr;
    _nowState = NowState::None;
    enabled(false);
    // Comes last because it can hide or destroy the piece; by then the follower is already reset
    // for its next flight.
    if (piece) piece->ActivateStateRespawn();
}

void RegisterPickups() {
    using platform::assets::TypeRegistry;
    using platform::bezier::EndOfPath;
    using platform::scene::ComponentRegistry;
    // The quoted names are what authored files use, so changing one breaks the files that contain
    // it.
    TypeRegistry::Enum<EndOfPath>(
        "EndOfPath", {{"Loop", EndOfPath::Loop}, {"Reverse", EndOfPath::Reverse}, {"Stop", EndOfPath::Stop}});
    TypeRegistry::Enum<NowState>("NowState", {{"None", NowState::None},
                                              {"PvP", NowState::PvP},
                                              {"CaptureGex", NowState::CaptureGex},
                                              {"FindRes", NowState::FindRes}});
    ComponentRegistry::Register<AllocateRes>("AllocateRes")
        .Field("_mR", &AllocateRes::_mR)
        .Field("_startSpawnPosition", &AllocateRes::_startSpawnPosition)
        .Field("_TimeInvisible", &AllocateRes::_TimeInvisible)
        .Field("_TimeCoolDown", &AllocateRes::_TimeCoolDown)
        .Field("_flyToOwner", &AllocateRes::_flyToOwner)
        .Field("_pF", &AllocateRes::_pF)
        .Field("_isDropRes", &AllocateRes::_isDropRes);
    ComponentRegistry::Register<Resource>("Resource")
        .Field("_flyToOwner", &Resource::_flyToOwner)
        .Field("_allResPartsystem", &Resource::_allResPartsystem)
        .Field("_allBoomGo", &Resource::_allBoomGo);
    // MoveToBackUnit overwrites an authored speed and _nowState at the start of each pickup
    // flight.
    ComponentRegistry::Register<PathFollower>("PathFollower")
        .Field("endOfPathBehaviour", &PathFollower::endOfPathBehaviour)
        .Field("speed", &PathFollower::speed)
        .Field("distanceTravelled", &PathFollower::distanceTravelled)
        .Field("_nowState", &PathFollower::_nowState);
}
