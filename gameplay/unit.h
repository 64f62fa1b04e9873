/*
 * Keeps the state of one character and declares the operations that act on it, from carrying
 * pieces to fights, missions and trading. Contacts start much of the action: touching a rival
 * leads to StartPvp(), and the side with fewer pieces, or either side on a tie, also goes through
 * StartImpulse(), whose coroutine drops the backpack and sends the unit along an arc. Landing then
 * clears the throw state and gives an opponent a new mission. Pvptarget, _flyAfterPvp and _isDead
 * are shared by these steps and gate them through IsBusy(), so a change to when one is set or
 * cleared reaches all its callers.
 */
#pragma once
// A character: the player's (Player) or an AI opponent's (Enemy). Registration, the
// backpack of pieces, building and taking tiles, the pick-up test, death and respawn,
// fights and knock-back, the mission bookkeeping, shop buying and the castle hand-over.
// The world manager calls the frame and physics logic in registration order.

#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gameplay/gameplay_common.h"
#include "gameplay/state_enemy.h"
#include "platform/bezier/bezier.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/time/routine.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"

// One backpack slot's flying copy with its trail.
struct ControlGexaResource {
    platform::scene::GameObject* _go = nullptr;
    platform::render::ParticleSystem* _partSystem = nullptr;
    platform::scene::Transform* _parentReturn = nullptr;
    Unit* _tUnit = nullptr;
    PathFollower* _tPf = nullptr;
};

// The contact and fight code branches on _unitOwner, not on the derived class, so the two must
// agree: an opponent without Owner::Enemy would get no new mission after landing.
class Unit : public platform::scene::Component {
public:
    template <class T>
    using Ref = platform::scene::Ref<T>;

    Unit();

    int indexUnit = 0;
    Ref<platform::ui::Joystick> _myJS;
    Owner _unitOwner = Owner::None;  // template
    Castle* _nowCastle = nullptr;
    Shop* _nowShop = nullptr;
    Ref<platform::ui::WorldText> _tmpRes;
    StateEnemy _nowState = StateEnemy::None;
    int _cashPerBlock = 0;
    int _cashPerSecond = 0;
    int _currentCash = 0;
    float _maxSpeed = 5.0f;
    float _nowSpeed = 0.0f;
    float _resultRadiusCR = 0.0f;
    int _nowLevelCollectResourceRadius = 0;
    float _addRadiusCollectByLevel = 0.0f;
    // Pieces carried now. Fights and castle transfers need at least 1, and two units compare this
    // number to settle who is thrown.
    int _NowResourse = 0;
    int _resultResorceNeeded = 0;
    int _CaptureCellRes = 0;
    // Limit for carried pieces plus those still flying in, not for carried ones alone.
    int _maxResourceCapacity = 0;
    int _nowLvlCapacity = 0;
    std::vector<int> _CapasitySettings;
    float _defaultTimeBuldingGex = 0.5f;
    float _deltaTimdeBuldingLeftByLevel = 0.0f;
    float _minBuldSpeed = 0.1f;
    // A throw calls NowTargetUnit(nullptr) on this cell and on _lastGexaPlayerRay before dropping
    // both pointers, so neither cell keeps the unit as its target.
    Gexa* _ForwardGexaRay = nullptr;
    Gexa* _lastForwardGexaRay = nullptr;
    bool _unitStoped = false;
    int _nowLevelBulding = 0;
    float _nowTimeBuldingGex = 0.0f;
    float _lastTransferShop = 0.0f;
    int _layerGexa = platform::physics::LayerMask::Everything;  // template
    Ref<platform::render::Animator> _anim;
    bool _isDead = false;
    Ref<platform::scene::Transform> _backPackParent;
    float _deltaH = 0.0f;
    // One object per backpack slot. An inactive object is an empty slot, which is why a drop skips
    // it.
    std::vector<platform::scene::GameObject*> _resInBack;
    std::vector<ControlGexaResource> _allPartSystemTrail;
    Ref<platform::scene::Transform> _prefabSizeH0;
    Ref<platform::scene::Transform> _prefabSizeH1;
    const platform::scene::Template* _gexaBackWithTrail = nullptr;
    const platform::scene::Template* _gexaBack = nullptr;
    Ref<platform::scene::GameObject> _Hammer;
    float _addScaleByLevel = 0.0f;
    glm::vec3 _resultScale{1.0f};
    Ref<platform::scene::Transform> _tModel;
    float _addHTextY = 0.0f;
    Ref<platform::scene::Transform> _tText;
    std::vector<ChoisePart> _choiseSettings;  // template
    std::vector<ChoisePart> _defaultChoiseSettings;
    Castle* _missionCaptureCastle = nullptr;
    Castle* _missionUpgrdeCastle = nullptr;
    Shop* _missionShop = nullptr;
    std::vector<Gexa*> _path;
    Ref<platform::physics::SphereCollider> _sphColl;
    Gexa* _lastGexaPlayerRay = nullptr;
    Gexa* NowGexaPlayerRay = nullptr;
    // The rival while a fight lasts, otherwise null. StartPvp() sets it on its own unit only; the
    // rival sets its own side from its own contact callback.
    Unit* Pvptarget = nullptr;
    Ref<platform::physics::Rigidbody> _rgb;
    bool _touch = false;
    // Pieces claimed but still on their way to the back. Added to _NowResourse it gives the next
    // slot: with 3 carried and 2 flying, the next piece gets index 5.
    int flygexCount = 0;
    glm::vec3 dir{0.0f};
    // True from the start of the throw, before the unit leaves the ground, until a landing contact
    // or Fremove() clears it.
    bool _flyAfterPvp = false;
    std::vector<Ref<platform::render::Renderer>> _allMrMaterial;
    std::vector<platform::render::Renderer::MaterialPtr> _startMaterial;
    int _minResourceMission = 0;
    int _maxResourceMission = 0;
    // While this is above zero, touching another unit starts neither a fight nor a kick.
    float _nowDelayGod = 0.0f;
    // Also given as the object name to every piece this unit drops in a fight.
    std::string hashCode;
    glm::vec4 _captureColor{1.0f};
    Gexa* _RespawnGexa = nullptr;
    bool _notFirst = false;
    float _delayTransferResourcesInShop = 0.1f;
    float _waitForUpgrade = 0.0f;
    float _waitBetweenUpgrade = 0.5f;
    Ref<platform::navigation::DestinationSetter> _desteny;
    int _nowIslandIndx = 0;
    Gexa* _startPointGexa = nullptr;
    Gexa* _endPointGexa = nullptr;
    // The arc of a throw and, below, the follower that moves the unit along it. If either is
    // missing, the pieces still drop but no flight starts.
    Ref<platform::bezier::PathObject> _pC;
    Ref<PathFollower> _pF;
    std::vector<Ref<platform::render::Renderer>> _MrDecor;
    std::vector<platform::bezier::PathObject*> _resPc;
    const platform::scene::Template* PrefabPC = nullptr;
    Ref<platform::scene::Transform> _parentPC;
    // Multiplied by _throwForce to bound the random impulse on a dropped piece, so raising either
    // one has the same effect.
    float _throwRadius = 1.0f;
    float _throwForce = 1.0f;
    float _localScaleYRES = 1.8f;
    Ref<platform::render::PoseLayer> _rig;
    // Stay contacts between two opponents since the last kick or separation.
    int _stopCount = 0;

    // ---- Lifecycle (engine callbacks): only enabling, start and contacts ----
    void OnEnable() override;  // set-up, once
    void Start() override;     // carrying pose weight 0
    void OnCollisionEnter(const platform::physics::Collision& collision) override;
    void OnCollisionStay(const platform::physics::Collision& collision) override;
    void OnCollisionExit(const platform::physics::Collision& collision) override;

    // ---- Virtual operations, in slot order ----
    virtual void LogickUpdate();
    virtual void LogickFixedUpdate();
    virtual void ChangeResourceUnit(int _addCount);
    virtual void CheckCastlePointCapture(Gexa* _gexa);
    // Fremove() calls this before it clears _path, so an override can still read the old path.
    virtual void ResetPath();
    virtual void FindNextPoint(Gexa* _gexa);
    virtual void CreatePath(Gexa* _St, Gexa* _end);
    virtual void RecalculateResourseNedeed();
    // Landing asks for FindResources and Fremove() for MoveToResource, in both cases only for an
    // Owner::Enemy unit.
    virtual void GetMeNewMisiion(StateEnemy _state);

    // ---- Core ----
    void SetUp();
    void BuildBackpack();
    float GetMeTimeBuldingByLevel() const;
    float GetMeRadiusCollectByLevel() const;
    int GetMeCapacityByLevel(int _level) const;
    platform::bezier::PathObject* GiveMeFreePc() const;
    void RecolorPrefab(platform::scene::GameObject* object, const glm::vec4& color);
    void RecolorAllObject(const glm::vec4& _color);
    void SellAllResource();
    void ResetALL();
    void BlockRigidbody(bool _block);
    void AddCapLevel();
    void AddScaleByForce();
    void AddBuildSpeedLevel();
    void Do_ResultBulding();
    void ActivateTrailPart(platform::scene::Transform* _startFly);
    void CheckResRadius(AllocateRes* _res);
    void CheckIfDead(float _h);
    void MoveToBaseCell();
    // Returns a routine, so it has to be started as a coroutine, as StartImpulse() does with
    // ThrowRoutine().
    platform::time::Routine GodBlinking(bool _invisible);
    platform::time::Routine EndFightAnimation();
    bool IsPlayerSide() const { return _unitOwner == Owner::Player; }
    // Entry indexUnit of the character colours; white (reported once) when the list is short.
    glm::vec4 MyColor() const;
    // Thrown, fighting or dead: no claims, building, tile deaths or pick-ups.
    bool IsBusy() const { return _flyAfterPvp || Pvptarget != nullptr || _isDead; }

    // ---- Fights ----
    void StartPvp(Unit* _unitT, bool _animation);
    void EndPvp();
    void StartImpulse();
    platform::time::Routine ThrowRoutine();
    void DropAllocateResources();
    void Fremove();

    // ---- Missions ----
    StateEnemy SelectNewPriorityMission();
    bool HaveMissionInProgress() const;
    void SetMissionInProgress();
    void ResetAllProgressMisiion();
    void MissionCompleteResult();
    void CheckMissionCompleete();
    void PercentRecalculate();

    // ---- Shops and castles ----
    void ShopBuy();
    void ShopUpgrade();
    platform::time::Routine ShopPaymentRoutine(Shop* shop);
    void CastleInteraction();

private:
    // One error line per template and problem, however many characters share it.
    void ReportOnce(const std::string& problem) const;
    // The squared pick-up reach, kept until the radius or the configured exponent changes
    // (every character checks every nearby piece each frame).
    float CollectReach();
    // NaN compares unequal to every number, itself included, so an equality test against it fails
    // until a real radius is stored.
    float reachRadius_ = std::numeric_limits<float>::quiet_NaN();
    float reachExponent_ = std::numeric_limits<float>::quiet_NaN();
    float reach_ = 0.0f;
    std::string templateName_;
    bool setUpDone_ = false;
    platform::time::RoutineHandle blinkRoutine_;
    platform::time::RoutineHandle endFightRoutine_;
    // Not owned: point it only at string literals or other text that outlives the unit.
    const char* deathCause_ = "tile";
};

void RegisterUnit();
