#pragma once
// The AI's missions and the weighted entries of its mission list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/gameplay_common.h"

enum class StateEnemy : std::int32_t {
    None = 0,
    FindResources = 1,
    MoveToStartBildingPoint = 2,
    BildingBridge = 3,
    MoveToResource = 4,
    MoveToFinish = 5,
    MoveToRandomGex = 6,
    ShopUpgrade = 7,
    ShopCapture = 8,
    SellResourceInCastle = 9,
    FindPathToNextIsland = 10,
};

const char* ToString(StateEnemy state);

struct ChoisePart {
    StateEnemy _state = StateEnemy::None;
    float _chance = 0.0f;
    bool _isComplete = false;
    bool _inProgress = false;
    bool _baseMission = false;
};

// The weighted choice over a mission list for a random r in [0, 1]: None when no entry may
// be chosen (Unit::SelectNewPriorityMission draws r).
StateEnemy PickWeightedMission(const std::vector<ChoisePart>& list, float r);

// Route search records.
struct GexaDistanse {
    Gexa* _gexa = nullptr;
    float _dist = 0.0f;
};

struct GexaCustom {
    std::vector<Gexa*> _myGexaPath;
    bool metka = false;
};

// Calls of one branching search past this many return at once.
inline constexpr int kRouteSearchCalls = 1000;

// The roads of one branching search, with the search's working lists. Clearing keeps the
// storage of every road and list, so a search run again allocates nothing once warmed up.
class GexaRoads {
public:
    // Slots for every road a search within the budget can lay: the first call lays one per
    // neighbour, each later call at most five besides the one it extends. Made before play,
    // so that a search larger than any before still takes no slot from the heap.
    static constexpr std::size_t kRoadsMax = 6 + 5 * (kRouteSearchCalls + 1);
    void KeepRoom() {
        if (roads_.size() >= kRoadsMax) return;
        roads_.reserve(kRoadsMax);
        nextSameEnd.reserve(kRoadsMax);
        while (roads_.size() < kRoadsMax) roads_.emplace_back()._myGexaPath.reserve(kRoadRoom);
    }

    GexaRoads() {
        candidates.reserve(256);
        copiedRoad.reserve(kRoadRoom);
        nextSameEnd.reserve(kRoadsMade);
        // Made before play: a search on a larger island than before would otherwise add them.
        roads_.reserve(kRoadsMade);
        for (std::size_t i = 0; i < kRoadsMade; ++i) roads_.emplace_back()._myGexaPath.reserve(kRoadRoom);
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    GexaCustom& operator[](std::size_t i) { return roads_[i]; }
    const GexaCustom& operator[](std::size_t i) const { return roads_[i]; }
    GexaCustom* begin() { return roads_.data(); }
    GexaCustom* end() { return roads_.data() + count_; }
    const GexaCustom* begin() const { return roads_.data(); }
    const GexaCustom* end() const { return roads_.data() + count_; }
    // A new empty, unmarked road at the end.
    GexaCustom& Add() {
        if (count_ == roads_.size()) {
            // New slots come with room for a long road, so later searches that lay more or
            // longer roads than before seldom need more.
            roads_.emplace_back()._myGexaPath.reserve(kRoadRoom);
        }
        GexaCustom& road = roads_[count_++];
        road._myGexaPath.clear();
        road.metka = false;
        return road;
    }
    void clear() { count_ = 0; }

    // Working lists of the search: the candidates of every pending call, one run after
    // another; the copied road of the current call; for every road the next road (by
    // position) that ends on the same tile, or -1.
    std::vector<GexaDistanse> candidates;
    std::vector<Gexa*> copiedRoad;
    std::vector<int> nextSameEnd;
    bool anyMarked = false;
    glm::vec3 goalPosition{0.0f};

private:
    static constexpr std::size_t kRoadRoom = 48;
    static constexpr std::size_t kRoadsMade = 256;
    std::vector<GexaCustom> roads_;
    std::size_t count_ = 0;
};

void RegisterStateEnemyTypes();
