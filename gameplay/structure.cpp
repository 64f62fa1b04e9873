// Shops, the goal building and the finish.
#include "gameplay/structure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/trigonometric.hpp>

#include "core/common/ui_helper.h"
#include "core/debug/dbg.h"
#include "entity/contexts.h"
#include "entity/state/state_context.h"
#include "entity/state/state_entity.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "gameplay/world_trace.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"

namespace {

using platform::scene::GameObject;

// Null is accepted. Comparing with activeSelf first turns the repeated calls of the per-frame
// refresh into no-ops; the object's own flag counts here, not whether its parents are active.
void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}
// Switches the whole game object that carries the component, not the component alone; an empty
// reference does nothing.
template <class T>
void SetShown(const platform::scene::Ref<T>& component, bool shown) {
    if (T* c = component.get()) SetShown(c->gameObject(), shown);
}

// Writes "a/b" (or "a lvl" with b < 0) only when it changed: the panels are refreshed every
// frame, and formatting into the label's own string keeps those frames free of allocations.
void SetCounter(platform::ui::WorldText* label, int a, int b) {
    if (!label) return;
    // Room for the longest case: two ints of 11 characters each, the slash and the terminator make
    // 24.
    char text[32];
    if (b < 0) std::snprintf(text, sizeof text, "%d lvl", a);
    else std::snprintf(text, sizeof text, "%d/%d", a, b);
    if (label->text != text) label->text = text;
}

platform::render::Animator* AnimatorOf(platform::scene::Component* component) {
    return component ? component->GetComponent<platform::render::Animator>() : nullptr;
}
platform::render::Animator* AnimatorOf(GameObject* object) {
    return object ? object->GetComponent<platform::render::Animator>() : nullptr;
}

// The slot is checked against the shared list first, so a renderer with too few materials is left
// alone before materials() is asked for the one to write.
void PaintSlot(platform::render::Renderer* renderer, std::size_t slot, const VColor& color) {
    if (!renderer || slot >= renderer->sharedMaterials().size()) return;
    platform::render::Material& m = *renderer->materials()[slot];
    m.SetColor("_Color", color._1);
    m.SetColor("_HColor", color._2);
    m.SetColor("_SColor", color._3);
}
// A renderer with a single material simply gets that one painted, since PaintSlot ignores a
// missing slot.
void PaintFirstTwo(platform::render::Renderer* renderer, const VColor& color) {
    PaintSlot(renderer, 0, color);
    PaintSlot(renderer, 1, color);
}

// Init and Start may both offer the goal building, so a second registration must leave the list as
// it is.
void AddOnce(std::vector<Shop*>& shops, Shop* shop) {
    if (std::find(shops.begin(), shops.end(), shop) == shops.end()) shops.push_back(shop);
}

}  // namespace

void RaiseLevelResult(bool victory, const char* who) {
    StateEntity* app = Contexts::sharedInstance()->state()->appStateEntity();
    if (!app) {
        Dbg::LogError(std::string(who) + ": no AppState entity, the level result is dropped");
        return;
    }
    // Raises the matching flag and leaves the other untouched.
    if (victory) app->transitionVictory(true);
    else app->transitionDefeat(true);
}

// ---- Shop ----

glm::vec3 Shop::Position() const { return transform()->position(); }

const std::string& Shop::TraceName() const {
    // The build names the shop's parent ("Shop_0"); the goal building is its own root.
    const platform::scene::Transform* parent = transform()->parent();
    return !_castle && parent ? parent->gameObject()->name() : gameObject()->name();
}

// Resets the counters of a level. The caption's colour is remembered here as the normal one, so
// this has to run before CheckRestoreResource tints the caption; afterwards the tint itself could
// be stored as the default.
void Shop::Init() {
    if (GexaHelper::_instance) AddOnce(GexaHelper::_instance->_allShops, this);
    _wait = false;
    _payedAmount = 0;
    _upgradeAmount = 0;
    _nowCdSpawn = _maxCdSpawn;
    if (auto* caption = _upgradeText.get()) _defaultColor = caption->color;
}

void Shop::Start() {
    if (_castle && GexaHelper::_instance) AddOnce(GexaHelper::_instance->_allShops, this);
    // A zero left in the authored data stands for the default: an upgrade step of 1 and five
    // floors.
    if (_upgradeBy == 0) _upgradeBy = 1;
    if (_maxGexFloors == 0) _maxGexFloors = 5;
    for (const auto& piece : _resourcesPool)
        if (AllocateRes* p = piece.get()) p->KeepInPool(p->transform()->parent());
    if (!_castle) {
        // One payment per floor: the authored price is replaced by the floor count so that
        // BuyingShop can hide exactly one floor for each piece paid. The goal building keeps its
        // own price and has no floors.
        _buyCost = _maxGexFloors;
        BuildFloors();
        // An unowned shop starts with its for-sale panel and the full stack, which payments then
        // take down. An owned one starts with the floors hidden, and upgrades bring them back from
        // the bottom.
        if (_shopOwner == Owner::None) {
            if (_panelList.size() > 1) SetShown(_panelList[1].get(), true);
            for (GameObject* floor : _floorList) SetShown(floor, true);
        } else if (!_panelList.empty()) {
            SetShown(_panelList[0].get(), true);
        }
        if (GameObject* bucket = _vedro.get())
            bucket->transform()->position(transform()->position() + transform()->up() * 3.2f);
    }
    started_ = true;
    // Comes after BuildFloors because the colouring walks _floorList.
    ChangeToOwnerColor();
}

void Shop::BuildFloors() {
    if (!_buidGexPrefab) {
        Dbg::LogError("Shop " + gameObject()->name() + ": _buidGexPrefab is not set, the shop has no floors");
        return;
    }
    const glm::quat rotation = platform::scene::Euler(0.0f, 30.0f, 0.0f);
    glm::vec3 position = transform()->position();
    // The heights add up: the first floor sits 3.4 above the shop and each further one 0.4 higher,
    // so five floors lie at 3.4, 3.8, 4.2, 4.6 and 5.0. They are created inactive and stored
    // bottom to top, an order that payments, upgrades and colouring all rely on.
    for (int i = 0; i < _maxGexFloors; ++i) {
        position += transform()->up() * (i == 0 ? 3.4f : 0.4f);
        GameObject* floor = Instantiate(*_buidGexPrefab, position, rotation, transform());
        floor->SetActive(false);
        _floorList.push_back(floor);
    }
}

void Shop::OnTriggerEnter(platform::physics::Collider* other) {
    Unit* unit = other && GexaHelper::_instance ? GexaHelper::_instance->GiveMeUnitByTr(other->transform()) : nullptr;
    if (!unit) return;
    unit->_nowShop = this;
    // Both timestamps take the moment of entry, so time spent before reaching the zone does not
    // count towards either.
    unit->_waitForUpgrade = unit->_lastTransferShop = platform::time::Time::time();
    if (!_maxUpgrade() && !_castle && !_panelList.empty())
        if (auto* animator = AnimatorOf(_panelList[0].get())) animator->SetTrigger("UpZone");
}

void Shop::OnTriggerExit(platform::physics::Collider* other) {
    _upgrading = false;
    Unit* unit = other && GexaHelper::_instance ? GexaHelper::_instance->GiveMeUnitByTr(other->transform()) : nullptr;
    // Only this shop's own entry is undone: the character may already stand in the next.
    if (unit && unit->_nowShop == this) unit->_nowShop = nullptr;
}

// Takes one piece of payment. The payer is read from _LastUnitOwnerStruct and not from the
// argument, so the caller must set that pointer first. When the count reaches the price,
// ownership, colours and the payment counter change together.
void Shop::BuyingShop(Owner _unitOwner) {
    (void)_unitOwner;  // either side's piece counts the same
    if (_castle) {
        _payedAmount += 1;
        if (GameObject* facade = _facade.get()) {
            glm::vec3 scale = facade->transform()->localScale();
            // The facade grows with the payments: 50 pieces add 1.0 to its vertical scale.
            scale.y += 0.02f;
            facade->transform()->localScale(scale);
        }
    } else if (_shopOwner == Owner::None) {
        // Floors vanish from the top down: with five floors and two pieces already paid the index
        // is 5 - 1 - 2 = 2, the middle floor. The range check covers a shop whose floors were not
        // built.
        const int top = static_cast<int>(_floorList.size()) - 1 - _payedAmount;
        if (top >= 0 && top < static_cast<int>(_floorList.size()))
            SetShown(_floorList[static_cast<std::size_t>(top)], false);
        _payedAmount += 1;
    } else {
        // A shop that already has an owner only counts the piece; its floors show the upgrade
        // level and stay as they are.
        _payedAmount += 1;
    }
    if (const Unit* payer = _LastUnitOwnerStruct) {
        if (_castle) world_trace::GoalPaid(*payer, _payedAmount, _buyCost);
        else world_trace::ShopPaid(TraceName(), *payer, _payedAmount, _buyCost);
    }
    // The count rises by one per call, so equality holds on exactly the piece that completes the
    // price; earlier pieces leave here.
    if (_payedAmount != _buyCost) return;
    _shopOwnerRef = _LastUnitOwnerStruct;
    // Must be set before ChangeToOwnerColor, which picks the palette entries by _shopOwner.
    _shopOwner = _shopOwnerRef ? _shopOwnerRef->_unitOwner : Owner::None;
    // The next takeover starts counting from zero again.
    _payedAmount = 0;
    if (!_castle) world_trace::ShopOwned(TraceName(), _shopOwnerRef, _shopOwner);
    ChangeToOwnerColor();
    if (_castle) {
        world_trace::LevelResult(true, "goal", _shopOwnerRef);
        RaiseLevelResult(true, "Shop");
    }
}

// Adds one level. The step itself grows by 2 each time, so output rises faster and faster:
// starting from 0 pieces and a step of 1, three upgrades give 1, 4 and 9 pieces per eruption.
void Shop::UpgradeConstruction() {
    if (maxUpgrade_) return;
    _resSpawnCount += _upgradeBy;
    _upgradeBy += 2;
    // _currentGexFloors is both the level and the index of the next floor to show, so the floor is
    // switched on before the counter moves.
    if (_currentGexFloors >= 0 && _currentGexFloors < static_cast<int>(_floorList.size())) {
        GameObject* floor = _floorList[static_cast<std::size_t>(_currentGexFloors)];
        SetShown(floor, true);
        if (GameObject* bucket = _vedro.get()) {
            platform::scene::Transform* t = bucket->transform();
            glm::vec3 p = t->position();
            // The bucket rides half a unit above the newest floor; only its height changes, and it
            // grows by 0.1 on each axis.
            p.y = floor->transform()->position().y + 0.5f;
            t->position(p);
            t->localScale(t->localScale() + glm::vec3(0.1f));
        }
    }
    _currentGexFloors += 1;
    // Lifts the eruption point by 0.5 while a floor adds 0.4, so new pieces keep appearing clear
    // of the growing stack.
    _resSpawnPoint += 0.5f;
    if (auto* animator = AnimatorOf(_resPerSec.get())) animator->SetTrigger("Upgrading");
    if (_currentGexFloors == _maxGexFloors) {
        if (!_floorList.empty()) SetShown(_floorList.back(), true);
        // From now on the check at the top turns further upgrades away.
        maxUpgrade_ = true;
        if (auto* animator = AnimatorOf(_upgradeLevel.get())) animator->SetBool("isUpgrading", false);
    }
    // A price that was paid in full starts again from zero and becomes dearer: with the defaults
    // it goes 2, 3, 4. An upgrade given before the price is reached leaves both numbers alone.
    if (_upgradeAmount >= _upgradeCost) {
        _upgradeAmount = 0;
        _upgradeCost += _upgradeIncrease;
    }
}

// The regular refresh of a shop: it brings labels and panels in line with the current state,
// collects pieces lost in the water and starts the next eruption when the last one has cooled
// down. The helpers used for labels and visibility skip unchanged values, which keeps frequent
// calls cheap.
void Shop::CheckRestoreResource() {
    if (_castle) {
        SetCounter(_costLevel.get(), _payedAmount, _buyCost);
        SetCounter(_castleCostLevel.get(), _payedAmount, _buyCost);
    }
    GameObject* owned = !_panelList.empty() ? _panelList[0].get() : nullptr;
    GameObject* forSale = _panelList.size() > 1 ? _panelList[1].get() : nullptr;
    if (!_shopOwnerRef) {
        SetCounter(_costLevel.get(), _payedAmount, _buyCost);
        if (!_castle) {
            SetShown(forSale, true);
            SetShown(owned, false);
        }
    } else if (!_castle) {
        platform::render::Animator* upgradeAnimator = AnimatorOf(_upgradeLevel.get());
        if (maxUpgrade_) {
            SetShown(_upgradeText, false);
            if (upgradeAnimator) upgradeAnimator->SetBool("isUpgrading", false);
        }
        if (upgradeAnimator) upgradeAnimator->SetBool("isUpgrading", _upgrading);
        // The caption and the counter carry the highlight colour while _upgrading is set and
        // return to the colour saved by Init.
        const glm::vec4 color = _upgrading ? _upgradeColor : _defaultColor;
        if (auto* caption = _upgradeText.get()) caption->color = color;
        if (auto* counter = _upgradeLevel.get()) counter->color = color;
        // The level is shown counting from one, so a shop without upgrades reads "1 lvl"; the -1
        // selects that form of the label.
        SetCounter(_resPerSec.get(), _currentGexFloors + 1, -1);
        if (maxUpgrade_) {
            SetShown(_upgradeLevel, false);
            SetShown(_upgradeText, false);
            SetShown(_MAXTXT, true);
        } else {
            SetCounter(_upgradeLevel.get(), _upgradeAmount, _upgradeCost);
        }
        SetShown(forSale, false);
        SetShown(owned, true);
    }
    ReturnFallenPoolPieces();
    if (!_wait && _shopOwner != Owner::None) {
        // _wait closes the gate before the routine starts, and Vulkano opens it after its
        // cooldown. Without it each refresh would start another eruption.
        _wait = true;
        // An enemy shop erupts whatever _vulkan says; a player's shop needs the flag.
        if (_shopOwner == Owner::Enemy || _vulkan) StartCoroutine(Vulkano());
    }
}

// Picks four palette entries by owner and repaints base, pool pieces, floors and bucket. The whole
// set of indices is checked against the palette before anything is written, so a short palette
// leaves the old colours complete rather than half replaced.
void Shop::ChangeToOwnerColor() {
    struct Entries {
        int current, secondary, resource, shop;
    };
    Entries e{0, 0, 0, _castle ? 5 : 0};
    if (_shopOwner == Owner::Player) e = {1, 3, 6, 7};
    if (_shopOwner == Owner::Enemy) e = {2, 4, 2, 2};
    const std::vector<VColor>* palette = GexaHelper::_instance ? &GexaHelper::_instance->_allColor : nullptr;
    // The highest index decides: a player's shop uses entry 7 and needs 8 colours, an enemy's uses
    // entry 4 and needs 5, an unowned goal building needs 6.
    const int needed = std::max({e.current, e.secondary, e.resource, e.shop}) + 1;
    if (!palette || static_cast<int>(palette->size()) < needed) {
        Dbg::LogError("Shop " + gameObject()->name() + ": the world manager's palette _allColor has " +
                      std::to_string(palette ? palette->size() : 0) + " entries, " + std::to_string(needed) +
                      " are needed; the shop keeps its colours");
        return;
    }
    _currentVColor = (*palette)[static_cast<std::size_t>(e.current)];
    _secondaryVColor = (*palette)[static_cast<std::size_t>(e.secondary)];
    _resourceVColor = (*palette)[static_cast<std::size_t>(e.resource)];
    _shopVColor = (*palette)[static_cast<std::size_t>(e.shop)];
    PaintSlot(_mrBase.get(), 0, _shopVColor);
    for (const auto& piece : _resourcesPool)
        if (AllocateRes* p = piece.get()) PaintFirstTwo(p->_mR.get(), _resourceVColor);
    // Floors alternate in colour from the bottom: even indices take the secondary colour, odd ones
    // the current colour.
    for (std::size_t i = 0; i < _floorList.size(); ++i)
        if (GameObject* floor = _floorList[i])
            PaintFirstTwo(floor->GetComponentInChildren<platform::render::Renderer>(true),
                          i % 2 == 1 ? _currentVColor : _secondaryVColor);
    if (GameObject* bucket = _vedro.get())
        PaintFirstTwo(bucket->GetComponentInChildren<platform::render::Renderer>(true), _shopVColor);
}

// Opens the _wait gate after the cooldown without throwing anything; the wait runs in real time,
// so time scaling does not stretch it.
platform::time::Routine Shop::RefreshResourseShop() {
    co_await platform::time::WaitForSecondsRealtime{_nowCdSpawn};
    _wait = false;
}

glm::vec3 Shop::EruptionPoint(int i) const {
    // Six to a ring around the spawn point, each ring a little higher: pieces made in one
    // spot would be flung apart by the physics and off the island.
    constexpr int kPerRing = 6;
    constexpr float kRadius = 0.35f, kRise = 0.35f;
    // Each ring is turned 30 degrees against the one below, so its pieces sit over the gaps. Piece
    // 7 is second in the second ring: 60 * 1 + 30 * 1 = 90 degrees, 0.35 higher.
    const float angle =
        glm::radians(60.0f * static_cast<float>(i % kPerRing) + 30.0f * static_cast<float>(i / kPerRing));
    const glm::vec3 ring(std::cos(angle) * kRadius, kRise * static_cast<float>(i / kPerRing),
                         std::sin(angle) * kRadius);
    return transform()->position() + transform()->up() * _resSpawnPoint + ring;
}

// One eruption followed by its cooldown. Each outer turn wakes the first sleeping piece of the
// pool; once it is active the next turn passes over it. When the pool runs out, the remaining
// turns throw nothing. thrown counts placed pieces, so the rings fill without gaps.
platform::time::Routine Shop::Vulkano() {
    int thrown = 0;
    for (int i = 0; i < _resSpawnCount; ++i) {
        for (const auto& piece : _resourcesPool) {
            AllocateRes* p = piece.get();
            if (!p || p->gameObject()->activeSelf()) continue;
            // Placed before it is activated, so the piece never appears for a moment at its old
            // position.
            p->transform()->SetPositionAndRotation(EruptionPoint(thrown++), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            p->gameObject()->SetActive(true);
            break;
        }
    }
    co_await platform::time::WaitForSeconds{_nowCdSpawn};
    _wait = false;
}

void Shop::ReturnFallenPoolPieces() {
    // A piece that rolled off into the water would fall for ever: the shop takes it back.
    const float floor = GexaHelper::_instance ? GexaHelper::_instance->HRespawn : 0.2f;
    for (const auto& piece : _resourcesPool) {
        AllocateRes* p = piece.get();
        // Pieces flying to a character are left to their flight, and inactive ones are already
        // back in the pool.
        if (p && !p->_flyToOwner && p->gameObject()->activeSelf() && p->transform()->position().y <= floor)
            p->ActivateStateRespawn();
    }
}

// ---- Finish ----

void Finish::OnTriggerEnter(platform::physics::Collider* other) {
    // Whoever touches the finish decides the level: a character on the player's side means
    // victory, any other means defeat. Colliders without a Unit are ignored.
    Unit* unit = other ? other->GetComponent<Unit>() : nullptr;
    if (!unit) return;
    const bool victory = unit->IsPlayerSide();
    if (victory) SetShown(_confetti.get(), true);
    world_trace::LevelResult(victory, "finish", unit);
    RaiseLevelResult(victory, "Finish");
    // The touch area stops taking presses once the level has a result.
    if (platform::ui::Image* image = UIHelper::TouchImageOrLog("Finish")) image->raycastTarget = false;
}

void RegisterStructures() {
    using platform::scene::ComponentRegistry;
    ComponentRegistry::Register<Structure>("Structure").Field("_level", &Structure::_level);
    // Structure is registered first because Shop names it as its base and takes _level from there.
    // Values that arise in play, such as _shopOwnerRef and _floorList, have no entry here.
    ComponentRegistry::Register<Shop>("Shop")
        .Base<Structure>()
        .Field("_shopOwner", &Shop::_shopOwner)
        .Field("_resourcesPool", &Shop::_resourcesPool)
        .Field("_MAXTXT", &Shop::_MAXTXT)
        .Field("_costLevel", &Shop::_costLevel)
        .Field("_castleCostLevel", &Shop::_castleCostLevel)
        .Field("_upgradeLevel", &Shop::_upgradeLevel)
        .Field("_resPerSec", &Shop::_resPerSec)
        .Field("_upgradeText", &Shop::_upgradeText)
        .Field("_mrBase", &Shop::_mrBase)
        .Field("_buidGexPrefab", &Shop::_buidGexPrefab)
        .Field("_vedro", &Shop::_vedro)
        .Field("_facade", &Shop::_facade)
        .Field("_resSpawnCount", &Shop::_resSpawnCount)
        .Field("_maxCdSpawn", &Shop::_maxCdSpawn)
        .Field("_nowCdSpawn", &Shop::_nowCdSpawn)
        .Field("_resSpawnPoint", &Shop::_resSpawnPoint)
        .Field("_buyCost", &Shop::_buyCost)
        .Field("_payedAmount", &Shop::_payedAmount)
        .Field("_upgradeCost", &Shop::_upgradeCost)
        .Field("_upgradeIncrease", &Shop::_upgradeIncrease)
        .Field("_upgradeAmount", &Shop::_upgradeAmount)
        .Field("_upgradeBy", &Shop::_upgradeBy)
        .Field("_maxGexFloors", &Shop::_maxGexFloors)
        .Field("_currentGexFloors", &Shop::_currentGexFloors)
        .Field("_unique", &Shop::_unique)
        .Field("_castle", &Shop::_castle)
        .Field("_wait", &Shop::_wait)
        .Field("_upgrading", &Shop::_upgrading)
        .Field("_vulkan", &Shop::_vulkan)
        .Field("_upgradeColor", &Shop::_upgradeColor)
        .Field("_defaultColor", &Shop::_defaultColor)
        .Field("_currentVColor", &Shop::_currentVColor)
        .Field("_secondaryVColor", &Shop::_secondaryVColor)
        .Field("_resourceVColor", &Shop::_resourceVColor)
        .Field("_shopVColor", &Shop::_shopVColor)
        .Field("_panelList", &Shop::_panelList);
    ComponentRegistry::Register<Finish>("Finish").Field("_confetti", &Finish::_confetti);
}
