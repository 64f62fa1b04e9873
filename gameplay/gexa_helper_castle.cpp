// The castle and structure queries of the world manager.
#include <algorithm>

#include <glm/geometric.hpp>

#include "gameplay/castle.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"

namespace {

// The bound is compared with squared distances, so it reaches about 1000 units: a structure at or
// beyond that range is not found.
constexpr float kFarAway = 999999.0f;

// Leaving the square root out keeps the nearest-first order. Neither pointer is checked, so
// callers must rule out null first.
float SquaredDistance(const platform::scene::Component* a, const platform::scene::Component* b) {
    const glm::vec3 d = a->transform()->position() - b->transform()->position();
    return glm::dot(d, d);
}

// The candidate strictly nearer than every earlier one and than the far bound.
template <class T, class List, class Accept>
T* NearestStructure(const List& list, const Unit* unit, Accept accept) {
    T* best = nullptr;
    float bound = kFarAway;
    for (auto* element : list) {
        if (!element || !accept(element)) continue;
        const float d = SquaredDistance(element, unit);
        // The strict comparison keeps the earlier list entry when two are equally far.
        if (d < bound) {
            bound = d;
            best = element;
        }
    }
    return best;
}

}  // namespace

// A hit is also stored in the unit's mission field for that kind; a miss returns null and leaves
// the field as it was.
Gexa* GexaHelper::GiveMeTargetGexaStructure(Unit* unit, StructureInquiry kind) const {
    if (!unit) return nullptr;
    switch (kind) {
        case StructureInquiry::Shop: {
            Structure* found = NearestStructure<Structure>(_allShopsStr, unit, [](Structure*) { return true; });
            if (!found) return nullptr;
            unit->_missionShop = dynamic_cast<Shop*>(found);
            return found->_targetGexa;
        }
        case StructureInquiry::OtherCastle: {
            // A castle without an owner qualifies too, since its null owner differs from the unit.
            Castle* found = NearestStructure<Castle>(_allCastle, unit,
                                                     [unit](Castle* c) { return c->_LastUnitOwnerStruct != unit; });
            if (!found) return nullptr;
            unit->_missionCaptureCastle = found;
            return found->_targetGexa;
        }
        case StructureInquiry::MyCastle: {
            Castle* found = NearestStructure<Castle>(
                _allCastle, unit, [unit](Castle* c) { return c->_LastUnitOwnerStruct == unit && !c->MaxLevel(); });
            if (!found) return nullptr;
            unit->_missionUpgrdeCastle = found;
            return found->_targetGexa;
        }
    }
    return nullptr;
}

// There is no distance bound here, so this can be true while the OtherCastle search finds nothing
// in range.
bool GexaHelper::HaveCastleForCapture(const Unit* unit) const {
    for (const Structure* s : _allCastleStr)
        if (s && s->_LastUnitOwnerStruct != unit) return true;
    return false;
}

Castle* GexaHelper::GiveMeLowCastle(const Unit* unit) const {
    if (!unit) return nullptr;
    return NearestStructure<Castle>(_allCastle, unit, [](Castle*) { return true; });
}

// Applies the same two conditions as the MyCastle search, but without its range limit or its write
// to the unit.
bool GexaHelper::HaveCastleForUpgrade(const Unit* unit) const {
    for (const Castle* c : _allCastle)
        if (c && c->_LastUnitOwnerStruct == unit && !c->MaxLevel()) return true;
    return false;
}

// Null means either that no castle lists the tile or that the castle listing it has no owner.
Unit* GexaHelper::WhoCastleOwnerThisGexa(const Gexa* gexa) const {
    const Castle* castle = WhoCastleThisSpawngexa(gexa);
    return castle ? castle->_LastUnitOwnerStruct : nullptr;
}

Castle* GexaHelper::WhoCastleThisSpawngexa(const Gexa* gexa) const {
    // If several castles list the tile, the first in list order wins.
    for (Castle* castle : _allCastle)
        if (castle && std::find(castle->_allGexaHp.begin(), castle->_allGexaHp.end(), gexa) != castle->_allGexaHp.end())
            return castle;
    return nullptr;
}
