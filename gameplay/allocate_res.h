#pragma once
// Pickups and flights: a resource piece lying on a tile, the tile's resource visual, and
// the path follower that flies pieces, trails and thrown characters along Bezier paths.

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gameplay/gameplay_common.h"
#include "platform/bezier/bezier.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"

struct ControlGexaResource;

class AllocateRes : public platform::scene::Component, public IElementForSearch {
public:
    Unit* _unitOwner = nullptr;
    Gexa* _currentGexa = nullptr;
    platform::scene::Ref<platform::render::Renderer> _mR;  // template
    glm::vec3 _startSpawnPosition{0.0f};
    float _TimeInvisible = 0.0f;
    float _TimeCoolDown = 5.0f;  // template
    bool _flyToOwner = false;
    platform::scene::Ref<PathFollower> _pF;  // template
    bool _isDropRes = false;                 // template

    Unit* _UnitOwner() const { return _unitOwner; }
    void _UnitOwner(Unit* unit);
    glm::vec3 Position() const override;

    void SetColor(const glm::vec4& color);
    void OnCollisionEnter(const platform::physics::Collision& collision) override;

    // Starts the flight into backpack place `resFly` (counted from 1) of `unit`, on the
    // first free path of the character's pool. A piece is never lost: with no free path
    // (or no follower) it returns false and the piece stays lying, active and collectable
    // (_flyToOwner cleared, back under the world manager if the caller had parented it to
    // the character). The caller counts the flight (flygexCount) only when this returns
    // true; HasFreePath answers beforehand whether it will.
    bool MoveToBackUnit(Unit* unit, int resFly);
    static bool HasFreePath(const Unit* unit);
    // End of a collection: a lying pickup hides at its start position until its cool-down
    // has passed; a dropped piece goes back to its shop's pool (KeepInPool) for the next
    // eruption, or, dropped in a fight, to the world manager's for the next fight.
    void ActivateStateRespawn();
    void KeepInPool(platform::scene::Transform* home);

private:
    void SetFlightPhysics(bool flying);
    platform::scene::Ref<platform::scene::Transform> poolHome_;
};

class Resource : public platform::scene::Component {
public:
    Gexa* _parentGexa = nullptr;
    bool _flyToOwner = false;
    std::vector<platform::scene::Ref<platform::render::ParticleSystem>> _allResPartsystem;
    std::vector<platform::scene::Ref<platform::scene::GameObject>> _allBoomGo;

    void Fly(bool enable, int& counter);
    void DisableAllTrail();
};

enum class NowState : std::int32_t { None = 0, PvP = 1, CaptureGex = 2, FindRes = 3 };

class PathFollower : public platform::scene::Component {
public:
    platform::bezier::PathObject* pathObject = nullptr;
    platform::bezier::EndOfPath endOfPathBehaviour = platform::bezier::EndOfPath::Loop;  // template
    float speed = 5.0f;
    float distanceTravelled = 0.0f;
    Unit* _unit = nullptr;
    AllocateRes* _tAllocate = nullptr;
    ControlGexaResource* _ControlGR = nullptr;
    NowState _nowState = NowState::None;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnPathChanged();

private:
    void EndPvpFlight(float length);
    void EndCaptureFlight();
    void EndPickupFlight();
    platform::scene::Ref<platform::bezier::PathObject> subscribedTo_;
    platform::bezier::PathObject::SubscriptionId subscription_ = 0;
};

void RegisterPickups();
