#pragma once
// The AI's missions and the weighted entries of its mission list.

#include <cstdint>
#include <vector>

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

// Route search records.
struct GexaDistanse {
    Gexa* _gexa = nullptr;
    float _dist = 0.0f;
};

struct GexaCustom {
    std::vector<Gexa*> _myGexaPath;
    bool metka = false;
};

void RegisterStateEnemyTypes();
