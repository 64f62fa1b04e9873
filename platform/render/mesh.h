#pragma once
// The primitive shapes a MeshFilter names, as flat-shaded triangle lists (every triangle
// carries its face normal), built in code. Headless code can build and inspect them; the
// desktop renderer uploads them once per shape.
//
// Unit shapes, centred on the origin, before MeshFilter::size scales them:
//   "box"        1 x 1 x 1
//   "hex_prism"  circumradius 1 (corners on +-x, flat sides facing +-z, like the tile grid),
//                height 1 (y from -0.5 to 0.5)
//   "cylinder"   diameter 1 (x and z), height 1, its axis along y
//   "sphere"     diameter 1
//   "capsule"    diameter 1, full height 1 along y; its caps stay round under the size (the
//                radius is half the smaller of size x and z, the straight part takes the rest
//                of size y), so the mesh depends on the size's proportions
//   "quad"       1 x 1 in the local x-y plane, facing -z (toward a camera that looks along +z)
//
// Parts: the faces of a prism, box or cylinder that point along local +y are part 1 (the
// top), the rest part 0. A renderer with two or more materials colours part k with
// material slot k (the top takes slot 1); with one material every part takes slot 0.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace platform::render {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    float part;  // 0 or 1
};

enum class PrimitiveShape : std::uint8_t { Box, HexPrism, Cylinder, Sphere, Capsule, Quad };

// The shape of a MeshFilter's "mesh" name; false for an unknown name.
bool ParsePrimitiveShape(std::string_view name, PrimitiveShape& shape);

// The height of one round cap of a capsule of the given size over its full height (at most
// 0.5, a sphere), rounded to the steps the meshes are built at so that similar capsules
// share one mesh.
float CapsuleCapFraction(const glm::vec3& size);

// Triangle list of the unit shape, three vertices a triangle, each facing outward
// (counter-clockwise as a viewer in front of the face sees it). For a capsule, `capFraction`
// is CapsuleCapFraction of its size.
void BuildPrimitive(PrimitiveShape shape, std::vector<MeshVertex>& out, float capFraction = 0.5f);

}  // namespace platform::render
