#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/registry.h"

namespace platform::render {

Camera* Camera::main() {
    scene::Scene* s = scene::Scene::active();
    if (!s) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : s->FindObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->CompareTag(kMainCameraTag)) return c;
        if (!first) first = c;
    }
    return first;
}

glm::mat4 Camera::viewMatrix() const {
    // The eye looks along its +z; the view matrix maps it to the -z of a right-handed clip space.
    const scene::Transform* t = transform();
    const glm::vec3 eye = t->position();
    return glm::lookAtLH(eye, eye + t->forward(), t->up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearClipPlane,
                                 farClipPlane);
}

void RegisterCamera() {
    static bool done = false;
    if (done) return;
    done = true;
    scene::ComponentRegistry::Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
}

}  // namespace platform::render
