// The castle tower.
#include "gameplay/castle.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "core/debug/dbg.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/log/engine_log.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"

namespace {

using platform::scene::GameObject;

// Both switches are set, the component's and its object's; an inactive parent is left as it is.
void Show(platform::scene::Component* component) {
    if (!component) return;
    component->enabled(true);
    if (!component->gameObject()->activeSelf()) component->gameObject()->SetActive(true);
}

// Tests the block's own switch, so a shown block still counts while a parent is inactive.
bool IsShown(const CellCastle& cell) { return cell._Mr && cell._Mr->gameObject()->activeSelf(); }

// A renderer with two or more slots takes the material in slot 0, one with fewer as its
// only material.
void PutMaterial(platform::render::Renderer* renderer, const Castle::MaterialPtr& material) {
    if (!renderer) return;
    std::vector<Castle::MaterialPtr> materials = renderer->sharedMaterials();
    if (materials.size() >= 2) materials[0] = material;
    else materials.assign(1, material);
    renderer->sharedMaterials(std::move(materials));
}

}  // namespace

// An unknown level or line costs 1. If the only entry is Level 2 with HomeLine 3 and Cost 4, then
// (2, 3) gives 4 and (2, 5) gives 1. A level listed twice is searched in both entries, and the
// first match wins.
int CastleConfig::GiveMeCost(int _level, int _line) const {
    for (const UpgradeCastle& upgrade : _myCastleUpgrade) {
        if (upgrade.Level != _level) continue;
        for (const CostSettings& setting : upgrade._costsettings)
            if (setting._radiuscost.HomeLine == _line) return setting._radiuscost.Cost;
    }
    return 1;
}

// Levels needing 3, 5 and 7 pieces make a tower of 15 blocks.
int Castle::BlockCount() const {
    int total = 0;
    for (int need : _resourceNeededByLevel) total += need;
    return total;
}

// Counts the blocks that are visible, whoever owns them. With no levels configured it compares 0
// with 0, so such a tower counts as finished from the start.
bool Castle::MaxLevel() const {
    int shown = 0;
    for (const CellCastle& cell : _allObjCellCastle)
        if (IsShown(cell)) ++shown;
    return BlockCount() == shown;
}

bool Castle::EnoughResoureForUpgrade(const Unit*) const { return true; }

// Call once per castle: a second call would enter it in both lists again and divide the animator's
// speed again. The tiles in _allGexaHp have to be added afterwards, since they are cleared here.
void Castle::Init(Gexa* _gTarget, std::vector<Structure*>& structures, std::vector<Castle*>& castles,
                  platform::scene::Component* meshProcessing) {
    (void)meshProcessing;  // the tower builds its own blocks
    // Goal and start are the same at first, so the flag rests until a block raises the goal.
    if (auto* flag = _flagTr.get()) _startFlagPosition = _newflagPosition = flag->position();
    _targetGexa = _gTarget;
    _isTowerFinished = false;
    structures.push_back(this);
    castles.push_back(this);
    _allGexaHp.clear();
    _allObjCellCastle.clear();
    const int blocks = BlockCount();
    if (blocks > 0 && !_mrGexaPrefab)
        Dbg::LogError("Castle " + gameObject()->name() + ": _mrGexaPrefab is not set, the tower has no blocks");
    for (int i = 0; _mrGexaPrefab && i < blocks; ++i) {
        // Blocks stack upwards from the flag's starting place: with the flag at height 2 and a
        // _deltaH of 0.5, block 0 is at 2 and block 3 at 3.5.
        const glm::vec3 at(_startFlagPosition.x, _startFlagPosition.y + _deltaH * static_cast<float>(i),
                           _startFlagPosition.z);
        GameObject* block =
            Instantiate(*_mrGexaPrefab, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), _parentCastleFundament.get());
        platform::scene::Transform* first = block->transform()->GetChild(0);
        CellCastle cell;
        // A block without a renderer still gets its cell, which keeps cell indexes in step with
        // the heights. Such a cell never counts as shown, so MaxLevel stays false.
        cell._Mr = first ? first->gameObject()->GetComponent<platform::render::Renderer>() : nullptr;
        if (!cell._Mr) Dbg::LogError("Castle " + gameObject()->name() + ": a block has no renderer on its first child");
        _allObjCellCastle.push_back(cell);
    }
    if (auto* animator = _animCastle.get())
        if (_delayTransferResourcesInCastle > 0.0f) animator->speed /= _delayTransferResourcesInCastle;
}

void Castle::CustomUpdate() {
    if (auto* flag = _flagTr.get()) {
        // The flag covers a share of the remaining way each frame, so it slows as it nears the
        // goal: 0.02 seconds at a _speedUp of 5 gives a tenth. The clamp keeps a long frame from
        // carrying it past the goal.
        const float t = platform::scene::Clamp01(platform::time::Time::deltaTime() * _speedUp);
        flag->position(flag->position() + (_newflagPosition - flag->position()) * t);
    }
    if (auto* counter = _cashCounter.get()) {
        const std::string cash = std::to_string(_castleCash);
        if (counter->text != cash) counter->text = cash;
    }
    // The flag means that a pay round is due. It is cleared before the round starts and PayRoutine
    // sets it again after its wait, which makes the payments repeat without a new routine every
    // frame.
    if (_isTowerFinished) {
        Show(_cashCounter.get());
        _isTowerFinished = false;
        StartCoroutine(PayRoutine());
    }
}

// Pays first and waits afterwards. A routine stopped during the wait leaves _isTowerFinished
// false, so whoever stops it must see to it that the flag is set again, or the payments end.
platform::time::Routine Castle::PayRoutine() {
    if (_LastUnitOwnerStruct) _castleCash += _LastUnitOwnerStruct->_cashPerSecond;
    co_await platform::time::WaitForSecondsRealtime{1.0f};
    _isTowerFinished = true;
}

void Castle::OnTriggerEnter(platform::physics::Collider* other) {
    Unit* unit = other && GexaHelper::_instance ? GexaHelper::_instance->GiveMeUnitByTr(other->transform()) : nullptr;
    if (!unit) return;
    unit->_nowCastle = this;
    // The first character to enter a castle without an owner becomes its owner.
    if (!_LastUnitOwnerStruct) _LastUnitOwnerStruct = unit;
    if (MaxLevel() && unit == _LastUnitOwnerStruct) {
        // The owner collects what the tower has paid meanwhile.
        _isTowerFinished = false;
        StopAllCoroutines();
        unit->_currentCash += _castleCash;
        _castleCash = 0;
    }
}

void Castle::OnTriggerExit(platform::physics::Collider* other) {
    Unit* unit = other && GexaHelper::_instance ? GexaHelper::_instance->GiveMeUnitByTr(other->transform()) : nullptr;
    if (!unit) return;
    // A character that has already entered another castle points there, and leaving this one must
    // not wipe that.
    if (unit->_nowCastle == this) unit->_nowCastle = nullptr;
    if (MaxLevel()) _isTowerFinished = true;
}

// Turns one piece into one block and pays the character _cashPerBlock for it. Whether the
// character carries a piece is not checked here, so the caller has to know that it does.
void Castle::AddResourceCastle(Unit* unit) {
    if (!unit || MaxLevel()) return;
    unit->ChangeResourceUnit(-1);
    unit->_currentCash += unit->_cashPerBlock;
    if (auto* animator = _animCastle.get()) animator->SetTrigger("GInput");
    if (_LastUnitOwnerStruct && _LastUnitOwnerStruct != unit) _realIndex = 0;
    ShowBlock(unit);
}

void Castle::ShowBlock(Unit* unit) {
    platform::log::EngineLog::Info("ShowBlock");
    // This call also claims the block for the character, so it must run exactly once per piece.
    const int i = NeedMeIndexBlocInCastle(unit);
    _realIndex = i;
    if (auto* fire = _targetFire.get()) {
        // The fire grows and moves with the block index: index 2 gives scale 6 and a height of
        // _startPosFire plus twice _AddPosFire, and index 0 gives scale 0.
        const float s = 3.0f * static_cast<float>(i);
        fire->localScale(glm::vec3(s));
        glm::vec3 p = fire->localPosition();
        p.y = _startPosFire + _AddPosFire * static_cast<float>(i);
        fire->localPosition(p);
    }
    // Only ever grows, so the flag does not sink when another character starts taking the tower
    // over from block 0. It must be updated before ActivateBlock, which works out the flag's goal
    // from it.
    _lastMaxIndex = std::max(_lastMaxIndex, i);
    ActivateBlock(i, unit);
}

// Claims the first block that is not yet this character's and returns its index. With owners A, A,
// B and none, a call for A returns 2 and takes that block from B. If all four are A's it returns
// 4, one past the end, which ActivateBlock turns away.
int Castle::NeedMeIndexBlocInCastle(Unit* unit) {
    int mine = 0;
    for (std::size_t i = 0; i < _allObjCellCastle.size(); ++i) {
        CellCastle& cell = _allObjCellCastle[i];
        if (cell._unit == unit) {
            ++mine;
            continue;
        }
        cell._unit = unit;
        // A change of ownership, even of one block, forfeits the cash not yet collected and halts
        // the payments.
        _castleCash = 0;
        StopAllCoroutines();
        return static_cast<int>(i);
    }
    return mine;
}

void Castle::ActivateBlock(int index, Unit* unit) {
    // Every block is this character's already: nothing left to show.
    if (index < 0 || index >= static_cast<int>(_allObjCellCastle.size())) return;
    CellCastle& cell = _allObjCellCastle[static_cast<std::size_t>(index)];
    if (cell._Mr) {
        cell._Mr->gameObject()->SetActive(true);
        if (unit) cell._Mr->material().color(unit->_captureColor);
    }
    // Puts the goal just above the highest block reached: with a _lastMaxIndex of 3 and a _deltaH
    // of 0.5 the flag rises to 2 units above its start.
    _newflagPosition = _startFlagPosition + glm::vec3(0.0f, _deltaH * static_cast<float>(_lastMaxIndex + 1), 0.0f);
    // Blocks are claimed from the bottom up, so reaching the last one means that all are this
    // character's; the next CustomUpdate starts the payments.
    if (index == static_cast<int>(_allObjCellCastle.size()) - 1) _isTowerFinished = true;
}

void Castle::RecolorCastle(Unit* unit) {
    if (!unit) return;
    // Set first, because RecolorBlock reads the side from this field at the end.
    _LastUnitOwnerStruct = unit;
    const Owner side = unit->_unitOwner;
    // A short material list is reported, but the flag, the tiles and the owner still change.
    if (_castleBlockMaterial.size() < 4) {
        Dbg::LogError("Castle " + gameObject()->name() + ": _castleBlockMaterial needs four materials, it has " +
                      std::to_string(_castleBlockMaterial.size()));
    } else if (side == Owner::Enemy) {
        SetMaterialBlock(_castleBlockMaterial[2], _castleBlockMaterial[3]);
    } else {
        SetMaterialBlock(_castleBlockMaterial[0], _castleBlockMaterial[1]);
    }
    // Owner values start at 1 for this list: value 1 takes flag material 0, and value 0 gives -1
    // and leaves the flag as it is.
    const int flagIndex = static_cast<int>(side) - 1;
    if (flagIndex >= 0 && flagIndex < static_cast<int>(_flagMaterials.size()))
        RecolorFlag(_flagMaterials[static_cast<std::size_t>(flagIndex)]);
    for (Gexa* gexa : _allGexaHp) {
        if (!gexa) continue;
        gexa->_unitOwner = unit;
        gexa->Owner(side);
    }
    Show(_casTmp.get());
    for (std::size_t i = 0; i < _allObjCellCastle.size(); ++i)
        RecolorBlock(_allObjCellCastle[i]._Mr, static_cast<int>(i));
}

void Castle::SetMaterialBlock(const MaterialPtr& light, const MaterialPtr& dark) {
    for (const auto& renderer : _light) PutMaterial(renderer.get(), light);
    for (const auto& renderer : _darkList) PutMaterial(renderer.get(), dark);
}

void Castle::RecolorFlag(const MaterialPtr& material) {
    platform::render::Renderer* cloth = _flag.get();
    // The cloth is the second slot; a flag with fewer than two is skipped without a message.
    if (!cloth || cloth->sharedMaterials().size() < 2) return;
    std::vector<MaterialPtr> materials = cloth->sharedMaterials();
    materials[1] = material;
    cloth->sharedMaterials(std::move(materials));
}

void Castle::RecolorBlock(platform::render::Renderer* renderer, int index) {
    if (!renderer || _castleBlockMaterial.size() < 4) return;
    const bool enemy = _LastUnitOwnerStruct && _LastUnitOwnerStruct->_unitOwner == Owner::Enemy;
    // Neighbouring blocks alternate within the side's pair. For the enemy, block 3 takes material
    // 2 and block 4 takes material 3; for others, odd blocks take 0 and even ones 1.
    const std::size_t slot = (enemy ? 2u : 0u) + (index % 2 == 1 ? 0u : 1u);
    renderer->sharedMaterial(_castleBlockMaterial[slot]);
}

// Finds the nearest tile. Squared distances are enough for comparing and save the square root; on
// a tie the earlier tile stays. Without a unit or any tile the result is null.
Gexa* Castle::GiveMeLowActiveGexa(const Unit* unit) const {
    if (!unit) return nullptr;
    const glm::vec3 at = unit->transform()->position();
    Gexa* best = nullptr;
    float bestDistance = 0.0f;
    for (Gexa* gexa : _allGexaHp) {
        if (!gexa) continue;
        const glm::vec3 d = gexa->Position() - at;
        const float distance = glm::dot(d, d);
        if (!best || distance < bestDistance) {
            best = gexa;
            bestDistance = distance;
        }
    }
    return best;
}

void RegisterCastle() {
    using platform::assets::TypeRegistry;
    using platform::scene::ComponentRegistry;
    TypeRegistry::Record<RadiusCost>("RadiusCost")
        .Field("HomeLine", &RadiusCost::HomeLine)
        .Field("Cost", &RadiusCost::Cost);
    TypeRegistry::Record<CostSettings>("CostSettings").Field("_radiuscost", &CostSettings::_radiuscost);
    TypeRegistry::Record<UpgradeCastle>("UpgradeCastle")
        .Field("Level", &UpgradeCastle::Level)
        .Field("_costsettings", &UpgradeCastle::_costsettings);
    TypeRegistry::Asset<CastleConfig>("CastleConfig")
        .Base<Core::Configs::Config>()
        .Field("_myCastleUpgrade", &CastleConfig::_myCastleUpgrade);
    TypeRegistry::Enum<ShopVariant>(
        "ShopVariant",
        {{"None", ShopVariant::None}, {"Capacity", ShopVariant::Capacity}, {"BuildSpeed", ShopVariant::BuildSpeed}});
    TypeRegistry::Enum<StructureInquiry>("StructureInquiry", {{"MyCastle", StructureInquiry::MyCastle},
                                                              {"OtherCastle", StructureInquiry::OtherCastle},
                                                              {"Shop", StructureInquiry::Shop}});
    // The cells and _allGexaHp are left out because they are filled at run time and Init clears
    // both.
    ComponentRegistry::Register<Castle>("Castle")
        .Base<Structure>()
        .Field("_casTmp", &Castle::_casTmp)
        .Field("_cashCounter", &Castle::_cashCounter)
        .Field("_castleCash", &Castle::_castleCash)
        .Field("_isTowerFinished", &Castle::_isTowerFinished)
        .Field("_delayTransferResourcesInCastle", &Castle::_delayTransferResourcesInCastle)
        .Field("_lastTimeTransfer", &Castle::_lastTimeTransfer)
        .Field("_castleBlockMaterial", &Castle::_castleBlockMaterial)
        .Field("_resourceNeededByLevel", &Castle::_resourceNeededByLevel)
        .Field("_parentCastleFundament", &Castle::_parentCastleFundament)
        .Field("_mrGexaPrefab", &Castle::_mrGexaPrefab)
        .Field("_flagTr", &Castle::_flagTr)
        .Field("_deltaH", &Castle::_deltaH)
        .Field("_newflagPosition", &Castle::_newflagPosition)
        .Field("_startFlagPosition", &Castle::_startFlagPosition)
        .Field("_speedUp", &Castle::_speedUp)
        .Field("_light", &Castle::_light)
        .Field("_darkList", &Castle::_darkList)
        .Field("_animCastle", &Castle::_animCastle)
        .Field("_flag", &Castle::_flag)
        .Field("_flagMaterials", &Castle::_flagMaterials)
        .Field("_realIndex", &Castle::_realIndex)
        .Field("_lastMaxIndex", &Castle::_lastMaxIndex)
        .Field("_targetFire", &Castle::_targetFire)
        .Field("_startPosFire", &Castle::_startPosFire)
        .Field("_AddPosFire", &Castle::_AddPosFire);
}
