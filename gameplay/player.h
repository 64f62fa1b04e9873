#pragma once
// The character the person steers with the on-screen joystick.

#include "gameplay/unit.h"

class Player : public Unit {
public:
    Ref<platform::scene::Transform> _camera;
    Ref<platform::scene::Transform> _vCamera;
    float SpeedRotation = 25.0f;
    bool first = false;
    float newAngle = 0.0f;

    void LogickUpdate() override;
    void LogickFixedUpdate() override;
    void ChangeResourceUnit(int _addCount) override;
    void CheckCastlePointCapture(Gexa* _gexa) override;

    void CameraToWorldSpace();
    // The first press of a level: hint hidden, game state requested, opponents launched.
    void StartPlay();
};

void RegisterPlayer();
