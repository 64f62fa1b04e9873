/*
 * Turns delivered pieces into a tower and the finished tower into cash. AddResourceCastle takes a
 * piece, ShowBlock claims a cell for it through NeedMeIndexBlocInCastle, and ActivateBlock shows
 * that block and raises the flag's goal. Init has to run before any of this, because it creates
 * the cells. CustomUpdate then moves the flag and starts the pay rounds, with _isTowerFinished as
 * the signal shared with PayRoutine and the trigger handlers.
 */
#pragma once
// The castle tower: built block by block by characters standing in it with pieces; a
// finished tower pays its owner every second. No level creates one.

#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/structure.h"

// Neither pointer is owned; _unit is the last character to claim the block, null until then.
struct CellCastle {
    platform::render::Renderer* _Mr = nullptr;
    Unit* _unit = nullptr;
};

struct RadiusCost {
    int HomeLine = 0;
    int Cost = 0;
};
struct CostSettings {
    RadiusCost _radiuscost;
};
struct UpgradeCastle {
    int Level = 0;
    std::vector<CostSettings> _costsettings;
};

class CastleConfig : public Core::Configs::Config {
public:
    std::vector<UpgradeCastle> _myCastleUpgrade;
    int GiveMeCost(int _level, int _line) const;
};

enum class ShopVariant : std::int32_t { None = 0, Capacity = 1, BuildSpeed = 2 };

class Castle : public Structure {
public:
    template <class T>
    using Ref = platform::scene::Ref<T>;
    using MaterialPtr = platform::render::Renderer::MaterialPtr;

    Ref<platform::ui::WorldText> _casTmp;
    Ref<platform::ui::WorldText> _cashCounter;
    int _castleCash = 0;
    // True when a pay round is due. It is false while a round runs, so use MaxLevel to ask whether
    // the tower is complete.
    bool _isTowerFinished = false;
    float _delayTransferResourcesInCastle = 1.0f;
    float _lastTimeTransfer = 0.0f;
    // Needs four entries: light and dark for sides other than the enemy, then light and dark for
    // the enemy.
    std::vector<MaterialPtr> _castleBlockMaterial;
    std::vector<int> _resourceNeededByLevel;
    Ref<platform::scene::Transform> _parentCastleFundament;
    // The template's first child has to carry the block's renderer.
    const platform::scene::Template* _mrGexaPrefab = nullptr;
    Ref<platform::scene::Transform> _flagTr;
    float _deltaH = 0.5f;
    glm::vec3 _newflagPosition{0.0f};
    glm::vec3 _startFlagPosition{0.0f};
    float _speedUp = 1.0f;
    std::vector<Ref<platform::render::Renderer>> _light;
    std::vector<Ref<platform::render::Renderer>> _darkList;
    Ref<platform::render::Animator> _animCastle;
    std::vector<CellCastle> _allObjCellCastle;
    std::vector<Gexa*> _allGexaHp;
    Ref<platform::render::Renderer> _flag;
    // Indexed by the Owner value minus one.
    std::vector<MaterialPtr> _flagMaterials;
    int _realIndex = 0;
    int _lastMaxIndex = 0;
    Ref<platform::scene::Transform> _targetFire;
    float _startPosFire = 0.0f;
    float _AddPosFire = 0.0f;

    bool MaxLevel() const override;
    bool EnoughResoureForUpgrade(const Unit* unit) const override;

    void Init(Gexa* _gTarget, std::vector<Structure*>& structures, std::vector<Castle*>& castles,
              platform::scene::Component* meshProcessing);
    void CustomUpdate();
    void OnTriggerEnter(platform::physics::Collider* other) override;
    void OnTriggerExit(platform::physics::Collider* other) override;

    void AddResourceCastle(Unit* unit);
    void ShowBlock(Unit* unit);
    // Changes the tower as well as answering: it claims the block it returns.
    int NeedMeIndexBlocInCastle(Unit* unit);
    void ActivateBlock(int index, Unit* unit);
    void RecolorCastle(Unit* unit);
    void SetMaterialBlock(const MaterialPtr& light, const MaterialPtr& dark);
    void RecolorFlag(const MaterialPtr& material);
    void RecolorBlock(platform::render::Renderer* renderer, int index);
    Gexa* GiveMeLowActiveGexa(const Unit* unit) const;
    platform::time::Routine PayRoutine();
    // The sum of _resourceNeededByLevel: the tower's number of blocks.
    int BlockCount() const;
};

void RegisterCastle();
