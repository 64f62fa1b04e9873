#pragma once
// An AI opponent: starts missions, turns a mission's goal tile into a route of tiles and
// walks it one tile at a time with its path-finding agent.

#include <vector>

#include "gameplay/unit.h"

class Enemy : public Unit {
public:
    Enemy();

    int _indexPath = 0;
    Ref<platform::scene::Transform> _one;  // marker at the target, 1.6 up
    Ref<platform::scene::Transform> _two;  // marker at the opponent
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
    void FindBuldingPathToResource(Gexa* start, const std::vector<Gexa*>& unused, GexaRoads& roads);
    // Position of the first occurrence in _lowPath, the route being built; its length when
    // the tile is not on it.
    int ReturnIndexGexaInPath(const Gexa* gexa) const;
    // The agent's current target, or nullptr.
    platform::scene::Transform* Target() const;
    void SetTarget(platform::scene::Transform* target);

    // The goal tile of the route made for the current mission; nullptr when the mission got
    // no route (no goal, no tile below, or no road found).
    Gexa* RouteGoal() const { return routeGoal_; }
    bool HasRoute() const { return routeGoal_ && !_path.empty(); }
    // The counter of the last branching search (10000 after a success).
    int LastSearchCalls() const { return lastSearchCalls_; }

    // Reusable scratch storage of the searches (no allocation once warmed up). The roads are
    // read as soon as a search ends, so every opponent shares one set.
    static GexaRoads& SearchRoads();
    std::vector<Gexa*> scratchExclusion_;
    // Room in the scratch lists for a search over the whole level (the world calls it once
    // built; a search calls it too, for opponents placed later).
    void KeepSearchRoom();
    std::vector<Gexa*> scratchRemoved_;
    std::vector<Gexa*> scratchProcessed_;
    std::vector<Gexa*> scratchNeighbors_;

private:
    // The per-frame checks that keep a mission with nothing left to do from stalling.
    bool RouteMissionStalled() const;
    void RestartFromResources();
    void FaceLabelToCamera();

    Gexa* routeGoal_ = nullptr;
    int lastSearchCalls_ = 0;
};

void RegisterEnemy();
