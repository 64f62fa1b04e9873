#pragma once
// A camera: its object's Transform is the eye (looking along +z), with a perspective
// projection. The desktop renderer draws the scene through the main camera; game code reads
// it to face labels toward the viewer.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

namespace platform::render {

class Camera : public scene::Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    glm::vec4 backgroundColor{0.53f, 0.75f, 0.92f, 1.0f};
    int depth = 0;  // cameras draw in rising depth order

    // The first enabled camera tagged "MainCamera" of the active scene (else the first
    // enabled camera), or nullptr.
    static Camera* main();

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
};

// Keeps its object at a target's position plus a fixed world offset, after everything else
// of the frame has moved (LateUpdate), optionally looking at the target. With
// driveMainCamera the main camera takes the same pose: this object is then a virtual camera
// that a level carries while the one real camera lives in the start scene.
class CameraFollow : public scene::Component {
public:
    scene::Ref<scene::Transform> target;
    glm::vec3 offset{0.0f, 9.0f, -7.0f};
    bool lookAtTarget = true;
    bool driveMainCamera = false;

    void LateUpdate() override;
    // Puts the object (and the main camera when driven) where it belongs now.
    void Follow();
};

// Registers Camera and CameraFollow with the component registry.
void RegisterCamera();

}  // namespace platform::render
