#pragma once
// What one frame of the world shows, gathered from the scene without drawing: every enabled
// Renderer with a MeshFilter on an active object, with its world matrix, every enabled
// world text label with some text, and the enabled cameras. The desktop renderer draws the list; tests read it.
//
// A renderer is left out when its MeshFilter names no known shape, or when its world matrix
// collapses it to a line or a point (a hidden tile has scale 0); a flat shape is kept. Items come in the scene's
// depth-first order (roots in creation order, children in order).

#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/mesh.h"
#include "platform/render/render.h"

namespace platform::ui {
class WorldText;
}

namespace platform::render {

struct DrawItem {
    PrimitiveShape shape = PrimitiveShape::Box;
    float capFraction = 0.5f;  // capsules only
    // World matrix of the unit shape: the object's, then MeshFilter offset and size.
    glm::mat4 model{1.0f};
    // Material of part 0 and part 1 (the same one with a single material); nullptr: white.
    const Material* materials[2] = {nullptr, nullptr};
    bool transparent = false;  // some part's "_Color" alpha is below 1
};

struct WorldTextItem {
    const ui::WorldText* text = nullptr;
    glm::mat4 model{1.0f};  // the label object's world matrix
};

class Camera;

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<WorldTextItem> texts;
    std::vector<const Camera*> cameras;  // enabled cameras, in the scene's order
    // Empties the lists, keeping their storage.
    void clear() {
        items.clear();
        texts.clear();
        cameras.clear();
    }
};

// Walks the scene (active objects only) and fills `out` (cleared first).
void CollectDrawList(const scene::Scene& scene, DrawList& out);

// Nothing drawn with the matrix can be seen: it collapses every area (two or three axes
// scaled to 0) or is not finite.
bool IsDegenerate(const glm::mat4& model);

}  // namespace platform::render
