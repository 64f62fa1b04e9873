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
    void MoveToBackUnit(Unit* unit, int resFly);
    void ActivateStateRespawn();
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
    platform::bezier::PathObject* subscribedTo_ = nullptr;
    platform::bezier::PathObject::SubscriptionId subscription_ = 0;
};

void RegisterPickups();
