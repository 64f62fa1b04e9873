// Route search over the tile graph: the greedy walk toward a goal tile and the branching
// search over raised tiles.
#include <algorithm>

#include <glm/gtx/norm.hpp>

#include "gameplay/gexa.h"

namespace {

bool Contains(const std::vector<Gexa*>& list, const Gexa* gexa) {
    return std::find(list.begin(), list.end(), gexa) != list.end();
}

// Stable insertion sort by distance (the lists are a handful of neighbours; std::stable_sort
// may ask for a buffer).
void SortByDistance(GexaDistanse* first, GexaDistanse* last) {
    for (GexaDistanse* i = first + (first != last ? 1 : 0); i < last; ++i) {
        const GexaDistanse item = *i;
        GexaDistanse* j = i;
        for (; j > first && item._dist < (j - 1)->_dist; --j) *j = *(j - 1);
        *j = item;
    }
}

}  // namespace

void Gexa::FindLowTimePath(Gexa* gEnd, std::vector<Gexa*>& pathList, int nowState) {
    const bool findingResources = nowState == static_cast<int>(StateEnemy::FindResources);
    // One step per tile instead of one nested call: the walk never revisits a tile.
    if (!gEnd) return;
    const glm::vec3 goal = gEnd->Position();
    for (Gexa* s = this; s;) {
        if (Contains(s->_gexaNeighbor, gEnd)) {
            pathList.push_back(gEnd);
            return;
        }
        // The first of the neighbours sorted by distance that may be taken: the nearest one,
        // the earlier in neighbour order on equal distances.
        GexaDistanse best;
        for (Gexa* n : s->_gexaNeighbor) {
            if (!n || n->_isCastle || n->_isShop) continue;
            if (n->_isimpassable || (findingResources && n->_isShop) || Contains(pathList, n)) continue;
            const float d = glm::length2(n->Position() - goal);
            if (!best._gexa || d < best._dist) best = GexaDistanse{n, d};
        }
        if (best._gexa) pathList.push_back(best._gexa);
        s = best._gexa;
    }
}

void Gexa::FindBuldingPath(GexaRoads& allRoad, std::vector<Gexa*>& exclusion, Unit*, Gexa* endGexa, int& counter) {
    if (!endGexa) return;  // no goal, no road
    // The scratch of the tiles and roads starts from what the caller hands in.
    for (Gexa* g : exclusion)
        if (g) ++g->routeExcluded_;
    allRoad.goalPosition = endGexa->Position();
    allRoad.nextSameEnd.assign(allRoad.size(), -1);
    allRoad.anyMarked = false;
    for (std::size_t r = allRoad.size(); r-- > 0;) {
        const GexaCustom& road = allRoad[r];
        allRoad.anyMarked = allRoad.anyMarked || road.metka;
        if (road.metka || road._myGexaPath.empty()) continue;
        Gexa* end = road._myGexaPath.back();
        if (end->routeFirstRoad_ < 0) end->routeLastRoad_ = static_cast<int>(r);
        allRoad.nextSameEnd[r] = end->routeFirstRoad_;
        end->routeFirstRoad_ = static_cast<int>(r);
    }
    BuldingPathStep(allRoad, exclusion, endGexa, counter);
    for (Gexa* g : exclusion)
        if (g) g->routeExcluded_ = 0;
    for (const GexaCustom& road : allRoad) {
        if (road._myGexaPath.empty()) continue;
        road._myGexaPath.back()->routeFirstRoad_ = -1;
        road._myGexaPath.back()->routeLastRoad_ = -1;
    }
}

void Gexa::BuldingPathStep(GexaRoads& allRoad, std::vector<Gexa*>& exclusion, Gexa* endGexa, int& counter) {
    if (counter > kRouteSearchCalls) return;
    ++counter;

    // The roads ending on one tile form a list sorted by road position: the tile holds the
    // first, nextSameEnd the rest. Marked and empty roads are on no list.
    std::vector<int>& next = allRoad.nextSameEnd;
    const auto link = [&](int r) {
        const GexaCustom& road = allRoad[static_cast<std::size_t>(r)];
        if (road.metka || road._myGexaPath.empty()) return;
        Gexa* end = road._myGexaPath.back();
        int* slot = &end->routeFirstRoad_;
        if (*slot >= 0 && end->routeLastRoad_ < r) {
            slot = &next[static_cast<std::size_t>(end->routeLastRoad_)];  // after the last one
        } else {
            while (*slot >= 0 && *slot < r) slot = &next[static_cast<std::size_t>(*slot)];
        }
        next[static_cast<std::size_t>(r)] = *slot;
        if (*slot < 0) end->routeLastRoad_ = r;
        *slot = r;
    };
    const auto unlink = [&](int r) {
        const GexaCustom& road = allRoad[static_cast<std::size_t>(r)];
        if (road._myGexaPath.empty()) return;
        Gexa* end = road._myGexaPath.back();
        int previous = -1;
        for (int* slot = &end->routeFirstRoad_; *slot >= 0; slot = &next[static_cast<std::size_t>(*slot)]) {
            if (*slot == r) {
                *slot = next[static_cast<std::size_t>(r)];
                if (end->routeLastRoad_ == r) end->routeLastRoad_ = previous;
                return;
            }
            previous = *slot;
        }
    };
    const auto addRoad = [&](const std::vector<Gexa*>& tiles, Gexa* last, bool compareWithGoal) {
        GexaCustom& road = allRoad.Add();
        next.push_back(-1);
        road._myGexaPath = tiles;
        road._myGexaPath.push_back(last);
        if (compareWithGoal && last == endGexa) {
            road.metka = true;
            allRoad.anyMarked = true;
        }
        link(static_cast<int>(allRoad.size() - 1));
    };
    const auto exclude = [&](Gexa* g) {
        exclusion.push_back(g);
        ++g->routeExcluded_;
    };
    const auto restore = [&](std::size_t size) {
        for (; exclusion.size() > size; exclusion.pop_back())
            if (Gexa* g = exclusion.back()) --g->routeExcluded_;
    };

    exclude(this);
    // This call's candidates live at [first, last) of the shared list; the calls below
    // append theirs after them and drop them again.
    std::vector<GexaDistanse>& candidates = allRoad.candidates;
    const std::size_t first = candidates.size();
    for (Gexa* n : _gexaNeighbor)
        if (n && n->_isBuldingTrig && !n->_isimpassable && n->routeExcluded_ == 0) candidates.push_back({n, 0.0f});
    const std::size_t last = candidates.size();
    const auto isCandidate = [&](const Gexa* g) {
        for (std::size_t k = first; k < last; ++k)
            if (candidates[k]._gexa == g) return true;
        return false;
    };

    const bool firstCall = allRoad.empty();
    if (firstCall) {
        // The first roads are never compared with the goal.
        allRoad.copiedRoad.assign(1, this);
        for (std::size_t i = first; i < last; ++i) addRoad(allRoad.copiedRoad, candidates[i]._gexa, false);
    }

    for (std::size_t i = first; i < last; ++i)
        candidates[i]._dist = glm::length2(candidates[i]._gexa->Position() - allRoad.goalPosition);
    SortByDistance(candidates.data() + first, candidates.data() + last);

    if (!firstCall && last > first) {
        // The first road that ends here, else the last road with nothing to copy.
        std::vector<Gexa*>& copied = allRoad.copiedRoad;
        int j = routeFirstRoad_;
        copied.clear();
        if (j >= 0) {
            if (last - first > 1) copied = allRoad[static_cast<std::size_t>(j)]._myGexaPath;  // only new roads need it
        } else {
            j = static_cast<int>(allRoad.size()) - 1;
        }
        for (std::size_t i = first; i < last; ++i) {
            Gexa* c = candidates[i]._gexa;
            if (i == first) {
                unlink(j);
                GexaCustom& road = allRoad[static_cast<std::size_t>(j)];
                road._myGexaPath.push_back(c);
                if (c == endGexa) {
                    road.metka = true;
                    allRoad.anyMarked = true;
                }
                link(j);
            } else {
                addRoad(allRoad.copiedRoad, c, true);
            }
        }
    }

    const std::size_t exclusionSize = exclusion.size();
    for (std::size_t i = first; i < last; ++i) {
        Gexa* c = candidates[i]._gexa;
        // The next call's exclusion list: this one plus the neighbours of c that are
        // candidates here too. (The list of the other neighbours of the start is added only
        // while no road exists, which is never the case once the first roads are laid: a
        // goal next to the start stays reachable through a longer road.)
        for (Gexa* n : c->_gexaNeighbor)
            if (n && n->routeExcluded_ == 0 && isCandidate(n)) exclude(n);
        if (allRoad.anyMarked) {
            counter = 10000;  // every pending call stops at its next check
            restore(exclusionSize);
            candidates.resize(first);
            return;
        }
        c->BuldingPathStep(allRoad, exclusion, endGexa, counter);
        restore(exclusionSize);
    }
    candidates.resize(first);
}

Gexa* Gexa::FindLowNeighbor(const platform::scene::Transform* target) const {
    if (!target) return nullptr;
    const glm::vec3 goal = target->position();
    Gexa* best = nullptr;
    float bestDistance = 0.0f;
    for (Gexa* n : _gexaNeighbor) {
        if (!n || n->_isCastle || n->_isShop) continue;
        const float d = glm::length2(n->Position() - goal);
        if (!best || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

bool Gexa::GexaHaveNeighborOnlyPath(const std::vector<Gexa*>&) const {
    int raised = 0;
    for (const Gexa* n : _gexaNeighbor) {
        if (!n || n->_isCastle || !n->_isBuldingCompleeteStatus) continue;
        const platform::scene::GameObject* display = n->_partGexaResource.get();
        if (!display || !display->activeSelf()) ++raised;
    }
    return raised < 4;
}

bool Gexa::IsShopInNeighbors() const {
    for (const Gexa* n : _gexaNeighbor)
        if (n && n->_isShop) return true;
    return false;
}
