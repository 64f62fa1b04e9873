#pragma once
// The world manager of a level: builds the grid, islands, characters, pickups, shops, the
// goal building and decor before its first frame, then drives the characters every frame
// and physics step and answers the spatial queries.

#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/gameplay_common.h"
#include "gameplay/state_enemy.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"

namespace Core::Audio {
class AudioConfig;
}
namespace platform::audio {
class AudioClip;
}
namespace platform::render {
class Material;
}

// ---- Set-up records, authored on the world manager ----

struct DellClass {
    float _radiusDell = 0.0f;
    int _indexDellCentre = 0;
};

struct Island {
    int index_Island_Number = 0;
    int CentreNumbGexa = 0;
    int CountCell = 0;
    std::vector<int> CancellGaxaNumb;
    std::vector<DellClass> _DellSettings;
};

struct SpawnUnit {
    Owner _owner = Owner::None;
    int _index = 0;
};

struct SpawnInfo {
    int _numb = 0;
    int _countX = 0;
    int _countY = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

struct ShopParameters {
    Owner _owner = Owner::None;
    bool _unique = false;
    int _floorAmount = 0;
    glm::vec3 _rotation{0.0f};
    std::vector<int> _index;
};

struct ShopGexaSettings {
    std::vector<ShopParameters> _shops;
};

struct CastleShop {
    const platform::scene::Template* _prefab = nullptr;
    int _gexaIndex = 0;
    glm::vec3 _rotation{0.0f};
    glm::vec3 _relativePosition{0.0f};
};

struct Decor {
    const platform::scene::Template* _prefab = nullptr;
    int _gexaIndex = 0;
    int _radius = 0;
    std::vector<int> _cancellGexas;
    glm::vec3 _rotation{0.0f};
    glm::vec3 _relativePosition{0.0f};
};

struct AllIslandCombine {};

enum class StructureInquiry : std::int32_t { MyCastle = 0, OtherCastle = 1, Shop = 2 };

class GexaHelper : public platform::scene::Component {
public:
    static GexaHelper* _instance;

    bool _first = false;
    bool _dontUseNewColors = false;
    ColorChanger* colorChanger = nullptr;
    std::vector<VColor> _allColor;
    std::vector<Island> _island;
    std::vector<ShopGexaSettings> _settShop;
    std::vector<SpawnUnit> _UnitSpawn;
    bool _showIndex = false;
    const platform::scene::Template* _gexaPrefab = nullptr;
    int _x = 0;
    int _y = 0;
    platform::scene::Ref<platform::scene::Transform> _parent;
    std::vector<Gexa*> _allGexa;
    std::vector<Gexa*> gexaListInShop;
    float _offsetX = 0.0f;
    float _offsetZ = 0.0f;
    float _popravka = 0.0f;
    float _radiusBase = 1.0f;
    int _cellBaseCount = 0;
    const platform::scene::Template* _playerPrefab = nullptr;
    const platform::scene::Template* _enemyPrefab = nullptr;
    const platform::scene::Template* _ShopPrefab = nullptr;
    std::vector<Unit*> _allUnit;
    std::vector<Structure*> _allCastleStr;
    std::vector<Structure*> _allShopsStr;
    std::vector<Castle*> _allCastle;
    std::vector<Shop*> _allShops;
    float HRespawn = 0.2f;
    float _secondsLeftResourceForPvp = 0.5f;
    const platform::scene::Template* _allocateResPl = nullptr;
    Core::Audio::AudioConfig* _audioConfig = nullptr;
    float _defaultDelayStateGod = 2.0f;
    Unit* _player = nullptr;
    CastleShop _castle;
    std::vector<Decor> _decorObjects;
    std::vector<SpawnInfo> _resGexIndexes;
    bool _canFall = false;
    int _indexUnit = 0;
    int _maxIndexIsland = 0;
    Gexa* _finishGexa = nullptr;
    std::vector<AllocateRes*> allAllocateres;
    std::vector<const platform::scene::Template*> _decorPrefabs;
    std::vector<int> _decorIndexes;
    std::vector<AllIslandCombine> _combine;
    std::vector<std::string> _enemyNames;

    float _overlapRadius() const { return _radiusBase * static_cast<float>(_cellBaseCount); }

    // The level's one game clock: seconds of game time since the world was built. The build
    // stores its end in _buildTime; the characters' turning blend and model scale read it.
    float _buildTime = 0.0f;
    float GameTime() const { return platform::time::Time::time() - _buildTime; }

    // ---- Lifecycle ----
    void Awake() override;        // _instance
    void Start() override;        // the build
    void Update() override;       // the frame step
    void FixedUpdate() override;  // the physics step
    void OnDestroy() override;    // clears _instance if it is still this one

    // ---- Build ----
    void Build();
    void Init();
    void TakeUnit(Unit* unit);
    void CreateShop(const std::vector<Gexa*>& tiles, Owner owner, const ShopParameters& record, bool unique, int index);

    // ---- Driver ----
    void FrameStep();
    void PhysicsStep();
    void HeartLaunchEnUnit();
    void PlaySound(const platform::audio::AudioClip* clip);
    // Pieces dropped in fights, hidden once collected, for the next fight to drop again
    // (instead of a clone made and destroyed for every piece).
    AllocateRes* TakeDroppedPiece();
    void KeepDroppedPiece(AllocateRes* piece);

    // ---- Queries ----
    Gexa* GiveMeGexa(const platform::scene::Transform* transform) const;
    Gexa* GiveMeGexa(int index) const;
    Unit* GiveMeUnitByTr(const platform::scene::Transform* transform) const;
    Gexa* GiveMeGexaNextIsland(const Unit* unit) const;
    Gexa* GiveMeGexaPreviousIsland(const Unit* unit, const Gexa* gexa) const;
    AllocateRes* GetLowARes(const Unit* unit) const;
    Gexa* GetLowAResGexa(const Unit* unit) const;
    bool HaveAllocateIsland(const Unit* unit) const;
    Gexa* GetRandomGexaIsland(const Unit* unit) const;
    Gexa* GetLowGexaShop(const Unit* unit) const;
    Gexa* GetLowGexaShopForUpgrade(const Unit* unit) const;
    Gexa* GetLowGexaShopForCapture(const Unit* unit) const;
    Shop* GetLowShop(const Unit* unit) const;
    bool HaveShopForUpgrade(const Unit* unit) const;
    std::vector<Gexa*> GetAllGexaForCapture(const Unit* unit) const;
    Gexa* LowGexaByListInput(const std::vector<Gexa*>& list, const platform::scene::Transform* transform) const;
    void OffAllFlyGexa(const Unit* unit);

    // ---- Castle queries ----
    Gexa* GiveMeTargetGexaStructure(Unit* unit, StructureInquiry kind) const;
    const std::vector<Castle*>& GiveMeCastleList() const { return _allCastle; }
    bool HaveCastleForCapture(const Unit* unit) const;
    Castle* GiveMeLowCastle(const Unit* unit) const;
    bool HaveCastleForUpgrade(const Unit* unit) const;
    Unit* WhoCastleOwnerThisGexa(const Gexa* gexa) const;
    Castle* WhoCastleThisSpawngexa(const Gexa* gexa) const;

    // A tile's index changed: the lookup by index is rebuilt on its next use.
    void TileIndexChanged() { lookupTiles_ = static_cast<std::size_t>(-1); }
    // The level file the world was loaded from (its root's name outside the level list).
    std::string LevelFileName() const;

private:
    // Reports what the build cannot do as authored, one error line per record.
    void ReportLevelProblems();
    void PrepareDroppedPieces();
    std::vector<AllocateRes*> droppedPieces_;
    void CreateUnits();
    void DealPickups();
    void PlaceGoalBuilding();
    void PlaceDecorIslands();
    void LogLevelError(const std::string& record, const std::string& problem) const;
    void RefreshLookups() const;

    // Lookups answering exactly as the first-match scans of _allGexa would.
    mutable std::size_t lookupTiles_ = static_cast<std::size_t>(-1);
    mutable std::vector<Gexa*> byIndex_;
    mutable std::unordered_map<const platform::scene::Transform*, Gexa*> byTransform_;
};

void RegisterGexaHelper();
