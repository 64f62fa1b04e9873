// The world driver and the actor queries.
#include <limits>

#include <glm/geometric.hpp>

#include "core/common/ui_helper.h"
#include "entity/contexts.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/queries_without_sync.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/random/random.h"
#include "platform/time/time.h"

namespace {

// The first of the candidates nearest to the target (Tools.FindClosestElement over the
// filtered list, without building the list).
template <class T, class Range, class Pick>
T* Nearest(const Range& range, const glm::vec3& target, Pick pick) {
    // The pick callback both filters and converts: it returns null to skip an element, or the
    // object whose position is measured, which may be another type, such as a shop's tile.
    T* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (auto* element : range) {
        T* candidate = pick(element);
        if (!candidate) continue;
        const float d = glm::distance(candidate->Position(), target);
        // Testing for no best yet accepts the first candidate even at infinite distance; after
        // that only a strictly nearer one replaces it, so ties keep list order.
        if (!best || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

bool IsActive(const platform::scene::Component* component) {
    return component && component->gameObject()->activeInHierarchy();
}

// A pickup lying on a tile of the character's island, its own and not on its way to it.
bool IsLowARes(const AllocateRes* res, const Unit* unit) {
    // The tile is tested for null before the last condition reads its island, so the order of
    // these tests matters.
    return res->_unitOwner == unit && !res->_flyToOwner && res->_currentGexa && IsActive(res) &&
           res->_currentGexa->_islandIndex == unit->_nowIslandIndx;
}

glm::vec3 PositionOf(const Unit* unit) { return unit->transform()->position(); }

}  // namespace

void GexaHelper::Update() { FrameStep(); }
void GexaHelper::FixedUpdate() { PhysicsStep(); }

// Pickups are switched back on before the characters are driven, so one that returns in this frame
// can already be checked against its owner's radius.
void GexaHelper::FrameStep() {
    // 1.
    if (!_first) {
        // Without a UIHelper (a world on its own) there is no loading screen to hide.
        if (UIHelper::_instance)
            if (platform::scene::GameObject* loading = UIHelper::ScreenLoadingOrLog("GexaHelper"))
                loading->SetActive(false);
        // Set even when there was no screen to hide, so the attempt is made once and not repeated
        // each frame.
        _first = true;
    }
    // 2.
    const float now = platform::time::Time::time();
    for (AllocateRes* res : allAllocateres) {
        platform::scene::GameObject* object = res->gameObject();
        // With _TimeInvisible 10 and _TimeCoolDown 5, the pickup returns in the first frame after
        // time 15, not at exactly 15.
        if (!object->activeSelf() && now > res->_TimeInvisible + res->_TimeCoolDown) object->SetActive(true);
    }
    // 3. Characters registered during the step are driven from the next frame on.
    const std::size_t count = _allUnit.size();
    // Indexing stays valid if the list grows during the loop, where iterators could be
    // invalidated. The count is fixed up front, so the list must not shrink while characters are
    // being driven.
    for (std::size_t i = 0; i < count; ++i) {
        Unit* unit = _allUnit[i];
        unit->LogickUpdate();
        Unit* partner = unit->Pvptarget;
        // Ends a one-sided fight: the partner has no target left and is more than 2 units away. A
        // partner that still targets anyone does not trigger this.
        if (partner && !partner->Pvptarget && glm::distance(PositionOf(unit), PositionOf(partner)) > 2.0f) {
            unit->Fremove();
            unit->EndPvp();
        }
        // The size is read again on each turn, so pickups added during the loop are checked in the
        // same pass.
        for (std::size_t r = 0; r < allAllocateres.size(); ++r) {
            AllocateRes* res = allAllocateres[r];
            if (res->_unitOwner == unit && IsActive(res)) unit->CheckResRadius(res);
        }
    }
    // 4. Shops refresh their counters and panels and start their eruptions.
    for (std::size_t i = 0; i < _allShops.size(); ++i) _allShops[i]->CheckRestoreResource();
}

void GexaHelper::PhysicsStep() {
    // The characters' rays look for tiles only, and no tile moves while they are driven: the
    // tiles' poses are brought up to date once for all of them.
    const QueriesWithoutSync rays(scene());
    const std::size_t count = _allUnit.size();
    for (std::size_t i = 0; i < count; ++i) {
        Unit* unit = _allUnit[i];
        unit->LogickFixedUpdate();
        // The death check follows the character's own physics step, so it sees the state that step
        // left behind.
        unit->CheckIfDead(HRespawn);
    }
}

void GexaHelper::HeartLaunchEnUnit() {
    for (std::size_t i = 0; i < _allUnit.size(); ++i) {
        Unit* unit = _allUnit[i];
        // Only enemies that have not been started pass. The flag set below makes a repeated call
        // harmless and lets a later call start just the newcomers.
        if (unit->_unitOwner != Owner::Enemy || unit->_notFirst) continue;
        unit->RecalculateResourseNedeed();
        unit->GetMeNewMisiion(StateEnemy::FindResources);
        unit->_notFirst = true;
    }
}

// Takes the piece kept most recently and gives up the list's pointer to it; callers must handle
// null when none is kept.
AllocateRes* GexaHelper::TakeDroppedPiece() {
    if (droppedPieces_.empty()) return nullptr;
    AllocateRes* piece = droppedPieces_.back();
    droppedPieces_.pop_back();
    return piece;
}

void GexaHelper::KeepDroppedPiece(AllocateRes* piece) {
    // Duplicates are not filtered, so a piece kept twice would be handed out twice.
    if (piece) droppedPieces_.push_back(piece);
}

void GexaHelper::PlaySound(const platform::audio::AudioClip* clip) {
    // Nothing is played here: the clip is attached as a request to a new audio entity.
    Contexts::sharedInstance()->audio()->CreateEntity()->AddRequestPlaySound(clip);
}

// ---- Tile lookups ----

void GexaHelper::RefreshLookups() const {
    // The tile count is the only sign of change. A tile whose index or transform changes after a
    // build is seen only once the count differs.
    if (lookupTiles_ == _allGexa.size()) return;
    byIndex_.clear();
    byTransform_.clear();
    byTransform_.reserve(_allGexa.size());
    for (Gexa* tile : _allGexa) {
        byTransform_.emplace(tile->transform(), tile);  // keeps the first tile of a transform
        if (tile->_myIndex < 0) continue;
        const auto index = static_cast<std::size_t>(tile->_myIndex);
        // Gaps are filled with null: indices 0 and 5 give six slots, with 1 to 4 empty.
        if (index >= byIndex_.size()) byIndex_.resize(index + 1, nullptr);
        // With duplicate indices the first tile in the list wins, as it does in the scan for
        // negative indices.
        if (!byIndex_[index]) byIndex_[index] = tile;
    }
    lookupTiles_ = _allGexa.size();
}

Gexa* GexaHelper::GiveMeGexa(const platform::scene::Transform* transform) const {
    if (!transform) return nullptr;
    RefreshLookups();
    const auto it = byTransform_.find(transform);
    return it == byTransform_.end() ? nullptr : it->second;
}

Gexa* GexaHelper::GiveMeGexa(int index) const {
    // Negative indices are left out of the table, so they are found by a scan of the tiles.
    if (index < 0) {
        for (Gexa* tile : _allGexa)
            if (tile->_myIndex == index) return tile;
        return nullptr;
    }
    RefreshLookups();
    const auto i = static_cast<std::size_t>(index);
    return i < byIndex_.size() ? byIndex_[i] : nullptr;
}

Unit* GexaHelper::GiveMeUnitByTr(const platform::scene::Transform* transform) const {
    if (!transform) return nullptr;
    for (Unit* unit : _allUnit)
        if (unit->transform() == transform) return unit;
    return nullptr;
}

// ---- Actor queries ----

Gexa* GexaHelper::GiveMeGexaNextIsland(const Unit* unit) const {
    if (!unit) return nullptr;
    // Rules out the start and end tiles of every character, but an end tile counts only if that
    // character also has a start tile.
    const auto excluded = [this](const Gexa* tile) {
        for (const Unit* u : _allUnit)
            if (u->_startPointGexa && (u->_startPointGexa == tile || u->_endPointGexa == tile)) return true;
        return false;
    };
    // A character on island 2 is offered tiles of island 3 only.
    const int next = unit->_nowIslandIndx + 1;
    return Nearest<Gexa>(_allGexa, PositionOf(unit), [&](Gexa* tile) {
        return tile->_islandIndex == next && !excluded(tile) && !tile->_isimpassable ? tile : nullptr;
    });
}

Gexa* GexaHelper::GiveMeGexaPreviousIsland(const Unit* unit, const Gexa* gexa) const {
    if (!unit || !gexa) return nullptr;
    // Here a start or an end tile rules a tile out on its own, unlike in the next-island search.
    const auto excluded = [this](const Gexa* tile) {
        for (const Unit* u : _allUnit)
            if ((u->_startPointGexa && u->_startPointGexa == tile) || (u->_endPointGexa && u->_endPointGexa == tile))
                return true;
        return false;
    };
    // The search stays on the character's current island and measures from the given tile, not
    // from the character.
    const int island = unit->_nowIslandIndx;
    return Nearest<Gexa>(_allGexa, gexa->Position(), [&](Gexa* tile) {
        return tile->_islandIndex == island && !tile->_isimpassable && !excluded(tile) ? tile : nullptr;
    });
}

AllocateRes* GexaHelper::GetLowARes(const Unit* unit) const {
    if (!unit) return nullptr;
    return Nearest<AllocateRes>(allAllocateres, PositionOf(unit),
                                [unit](AllocateRes* res) { return IsLowARes(res, unit) ? res : nullptr; });
}

Gexa* GexaHelper::GetLowAResGexa(const Unit* unit) const {
    if (!unit) return nullptr;
    // Distance is measured to the tile under the pickup, while GetLowARes measures to the pickup
    // itself, so the two may choose different pickups.
    return Nearest<Gexa>(allAllocateres, PositionOf(unit),
                         [unit](AllocateRes* res) { return IsLowARes(res, unit) ? res->_currentGexa : nullptr; });
}

bool GexaHelper::HaveAllocateIsland(const Unit* unit) const {
    if (!unit) return false;
    // Pickups already flying to their owner count here, so this can be true while GetLowARes
    // returns null.
    for (const AllocateRes* res : allAllocateres)
        if (res->_unitOwner == unit && IsActive(res) && res->_currentGexa &&
            res->_currentGexa->_islandIndex == unit->_nowIslandIndx)
            return true;
    return false;
}

Gexa* GexaHelper::GetRandomGexaIsland(const Unit* unit) const {
    if (!unit) return nullptr;
    const auto candidate = [unit](const Gexa* tile) {
        return tile->_islandIndex == unit->_nowIslandIndx && !tile->_isimpassable && tile != unit->NowGexaPlayerRay;
    };
    // Counting first and then walking to the drawn candidate avoids building a list. Both passes
    // must use the same test.
    int count = 0;
    for (const Gexa* tile : _allGexa)
        if (candidate(tile)) ++count;
    if (count == 0) return nullptr;
    int pick = platform::random::Random::Range(0, count);
    for (Gexa* tile : _allGexa)
        if (candidate(tile) && pick-- == 0) return tile;
    return nullptr;
}

Gexa* GexaHelper::GetLowGexaShop(const Unit* unit) const {
    if (!unit) return nullptr;
    // A shop without a target tile is skipped, and distance is measured to the tile, not to the
    // shop.
    return Nearest<Gexa>(_allShops, PositionOf(unit),
                         [unit](Shop* shop) { return shop->_shopOwnerRef == unit ? shop->_targetGexa : nullptr; });
}

Gexa* GexaHelper::GetLowGexaShopForUpgrade(const Unit* unit) const {
    if (!unit) return nullptr;
    return Nearest<Gexa>(_allShops, PositionOf(unit), [unit](Shop* shop) {
        return shop->_shopOwnerRef == unit && !shop->_maxUpgrade() ? shop->_targetGexa : nullptr;
    });
}

Gexa* GexaHelper::GetLowGexaShopForCapture(const Unit* unit) const {
    if (!unit) return nullptr;
    return Nearest<Gexa>(_allShops, PositionOf(unit), [](Shop* shop) {
        // Takes shops that are not unique and either have no owner reference or are not marked as
        // enemy-owned. The character supplies only the position to measure from.
        return !shop->_unique && (!shop->_shopOwnerRef || shop->_shopOwner != Owner::Enemy) ? shop->_targetGexa
                                                                                            : nullptr;
    });
}

Shop* GexaHelper::GetLowShop(const Unit* unit) const {
    if (!unit) return nullptr;
    return Nearest<Shop>(_allShops, PositionOf(unit),
                         [unit](Shop* shop) { return shop->_shopOwnerRef == unit ? shop : nullptr; });
}

bool GexaHelper::HaveShopForUpgrade(const Unit* unit) const {
    if (!unit) return false;
    for (const Shop* shop : _allShops)
        if (shop->_shopOwnerRef && shop->_shopOwnerRef == unit && !shop->_maxUpgrade()) return true;
    return false;
}

std::vector<Gexa*> GexaHelper::GetAllGexaForCapture(const Unit* unit) const {
    // The result keeps the order of the tile list and includes tiles nobody owns, provided the
    // character is not null.
    std::vector<Gexa*> out;
    for (Gexa* tile : _allGexa)
        if (tile->_unitOwner != unit && !tile->_isCastle && !tile->_isimpassable) out.push_back(tile);
    return out;
}

Gexa* GexaHelper::LowGexaByListInput(const std::vector<Gexa*>& list,
                                     const platform::scene::Transform* transform) const {
    if (!transform) return nullptr;
    const glm::vec3 target = transform->position();
    Gexa* best = nullptr;
    // Compared with squared distances, so tiles about 1000 units away or farther are never
    // returned.
    float bound = 999999.0f;
    for (Gexa* tile : list) {
        if (!tile) continue;
        const glm::vec3 d = tile->Position() - target;
        const float squared = glm::dot(d, d);
        if (squared < bound) {
            bound = squared;
            best = tile;
        }
    }
    return best;
}

void GexaHelper::OffAllFlyGexa(const Unit* unit) {
    int counter = 0;  // scratch: nobody reads the count of flights switched off
    for (Gexa* tile : _allGexa) {
        // The first test keeps a null character from matching the tiles that have no owner.
        if (!tile->_unitOwner || tile->_unitOwner != unit) continue;
        Resource* res = tile->_res.get();
        if (!res || !res->gameObject()->activeInHierarchy()) continue;
        // The resource goes back to its place before its flight is switched off, and inactive
        // resources are left alone.
        tile->ResetResourcePosition();
        res->Fly(false, counter);
    }
}
