#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/registry.h"

namespace platform::render {

namespace {
// The last tagged main camera found: asked for every frame (labels, the virtual camera), so
// the scene is searched again only when that camera is gone, off or re-tagged.
scene::Ref<Camera>& CachedMain() {
    static scene::Ref<Camera> cached;
    return cached;
}
}  // namespace

Camera* Camera::main() {
    scene::Scene* s = scene::Scene::active();
    if (!s) return nullptr;
    if (Camera* c = CachedMain().get();
        c && c->scene() == s && c->isActiveAndEnabled() && c->CompareTag(kMainCameraTag))
        return c;
    Camera* first = nullptr;
    for (Camera* c : s->FindObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->CompareTag(kMainCameraTag)) {
            CachedMain().reset(c);
            return c;
        }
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
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

void CameraFollow::LateUpdate() { Follow(); }

void CameraFollow::Follow() {
    const scene::Transform* t = target.get();
    if (!t) return;
    const glm::vec3 focus = t->position();
    scene::Transform* self = transform();
    self->position(focus + offset);
    if (lookAtTarget && offset != glm::vec3(0.0f)) self->LookAt(focus);
    if (!driveMainCamera) return;
    Camera* camera = Camera::main();
    if (camera && camera->gameObject() != gameObject())
        camera->transform()->SetPositionAndRotation(self->position(), self->rotation());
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
    scene::ComponentRegistry::Register<CameraFollow>("CameraFollow")
        .Field("target", &CameraFollow::target)
        .Field("offset", &CameraFollow::offset)
        .Field("lookAtTarget", &CameraFollow::lookAtTarget)
        .Field("driveMainCamera", &CameraFollow::driveMainCamera);
}

}  // namespace platform::render
