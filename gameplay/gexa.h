#pragma once
// A hex tile of the level grid: hidden until raised, then solid; owned by the character
// that paid for it and shown in its colour.

#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/gameplay_common.h"
#include "gameplay/state_enemy.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/time/routine.h"
#include "platform/ui/ui.h"

struct SpawnInfo;
struct DellClass;

class Gexa : public platform::scene::Component, public IElementForSearch {
public:
    template <class T>
    using Ref = platform::scene::Ref<T>;

    int _costCapture = 1;
    bool _changeColor = false;
    bool _isCastle = false;
    bool _PermamentBulding = false;
    bool _isShop = false;
    bool _isBlockCapture = false;
    bool _isBuldingTrig = false;
    bool _isBuldingCompleeteStatus = false;
    bool _isCheckFormed = false;
    bool _isFormedComplete = false;
    bool _isSpawnRes = false;
    bool _isimpassable = false;
    Ref<platform::render::Renderer> _mR;             // template: the plain tile mesh
    Ref<platform::render::Renderer> _otherGexaMesh;  // template: the owned look; slot 1 takes the colour
    Ref<platform::scene::Transform> _scaleTarget;    // template: scaled 0..1 to hide or grow
    Ref<platform::ui::WorldText> _tMesh;             // template: the index label
    Shop* _Shop = nullptr;
    Ref<platform::physics::Collider> _mColl;  // template: a trigger while hidden
    int _X = 0;
    int _Y = 0;
    float _nowTimeGexaSpawn = 0.0f;
    float _timerNextGexaResource = 0.0f;
    Ref<platform::scene::GameObject> _partGexaResource;  // template
    Ref<platform::scene::GameObject> _otherGexa;         // template
    ::Owner _owner = ::Owner::None;
    Unit* _unitOwner = nullptr;
    std::vector<Gexa*> _gexaNeighbor;
    float _starChangeSizeTime = 0.0f;
    float _destroyTimer = 0.5f;  // template
    glm::vec3 _startPositionResourse{0.0f};
    int _gexaLM = platform::physics::LayerMask::Everything;  // template
    float _scale3 = 0.0f;
    int _myIndex = 0;
    std::vector<Ref<platform::scene::Transform>> _helpOverlapTr;  // template: probes
    std::vector<AllocateRes*> _resourcesAllocate;
    Unit* _nowTargetUnit = nullptr;
    Ref<Resource> _res;
    const platform::scene::Template* _resourcePrefab = nullptr;  // template
    int _islandIndex = 0;

    // IElementForSearch
    glm::vec3 Position() const override;

    // Properties. The capture-cost property is spelt with a Cyrillic "С", as the data
    // files and tools name it; the field keeps the Latin spelling.
    int _costСapture() const { return _costCapture; }
    void _costСapture(int value) { _costCapture = value; }
    bool _isImpassable() const { return _isimpassable; }
    void _isImpassable(bool value) { _isimpassable = value; }
    ::Owner Owner() const { return _owner; }
    // Stores the side and recolours by the owning character (set _unitOwner first).
    void Owner(::Owner value);
    Unit* NowTargetUnit() const { return _nowTargetUnit; }
    void NowTargetUnit(Unit* value) { _nowTargetUnit = value; }
    void Name(const std::string& ignored);

    // Visibility and growth.
    void PlathormIsPhVisible(bool flag, float delayVisible);
    platform::time::Routine ChangeSize(bool up);
    void StartBulding(float timeBuld, Unit* tUnit);
    void RecolorGexMr(const glm::vec4& color);
    void SetIndex(int index, bool show);
    void SetXY(int x, int y);
    void SetSpawnTime(float time);
    void GiveMeParametrsForSpawn();
    void FindNeighbor();
    void NeighborSpawn();
    // Returns how many tiles it raised.
    int CreateIsland(float radius, const std::vector<int>& list, int islandIndex, bool isDecor,
                     const std::vector<DellClass>* listDell);
    void CreateMyBaseCell(float radius, int level, Castle* tCastle);
    void SaveStartPositionResource();
    void ResetResourcePosition();
    void ShowResource(bool show, bool withParticle);
    // Takes the palette entry by value: the routine outlives the caller's expression.
    platform::time::Routine ChangeMaterial(VColor newMaterial, float timeSite, float startTime);
    // Makes the collider solid (false) or a trigger (true).
    void SetColliderTrigger(bool trigger);

    // Pickups on the tile.
    void CreateResources(const SpawnInfo& info);

    // Route search.
    void FindLowTimePath(Gexa* gEnd, std::vector<Gexa*>& pathList, int nowState);
    // Scratch storage of one search lives with the caller; see Enemy. The exclusion list
    // gets this tile appended; the calls below share it as a stack.
    void FindBuldingPath(GexaRoads& allRoad, std::vector<Gexa*>& exclusion, Unit* unit, Gexa* endGexa, int& counter);
    Gexa* FindLowNeighbor(const platform::scene::Transform* target) const;
    bool GexaHaveNeighborOnlyPath(const std::vector<Gexa*>& unused) const;
    bool IsShopInNeighbors() const;

private:
    // One call of the branching search; FindBuldingPath sets up and clears the scratch below.
    void BuldingPathStep(GexaRoads& allRoad, std::vector<Gexa*>& exclusion, Gexa* endGexa, int& counter);
    // Branching-search scratch, so that its lookups need no list scans: how often the tile
    // is on the exclusion list, and the first and last roads (by position) that end on it.
    int routeExcluded_ = 0;
    int routeFirstRoad_ = -1;
    int routeLastRoad_ = -1;
};

void RegisterGexa();
