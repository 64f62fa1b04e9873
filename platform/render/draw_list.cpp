#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/scene/component_scan.h"
#include "platform/ui/ui.h"

namespace platform::render {

namespace {

using Scan = scene::ComponentScan<Renderer, MeshFilter, Camera, ui::WorldText>;

bool Transparent(const Material* m) { return m && m->color().a < 0.999f; }

void AddRenderer(const Renderer* renderer, const MeshFilter* filter, const glm::mat4& world, DrawList& out) {
    if (!renderer || !renderer->enabled() || !filter) return;
    DrawItem item;
    if (!ParsePrimitiveShape(filter->mesh, item.shape)) return;
    item.model = glm::scale(glm::translate(world, filter->offset), filter->size);
    if (IsDegenerate(item.model)) return;
    if (item.shape == PrimitiveShape::Capsule) item.capFraction = CapsuleCapFraction(filter->size);
    const auto& materials = renderer->sharedMaterials();
    if (!materials.empty()) {
        item.materials[0] = materials[0].get();
        item.materials[1] = materials.size() > 1 ? materials[1].get() : materials[0].get();
    }
    item.transparent = Transparent(item.materials[0]) || Transparent(item.materials[1]);
    out.items.push_back(item);
}

void Walk(Scan& scan, const scene::GameObject& object, DrawList& out) {
    if (!object.activeSelf()) return;
    // Kept by the transform until it or an ancestor moves: the tiles cost nothing here.
    const glm::mat4 world = object.transform()->localToWorldMatrix();
    const auto [renderer, filter, camera, label] = scan.Scan(object);
    AddRenderer(renderer, filter, world, out);
    if (camera && camera->enabled()) out.cameras.push_back(camera);
    if (label && label->enabled() && !label->text.empty() && !IsDegenerate(world)) out.texts.push_back({label, world});
    for (const scene::Transform* child : object.transform()->children()) Walk(scan, *child->gameObject(), out);
}

}  // namespace

bool IsDegenerate(const glm::mat4& m) {
    // Visible only while two of the axes still span an area: a flat quad or box (one size 0)
    // is still seen, a tile scaled to 0 is not.
    const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
    const float area =
        std::max({glm::length(glm::cross(x, y)), glm::length(glm::cross(y, z)), glm::length(glm::cross(z, x))});
    return !std::isfinite(area) || area < 1e-10f || !std::isfinite(m[3][0] + m[3][1] + m[3][2]);
}

void CollectDrawList(const scene::Scene& scene, DrawList& out) {
    static Scan scan;  // the renderer's walks run on the main thread only
    out.clear();
    for (const scene::GameObject* root : scene.rootObjects()) Walk(scan, *root, out);
}

}  // namespace platform::render
