/*
 * Runs one tile of the level grid: how it appears and grows, its colour, its neighbours and
 * island, and the pickups placed on it. Lookups from a collider or an index to a tile go through
 * the shared GexaHelper::_instance, so the grid steps do nothing without it. FindNeighbor has to
 * fill the neighbour list before NeighborSpawn or a route search can use it. Tiles raised by
 * NeighborSpawn and CreateIsland appear at full size at once, while StartBulding leads through
 * PlathormIsPhVisible to the ChangeSize coroutine, which grows the tile over several frames.
 */
#include "gameplay/gexa.h"

#include <algorithm>
#include <string>

#include <glm/common.hpp>

#include "gameplay/allocate_res.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "platform/log/engine_log.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

using platform::scene::GameObject;
using platform::time::Time;

namespace {
void SetActiveIf(GameObject* object, bool active) {
    // Accepts null, and calls SetActive only when the object's own flag really changes.
    if (object && object->activeSelf() != active) object->SetActive(active);
}
GameObject* ObjectOf(const platform::scene::Component* component) {
    return component ? component->gameObject() : nullptr;
}
}  // namespace

glm::vec3 Gexa::Position() const { return transform()->position(); }

// Set _unitOwner before calling this: with it still null only the side is stored and the tile
// keeps its colour.
void Gexa::Owner(::Owner value) {
    _owner = value;
    // Without an owning character there is no registration index to take a colour from.
    if (_unitOwner) RecolorGexMr(UnitColor(_unitOwner->indexUnit));
}

void Gexa::Name(const std::string&) {
    const platform::scene::Transform* parent = transform()->parent();
    platform::log::EngineLog::Info(parent ? parent->gameObject()->name() : std::string());
}

// ---- Visibility and growth ----

void Gexa::PlathormIsPhVisible(bool flag, float delayVisible) {
    platform::scene::Transform* target = _scaleTarget.get();
    if (!flag) {
        SetActiveIf(ObjectOf(_mR.get()), false);
        if (target) target->localScale(glm::vec3(0.0f));
        return;
    }
    SetActiveIf(ObjectOf(_mR.get()), true);
    // Exactly zero means full size now. This path never starts ChangeSize, so the completion flags
    // stay as they were and a caller that needs them sets them itself.
    if (delayVisible == 0.0f) {
        if (target) target->localScale(glm::vec3(1.0f));
        return;
    }
    // The delay postpones the growth, whose length is _destroyTimer. Called at time 10 with a
    // delay of 2 and a timer of 0.5, the tile stays at scale 0 until 12, is at 0.5 at 12.25 and
    // full at 12.5.
    _starChangeSizeTime = Time::time() + delayVisible;
    StartCoroutine(ChangeSize(true));
}

platform::time::Routine Gexa::ChangeSize(bool up) {
    // Only growing is used by the world; shrinking has no animation.
    if (!up || _isFormedComplete) co_return;
    co_await platform::time::NextFrame{};
    for (;;) {
        const float now = Time::time();
        platform::scene::Transform* target = _scaleTarget.get();
        if (now < _starChangeSizeTime + _destroyTimer) {
            _scale3 = glm::clamp((now - _starChangeSizeTime) / _destroyTimer, 0.0f, 1.0f);
            if (target) target->localScale(glm::vec3(_scale3));
        } else {
            // _isFormedComplete ends this loop and also makes a later ChangeSize return before its
            // first frame.
            _isBuldingCompleeteStatus = true;
            _isFormedComplete = true;
            if (target) target->localScale(glm::vec3(1.0f));
        }
        if (_isFormedComplete) co_return;
        co_await platform::time::NextFrame{};
    }
}

void Gexa::StartBulding(float timeBuld, Unit* tUnit) {
    // Only the character recorded in _nowTargetUnit can start the growth, and only once, because
    // _isBuldingTrig is not cleared here.
    if (!_nowTargetUnit || tUnit != _nowTargetUnit || _isBuldingTrig) return;
    _isBuldingTrig = true;
    PlathormIsPhVisible(true, timeBuld);
}

void Gexa::RecolorGexMr(const glm::vec4& color) {
    // The swap from the plain mesh to the coloured one comes before the renderer checks, so it
    // happens even when there is no second material to tint.
    SetActiveIf(ObjectOf(_mR.get()), false);
    SetActiveIf(_otherGexa.get(), true);
    platform::render::Renderer* renderer = _otherGexaMesh.get();
    if (!renderer) return;
    // The renderer's own instances, recoloured in place (no copy per recolour).
    const auto& materials = renderer->materials();
    if (materials.size() < 2 || !materials[1]) return;
    materials[1]->color(color);
}

void Gexa::SetIndex(int index, bool show) {
    _myIndex = index;
    // Told before the label check, so the helper also hears about tiles that have no label.
    if (GexaHelper::_instance) GexaHelper::_instance->TileIndexChanged();
    platform::ui::WorldText* label = _tMesh.get();
    if (!label) return;
    SetActiveIf(label->gameObject(), show);
    if (show) label->text = std::to_string(index);
}

void Gexa::SetXY(int x, int y) {
    _X = x;
    _Y = y;
}

void Gexa::SetSpawnTime(float time) {
    _nowTimeGexaSpawn = time;
    _timerNextGexaResource = time;
}

void Gexa::SetColliderTrigger(bool trigger) {
    if (platform::physics::Collider* collider = _mColl.get()) collider->isTrigger(trigger);
}

// ---- Spacing, neighbours, islands ----

void Gexa::GiveMeParametrsForSpawn() {
    GexaHelper* helper = GexaHelper::_instance;
    if (!helper) return;
    const platform::scene::Transform* probe0 = _helpOverlapTr.size() > 0 ? _helpOverlapTr[0].get() : nullptr;
    const platform::scene::Transform* probe1 = _helpOverlapTr.size() > 1 ? _helpOverlapTr[1].get() : nullptr;
    // A template with fewer probes is reported by the build; what can be measured still is.
    if (probe0) {
        // World coordinates are taken as distances, which holds while the measured tile stands at
        // the origin. A first probe at (0.87, 0, -1.5) gives _offsetX 0.87 and _popravka 1.5;
        // without a second probe _offsetZ becomes 3.
        const glm::vec3 p = probe0->position();
        helper->_offsetX = std::abs(p.x);
        helper->_popravka = std::abs(p.z);
    }
    if (probe1) helper->_offsetZ = std::abs(probe1->position().z);
    else if (probe0) helper->_offsetZ = 2.0f * helper->_popravka;  // the spacing of a regular hex grid
}

void Gexa::FindNeighbor() {
    GexaHelper* helper = GexaHelper::_instance;
    platform::scene::Scene* s = scene();
    if (!helper || !s) return;
    // Run this once per tile, after the tiles and their colliders are in place: the list is
    // neither cleared nor checked for duplicates, so a second run would add the same neighbours
    // again. Colliders that belong to no tile are skipped, so the list holds no null.
    for (const auto& probe : _helpOverlapTr) {
        const platform::scene::Transform* point = probe.get();
        if (!point) continue;
        for (platform::physics::Collider* collider :
             platform::physics::Physics::OverlapSphere(*s, point->position(), 0.5f))
            if (Gexa* tile = helper->GiveMeGexa(collider->transform())) _gexaNeighbor.push_back(tile);
    }
}

void Gexa::NeighborSpawn() {
    for (Gexa* neighbour : _gexaNeighbor) {
        neighbour->PlathormIsPhVisible(true, 0.0f);
        neighbour->_isBlockCapture = true;
        neighbour->SetColliderTrigger(false);
        // Counts the growth as already started, so StartBulding leaves these tiles alone.
        // _isBlockCapture above also takes them out of the price in Enemy::CalculateResourceNeded.
        neighbour->_isBuldingTrig = true;
    }
}

// Raises the tiles within the radius, minus those inside the circles of listDell and those named
// by index in list, and returns how many were raised. If 19 tiles are found, 3 lie in a cut and 1
// other is listed, the result is 15. Both exclusions look tiles up by index, so indexes must be
// assigned first.
int Gexa::CreateIsland(float radius, const std::vector<int>& list, int islandIndex, bool isDecor,
                       const std::vector<DellClass>* listDell) {
    GexaHelper* helper = GexaHelper::_instance;
    platform::scene::Scene* s = scene();
    if (!helper || !s) return 0;
    using platform::physics::Physics;
    const std::vector<platform::physics::Collider*> found = Physics::OverlapSphere(*s, Position(), radius, _gexaLM);

    std::vector<const Gexa*> excluded;
    if (listDell) {
        for (const DellClass& cut : *listDell) {
            const Gexa* centre = helper->GiveMeGexa(cut._indexDellCentre);
            if (!centre) continue;
            for (platform::physics::Collider* c :
                 Physics::OverlapSphere(*s, centre->Position(), cut._radiusDell, _gexaLM))
                if (const Gexa* tile = helper->GiveMeGexa(c->transform())) excluded.push_back(tile);
        }
    }
    for (int index : list)
        if (const Gexa* tile = helper->GiveMeGexa(index)) excluded.push_back(tile);

    int raised = 0;
    for (platform::physics::Collider* c : found) {
        Gexa* tile = helper->GiveMeGexa(c->transform());
        if (!tile || std::find(excluded.begin(), excluded.end(), tile) != excluded.end()) continue;
        tile->PlathormIsPhVisible(true, 0.0f);
        tile->_isCheckFormed = true;
        tile->_isBuldingTrig = true;
        // Set by hand because a zero delay skips ChangeSize, which would otherwise set it.
        tile->_isBuldingCompleeteStatus = true;
        c->isTrigger(false);
        tile->_islandIndex = islandIndex;
        tile->_isBlockCapture = true;
        // Only ever switched on, so a tile authored as impassable stays so on a normal island. The
        // shortcut pass of an opponent's route does not step onto such tiles.
        if (isDecor) tile->_isimpassable = true;
        ++raised;
    }
    return raised;
}

// The flag changes routing: Enemy::CreatePath starts from a neighbour of a castle tile instead of
// the tile itself.
void Gexa::CreateMyBaseCell(float, int, Castle*) { _isCastle = true; }

// ---- The tile's resource display ----

void Gexa::SaveStartPositionResource() {
    // Must run before the first ResetResourcePosition or ShowResource, since both move the display
    // to the position saved here.
    if (GameObject* display = _partGexaResource.get()) _startPositionResourse = display->transform()->position();
}

void Gexa::ResetResourcePosition() {
    if (GameObject* display = _partGexaResource.get()) display->transform()->position(_startPositionResourse);
}

void Gexa::ShowResource(bool show, bool withParticle) {
    ResetResourcePosition();
    GameObject* display = _partGexaResource.get();
    // The burst belongs to the change from hidden to shown, so activeSelf is read before the last
    // line activates the display.
    if (show && withParticle && display && !display->activeSelf()) {
        if (Resource* res = _res.get()) {
            const bool player = _owner == ::Owner::Player;
            GameObject* burst0 = res->_allBoomGo.size() > 0 ? res->_allBoomGo[0].get() : nullptr;
            GameObject* burst1 = res->_allBoomGo.size() > 1 ? res->_allBoomGo[1].get() : nullptr;
            // Burst 0 is for the player's tiles; burst 1 serves every other owner, None included.
            SetActiveIf(burst0, player);
            SetActiveIf(burst1, !player);
        }
    }
    SetActiveIf(display, true);
}

// The palette entry is taken by value so that it lives in the coroutine across frames. Once a
// change has finished, _changeColor makes later calls return at once.
platform::time::Routine Gexa::ChangeMaterial(VColor newMaterial, float timeSite, float startTime) {
    if (_changeColor) co_return;
    co_await platform::time::NextFrame{};
    static constexpr const char* kProperties[3] = {"_Color", "_HColor", "_SColor"};
    const glm::vec4* targets[3] = {&newMaterial._1, &newMaterial._2, &newMaterial._3};
    for (;;) {
        // Fetched again after each wait, because the renderer may be gone by the next frame; the
        // change then simply ends.
        platform::render::Renderer* renderer = _mR.get();
        if (!renderer) co_return;
        platform::render::Material& material = renderer->material();
        const float now = Time::time();
        const float end = startTime + timeSite;
        if (now < end) {
            // This is the elapsed share: start 10, length 2, now 11 gives 0.5. Each frame blends
            // from the current colour, not the first one, so the change runs ahead of linear:
            // steps at 0.25 and 0.5 leave 0.75 * 0.5 = 0.375 of the difference. The other branch
            // sets the exact target.
            const float t = 1.0f - (end - now) / timeSite;
            for (int i = 0; i < 3; ++i)
                material.SetColor(kProperties[i], glm::mix(material.GetColor(kProperties[i]), *targets[i], t));
        } else {
            for (int i = 0; i < 3; ++i) material.SetColor(kProperties[i], *targets[i]);
            _changeColor = true;
        }
        if (_changeColor) co_return;
        co_await platform::time::NextFrame{};
    }
}

// ---- Pickups ----

void Gexa::CreateResources(const SpawnInfo& info) {
    _isSpawnRes = true;
    GexaHelper* helper = GexaHelper::_instance;
    platform::scene::Scene* s = scene();
    if (!_resourcePrefab || !helper || !s) return;
    const glm::vec3 origin = Position();
    // The grid starts one unit above the tile and extends towards +x and +z, with offsetY used
    // along z. Counts of 2 and 3 make six clones; a zero count makes none.
    for (int a = 0; a < info._countX; ++a)
        for (int j = 0; j < info._countY; ++j) {
            const glm::vec3 at =
                origin + glm::vec3(static_cast<float>(a) * info.offsetX, 1.0f, static_cast<float>(j) * info.offsetY);
            GameObject* clone = s->Instantiate(*_resourcePrefab, at, glm::quat(1, 0, 0, 0), helper->transform());
            AllocateRes* pickup = clone ? clone->GetComponentInChildren<AllocateRes>(true) : nullptr;
            if (!pickup) continue;
            // Taken from the pickup's own transform, which may be a child of the clone and so
            // stand away from the spawn point.
            pickup->_startSpawnPosition = pickup->transform()->position();
            _resourcesAllocate.push_back(pickup);
        }
}

// Lists the fields that authored data can fill; run-time state such as _myIndex, _unitOwner and
// _gexaNeighbor is left out. Authored _islandIndex and _isCastle values can still be overwritten
// by CreateIsland and CreateMyBaseCell.
void RegisterGexa() {
    platform::scene::ComponentRegistry::Register<Gexa>("Gexa")
        .Field("_costCapture", &Gexa::_costCapture)
        .Field("_isCastle", &Gexa::_isCastle)
        .Field("_isimpassable", &Gexa::_isimpassable)
        .Field("_mR", &Gexa::_mR)
        .Field("_otherGexaMesh", &Gexa::_otherGexaMesh)
        .Field("_scaleTarget", &Gexa::_scaleTarget)
        .Field("_tMesh", &Gexa::_tMesh)
        .Field("_mColl", &Gexa::_mColl)
        .Field("_partGexaResource", &Gexa::_partGexaResource)
        .Field("_otherGexa", &Gexa::_otherGexa)
        .Field("_destroyTimer", &Gexa::_destroyTimer)
        .Field("_gexaLM", &Gexa::_gexaLM)
        .Field("_helpOverlapTr", &Gexa::_helpOverlapTr)
        .Field("_res", &Gexa::_res)
        .Field("_resourcePrefab", &Gexa::_resourcePrefab)
        .Field("_islandIndex", &Gexa::_islandIndex);
}
