#pragma once
// An AI opponent: starts missions, turns a mission's goal tile into a route of tiles and
// walks it one tile at a time with its path-finding agent.

#include <vector>

#include "gameplay/unit.h"

class Enemy : public Unit {
public:
    int _indexPath = 0;
    Ref<platform::scene::Transform> _one;
    Ref<platform::scene::Transform> _two;
    std::vector<Gexa*> _lowPath;
    Gexa* _lastgexaTravel = nullptr;

    void LogickUpdate() override;
    void LogickFixedUpdate() override;
    void CheckCastlePointCapture(Gexa* _gexa) override;
    void ResetPath() override;
    void FindNextPoint(Gexa* _gexa) override;
    void CreatePath(Gexa* _St, Gexa* _end) override;
    void RecalculateResourseNedeed() override;
    void GetMeNewMisiion(StateEnemy _state) override;

    void MissionLogickFindRes();
    void FreeTravelShop(Shop* shop);
    void CheckOptimizationPath();
    int CalculateResourceNeded(const std::vector<Gexa*>& route) const;
    void FindBuldingPathToResource(Gexa* start, const std::vector<Gexa*>& unused, std::vector<GexaCustom>& roads);
    int ReturnIndexGexaInPath(const Gexa* gexa) const;  // in _path
    // The agent's current target, or nullptr.
    platform::scene::Transform* Target() const;
    void SetTarget(platform::scene::Transform* target);

    // Reusable scratch storage of the searches (no allocation once warmed up).
    std::vector<GexaDistanse> scratchDistances_;
    std::vector<GexaCustom> scratchRoads_;
    std::vector<Gexa*> scratchExclusion_;
    std::vector<Gexa*> scratchRemoved_;
    std::vector<Gexa*> scratchProcessed_;
};

void RegisterEnemy();
