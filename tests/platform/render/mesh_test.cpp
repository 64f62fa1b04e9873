/*
 * Builds the primitive meshes and measures the vertices that come out: bounds, winding, normals,
 * part numbers and corner positions. There is no index buffer, so three consecutive vertices make
 * one triangle. A name goes through ParsePrimitiveShape to a shape, which BuildPrimitive turns
 * into vertices around the origin; for a capsule, CapsuleCapFraction first works out the cap
 * height that keeps the ends round after scaling.
 */
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace platform::render {
namespace {

struct Bounds {
    // The box starts inverted, so the first vertex replaces both corners; with no vertices it
    // stays inverted.
    glm::vec3 min{1e9f}, max{-1e9f};
};

Bounds BoundsOf(const std::vector<MeshVertex>& v) {
    Bounds b;
    for (const MeshVertex& m : v) {
        b.min = glm::min(b.min, m.position);
        b.max = glm::max(b.max, m.position);
    }
    return b;
}

struct ShapeCase {
    const char* name;
    glm::vec3 min, max;
};

// The hexagon's corners are 1 from the axis, so its flats lie at cos(30 degrees) = 0.8660254,
// which is its reach along z.
const ShapeCase kShapes[] = {
    {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"hex_prism", {-1.0f, -0.5f, -0.8660254f}, {1.0f, 0.5f, 0.8660254f}},
    {"cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"capsule", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
};

TEST(PrimitiveMesh, EveryShapeFillsItsUnitBoundsWithOutwardFacingTriangles) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        PrimitiveShape shape;
        ASSERT_TRUE(ParsePrimitiveShape(c.name, shape));
        std::vector<MeshVertex> v;
        BuildPrimitive(shape, v);
        ASSERT_FALSE(v.empty());
        // The triangle loop reads v[i + 1] and v[i + 2], so a count that is no multiple of three
        // would run past the end.
        ASSERT_EQ(v.size() % 3, 0u);
        const Bounds b = BoundsOf(v);
        // Round shapes are polygons: their flats may sit a little inside the circle.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], c.min[i], 0.02f) << "axis " << i;
            EXPECT_NEAR(b.max[i], c.max[i], 0.02f) << "axis " << i;
        }
        for (std::size_t i = 0; i < v.size(); i += 3) {
            const glm::vec3 n = v[i].normal;
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
            EXPECT_EQ(v[i].normal, v[i + 1].normal) << "flat: one normal a face";
            EXPECT_EQ(v[i].normal, v[i + 2].normal);
            // Counter-clockwise seen from the front in the left-handed scene: the plain cross
            // product of the edges points into the shape.
            const glm::vec3 cross = glm::cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position);
            // For (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); with the normal (0,0,-1)
            // the dot product is -1, as wanted.
            EXPECT_LT(glm::dot(cross, n), 0.0f) << "triangle " << i / 3;
            // With the shape centred on the origin, the triangle's centre is also the direction
            // outwards. The quad needs its own check: its triangles lie in the plane z = 0, so
            // this dot product would be 0.
            const glm::vec3 centre = (v[i].position + v[i + 1].position + v[i + 2].position) / 3.0f;
            if (shape == PrimitiveShape::Quad)
                EXPECT_EQ(n, glm::vec3(0, 0, -1)) << "the quad faces a camera looking along +z";
            else EXPECT_GT(glm::dot(centre, n), 0.0f) << "faces point away from the centre";
        }
    }
}

TEST(PrimitiveMesh, TopFacesArePartOneOnPrismsBoxesAndCylinders) {
    for (PrimitiveShape shape : {PrimitiveShape::Box, PrimitiveShape::HexPrism, PrimitiveShape::Cylinder}) {
        std::vector<MeshVertex> v;
        BuildPrimitive(shape, v);
        int top = 0;
        for (const MeshVertex& m : v) {
            const bool facesUp = m.normal.y > 0.99f;
            EXPECT_EQ(m.part, facesUp ? 1.0f : 0.0f);
            top += facesUp;
        }
        // Without this count the loop would also pass for a mesh that has no upward faces.
        EXPECT_GT(top, 0);
    }
    for (PrimitiveShape shape : {PrimitiveShape::Sphere, PrimitiveShape::Capsule, PrimitiveShape::Quad}) {
        std::vector<MeshVertex> v;
        BuildPrimitive(shape, v);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](const MeshVertex& m) { return m.part == 0.0f; }));
    }
}

TEST(PrimitiveMesh, TheHexPrismHasItsCornersOnTheXAxisLikeTheTileGrid) {
    std::vector<MeshVertex> v;
    BuildPrimitive(PrimitiveShape::HexPrism, v);
    auto has = [&](glm::vec3 p) {
        return std::any_of(v.begin(), v.end(),
                           [&](const MeshVertex& m) { return glm::length(m.position - p) < 1e-4f; });
    };
    EXPECT_TRUE(has({1.0f, 0.5f, 0.0f}));
    EXPECT_TRUE(has({-1.0f, -0.5f, 0.0f}));
    EXPECT_TRUE(has({0.5f, 0.5f, 0.8660254f}));
    // This would be a corner if the hexagon were turned by 30 degrees, with its corners on the z
    // axis.
    EXPECT_FALSE(has({0.0f, 0.5f, 1.0f}));
}

TEST(PrimitiveMesh, CapsuleCapsStayRoundUnderTheirSize) {
    // cap is the height of one cap as a fraction of the whole height: 0.45 / 1.5 = 0.3. It stops
    // at 0.5, where the two caps meet.
    struct Case {
        glm::vec3 size;
        float cap;
    } cases[] = {
        {{0.9f, 1.5f, 0.9f}, 0.3f},                                      // the characters' body: radius 0.45 of 1.5
        {{1.0f, 1.0f, 1.0f}, 0.5f},                                      // as tall as wide: a sphere
        {{1.0f, 0.2f, 1.0f}, 0.5f},                                      // squat: still a sphere, squashed
        {{0.5f, 4.0f, 1.0f}, 4.0f / 64.0f}, {{1.0f, 0.0f, 1.0f}, 0.5f},  // no height at all
    };
    // The tolerance leaves room for rounding to steps of 1/64, which is off by at most 1/128.
    for (const Case& c : cases) EXPECT_NEAR(CapsuleCapFraction(c.size), c.cap, 1.0f / 128.0f) << c.size.y;

    const glm::vec3 size{0.9f, 1.5f, 0.9f};
    std::vector<MeshVertex> v;
    BuildPrimitive(PrimitiveShape::Capsule, v, CapsuleCapFraction(size));
    // Scaled to its size, every vertex lies on the capsule's surface: at distance r from the
    // segment between the caps' centres.
    const float r = 0.45f;
    const float half = 0.75f - r;
    for (const MeshVertex& m : v) {
        const glm::vec3 p = m.position * size;
        // Beside the straight part the nearest point is at the vertex's own height; on a cap it is
        // the cap's centre. The top at y = 0.75 is measured from y = 0.3, which gives 0.45.
        const glm::vec3 nearest{0.0f, std::clamp(p.y, -half, half), 0.0f};
        EXPECT_NEAR(glm::length(p - nearest), r, 0.02f) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(PrimitiveMesh, UnknownNamesAreNoShape) {
    // Starts as a valid shape so that the last check can tell whether a failed parse wrote to it.
    PrimitiveShape shape = PrimitiveShape::Sphere;
    for (const char* name : {"", "Box", "cube", "hex prism", "mesh"})
        EXPECT_FALSE(ParsePrimitiveShape(name, shape)) << name;
    EXPECT_EQ(shape, PrimitiveShape::Sphere);
}

}  // namespace
}  // namespace platform::render
