#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace platform::render {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 16;  // around cylinders, spheres and capsules
constexpr int kSphereRings = 8;
constexpr int kCapRings = 4;        // per capsule cap
constexpr float kCapSteps = 64.0f;  // capsule proportions are rounded to 1/64

// The scene is left-handed (x right, y up, z forward), so the plain cross product of two
// edges of a triangle that a viewer in front sees counter-clockwise points away from the
// viewer: against the outward normal.
void Triangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, float part,
              const glm::vec3& outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-7f) return;  // a degenerate sliver at a pole
    n /= len;
    if (glm::dot(n, outward) > 0.0f) {
        std::swap(b, c);
    } else {
        n = -n;
    }
    out.push_back({a, n, part});
    out.push_back({b, n, part});
    out.push_back({c, n, part});
}

// Convex shapes around the origin: a face's outward side is the side away from the centre.
void ConvexTriangle(std::vector<MeshVertex>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                    float part) {
    Triangle(out, a, b, c, part, (a + b + c) / 3.0f);
}

void Quad(std::vector<MeshVertex>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
          float part) {
    ConvexTriangle(out, a, b, c, part);
    ConvexTriangle(out, a, c, d, part);
}

// A prism with `sides` corners of circumradius `r`, height 1, the first corner at angle
// `start` (radians from +x toward +z).
void Prism(std::vector<MeshVertex>& out, int sides, float r, float start) {
    const glm::vec3 top{0.0f, 0.5f, 0.0f}, bottom{0.0f, -0.5f, 0.0f};
    for (int i = 0; i < sides; ++i) {
        const float a0 = start + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = start + 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const glm::vec3 p0{r * std::cos(a0), 0.0f, r * std::sin(a0)};
        const glm::vec3 p1{r * std::cos(a1), 0.0f, r * std::sin(a1)};
        Quad(out, p0 + bottom, p1 + bottom, p1 + top, p0 + top, 0.0f);
        ConvexTriangle(out, top, p0 + top, p1 + top, 1.0f);
        ConvexTriangle(out, bottom, p1 + bottom, p0 + bottom, 0.0f);
    }
}

void Box(std::vector<MeshVertex>& out) {
    const float h = 0.5f;
    auto v = [h](int x, int y, int z) { return glm::vec3(x ? h : -h, y ? h : -h, z ? h : -h); };
    Quad(out, v(0, 1, 0), v(1, 1, 0), v(1, 1, 1), v(0, 1, 1), 1.0f);  // top
    Quad(out, v(0, 0, 0), v(0, 0, 1), v(1, 0, 1), v(1, 0, 0), 0.0f);  // bottom
    Quad(out, v(0, 0, 0), v(1, 0, 0), v(1, 1, 0), v(0, 1, 0), 0.0f);  // -z
    Quad(out, v(0, 0, 1), v(0, 1, 1), v(1, 1, 1), v(1, 0, 1), 0.0f);  // +z
    Quad(out, v(0, 0, 0), v(0, 1, 0), v(0, 1, 1), v(0, 0, 1), 0.0f);  // -x
    Quad(out, v(1, 0, 0), v(1, 0, 1), v(1, 1, 1), v(1, 1, 0), 0.0f);  // +x
}

// Rings of a round body: ring k has radius radius(k) at height height(k), from the bottom
// pole (k = 0) to the top pole (k = rings).
template <class Radius, class Height>
void Lathe(std::vector<MeshVertex>& out, int rings, Radius radius, Height height) {
    auto point = [&](int k, int s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(kRoundSegments);
        const float r = radius(k);
        return glm::vec3(r * std::cos(a), height(k), r * std::sin(a));
    };
    for (int k = 0; k < rings; ++k)
        for (int s = 0; s < kRoundSegments; ++s) {
            const glm::vec3 a = point(k, s), b = point(k, s + 1), c = point(k + 1, s + 1), d = point(k + 1, s);
            ConvexTriangle(out, a, b, c, 0.0f);
            ConvexTriangle(out, a, c, d, 0.0f);
        }
}

void Sphere(std::vector<MeshVertex>& out) {
    auto angle = [](int k) { return -0.5f * kPi + kPi * static_cast<float>(k) / kSphereRings; };
    Lathe(
        out, kSphereRings, [&](int k) { return 0.5f * std::cos(angle(k)); },
        [&](int k) { return 0.5f * std::sin(angle(k)); });
}

// Diameter 1, height 1; each cap is `cap` of the height (an ellipsoid quarter that the
// MeshFilter's size makes round).
void Capsule(std::vector<MeshVertex>& out, float cap) {
    cap = std::clamp(cap, 0.0f, 0.5f);
    const int rings = 2 * kCapRings + 1;  // the straight part is the middle ring band
    auto angle = [](int k) { return 0.5f * kPi * static_cast<float>(k) / kCapRings; };
    Lathe(
        out, rings,
        [&](int k) {
            if (k <= kCapRings) return 0.5f * std::sin(angle(k));
            return 0.5f * std::sin(angle(rings - k));
        },
        [&](int k) {
            if (k <= kCapRings) return -0.5f + cap - cap * std::cos(angle(k));
            return 0.5f - cap + cap * std::cos(angle(rings - k));
        });
}

void QuadShape(std::vector<MeshVertex>& out) {
    const glm::vec3 a{-0.5f, -0.5f, 0.0f}, b{0.5f, -0.5f, 0.0f}, c{0.5f, 0.5f, 0.0f}, d{-0.5f, 0.5f, 0.0f};
    const glm::vec3 facing{0.0f, 0.0f, -1.0f};
    Triangle(out, a, b, c, 0.0f, facing);
    Triangle(out, a, c, d, 0.0f, facing);
}

}  // namespace

bool ParsePrimitiveShape(std::string_view name, PrimitiveShape& shape) {
    struct Entry {
        std::string_view name;
        PrimitiveShape shape;
    };
    static constexpr Entry kShapes[] = {
        {"box", PrimitiveShape::Box},           {"hex_prism", PrimitiveShape::HexPrism},
        {"cylinder", PrimitiveShape::Cylinder}, {"sphere", PrimitiveShape::Sphere},
        {"capsule", PrimitiveShape::Capsule},   {"quad", PrimitiveShape::Quad},
    };
    for (const Entry& e : kShapes)
        if (e.name == name) {
            shape = e.shape;
            return true;
        }
    return false;
}

float CapsuleCapFraction(const glm::vec3& size) {
    const float diameter = std::min(std::abs(size.x), std::abs(size.z));
    const float height = std::abs(size.y);
    if (!(height > 0.0f) || !std::isfinite(diameter / height)) return 0.5f;
    const float cap = std::min(0.5f, 0.5f * diameter / height);
    return std::max(1.0f, std::round(cap * kCapSteps)) / kCapSteps;
}

void BuildPrimitive(PrimitiveShape shape, std::vector<MeshVertex>& out, float capFraction) {
    switch (shape) {
        case PrimitiveShape::Box: Box(out); break;
        case PrimitiveShape::HexPrism: Prism(out, 6, 1.0f, 0.0f); break;
        case PrimitiveShape::Cylinder: Prism(out, kRoundSegments, 0.5f, 0.0f); break;
        case PrimitiveShape::Sphere: Sphere(out); break;
        case PrimitiveShape::Capsule: Capsule(out, capFraction); break;
        case PrimitiveShape::Quad: QuadShape(out); break;
    }
}

}  // namespace platform::render
