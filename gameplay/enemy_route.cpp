// Route construction of an AI opponent: the greedy route with its shortcut pass and price,
// or, empty-handed in front of a priced route, the shortest walkable road to a pickup.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "gameplay/enemy.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"

namespace {

bool Contains(const std::vector<Gexa*>& list, const Gexa* gexa) {
    return std::find(list.begin(), list.end(), gexa) != list.end();
}

}  // namespace

void Enemy::CreatePath(Gexa* gStart, Gexa* gEnd) {
    _path.clear();
    _lowPath.clear();
    _indexPath = 0;
    routeGoal_ = nullptr;
    if (!gStart || !gEnd) return;
    if (gStart->_isCastle || gStart->_isShop) {
        gStart = gStart->FindLowNeighbor(transform());
        if (!gStart) return;  // nowhere to start from: no route
    }
    routeGoal_ = gEnd;

    _lowPath.push_back(gStart);
    gStart->FindLowTimePath(gEnd, _lowPath, static_cast<int>(_nowState));
    CheckOptimizationPath();

    if (CalculateResourceNeded(_lowPath) <= _NowResourse || _NowResourse >= 1) {
        _path = _lowPath;
    } else {
        GexaRoads& roads = SearchRoads();
        roads.clear();
        FindBuldingPathToResource(_lastGexaPlayerRay, _lowPath, roads);
        const GexaCustom* shortest = nullptr;
        std::size_t bound = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
        for (const GexaCustom& road : roads)
            if (road.metka && road._myGexaPath.size() < bound) {
                shortest = &road;
                bound = road._myGexaPath.size();
            }
        if (shortest) {
            if (!shortest->_myGexaPath.empty() && shortest->_myGexaPath.front() == _lastGexaPlayerRay) _indexPath = 1;
            _path = shortest->_myGexaPath;
        }
    }

    // No road found: the agent keeps its target.
    if (_indexPath < static_cast<int>(_path.size()))
        SetTarget(_path[static_cast<std::size_t>(_indexPath)]->transform());
}

void Enemy::CheckOptimizationPath() {
    const std::vector<Gexa*>& route = _lowPath;
    std::vector<Gexa*>& removed = scratchRemoved_;
    std::vector<Gexa*>& processed = scratchProcessed_;
    removed.clear();
    processed.clear();
    const int length = static_cast<int>(route.size());
    for (Gexa* t : route) {
        if (Contains(removed, t) || (t->_isCastle && t == route.back())) continue;
        const int it = ReturnIndexGexaInPath(t);
        for (Gexa* n : t->_gexaNeighbor) {
            if (!n || n->_isimpassable || n->_isCastle || Contains(processed, n)) continue;
            const int in = ReturnIndexGexaInPath(n);
            // The route touches a tile two or more steps ahead: drop the tile just before
            // it, so the route goes from t straight onto n.
            if (in < length && in - it >= 2) removed.push_back(route[static_cast<std::size_t>(in - 1)]);
        }
        processed.push_back(t);
    }
    // The tile ahead is dropped too, unless it is where the route leads: a route whose goal
    // is the tile the character faces would lose its goal and never arrive.
    const Gexa* forward = route.empty() || _ForwardGexaRay == route.back() ? nullptr : _ForwardGexaRay;
    std::erase_if(_lowPath, [&](const Gexa* g) { return Contains(removed, g) || (forward && g == forward); });
}

int Enemy::CalculateResourceNeded(const std::vector<Gexa*>& route) const {
    int cost = 0;
    for (const Gexa* g : route)
        if (g && !g->_isBlockCapture && g->_unitOwner != this) cost += g->_costCapture;
    return cost;
}

void Enemy::KeepSearchRoom() {
    // A search excludes each tile at most once and lists at most six neighbours per tile:
    // room for the whole level, so a deeper search than before allocates nothing.
    const GexaHelper* world = GexaHelper::_instance;
    const std::size_t tiles = world ? world->_allGexa.size() : 0;
    if (scratchExclusion_.capacity() < tiles) scratchExclusion_.reserve(tiles);
    GexaRoads& roads = SearchRoads();
    if (roads.candidates.capacity() < 6 * tiles) roads.candidates.reserve(6 * tiles);
    roads.KeepRoom();
}

GexaRoads& Enemy::SearchRoads() {
    static GexaRoads roads;
    return roads;
}

void Enemy::FindBuldingPathToResource(Gexa* start, const std::vector<Gexa*>&, GexaRoads& roads) {
    lastSearchCalls_ = 0;
    const GexaHelper* world = GexaHelper::_instance;
    Gexa* goal = world ? world->GetLowAResGexa(this) : nullptr;
    if (!start || !goal) return;  // no pickup tile: no road, and no budget spent on it
    scratchExclusion_.clear();
    roads.candidates.clear();
    KeepSearchRoom();
    start->FindBuldingPath(roads, scratchExclusion_, this, goal, lastSearchCalls_);
}

int Enemy::ReturnIndexGexaInPath(const Gexa* gexa) const {
    const auto it = std::find(_lowPath.begin(), _lowPath.end(), gexa);
    return static_cast<int>(it - _lowPath.begin());
}
