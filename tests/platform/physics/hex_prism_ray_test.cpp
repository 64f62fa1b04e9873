// The exact ray test of hex prisms against Bullet's general convex cast of the same shape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/hex_prism_shape.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"

namespace {

using platform::physics::detail::HexPrismShape;
using platform::physics::detail::PrismRay;
using platform::physics::detail::RayTestHexPrism;

// What Bullet's own ray test says of one object (its closest hit only).
struct BulletRay : btCollisionWorld::ClosestRayResultCallback {
    BulletRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
};
// Runs the general cast on one object with no world around it, and hands the fraction and the
// world-space normal out through the references. On a miss both are left as they were, so the
// caller must look at the result before reading them.
bool BulletHit(btCollisionObject& object, const btVector3& from, const btVector3& to, float& fraction,
               btVector3& normal) {
    btTransform a, b;
    a.setIdentity();
    a.setOrigin(from);
    b.setIdentity();
    b.setOrigin(to);
    BulletRay cb(from, to);
    btCollisionWorld::rayTestSingle(a, b, &object, object.getCollisionShape(), object.getWorldTransform(), cb);
    // A hit at fraction 0, at the very start of the ray, is reported as a miss, so an exact test
    // that calls it a hit fails the comparison. Written as a negated comparison, the check turns
    // NaN away too.
    if (!cb.hasHit() || !(cb.m_closestHitFraction > 0.0f)) return false;
    fraction = cb.m_closestHitFraction;
    normal = cb.m_hitNormalWorld;
    return true;
}

// The ends are in units of the prism, radii along x and z and heights along y, and are stretched
// to each prism before use; y = 1 is thus the top face of every prism in the test.
struct Ray {
    const char* what;
    btVector3 from, to;
};

// Rays at a prism of radius 1 and height 1 standing at the origin (corners on the x axis).
const Ray kRays[] = {
    {"straight down onto the top", {0.1f, 2, 0.2f}, {0.1f, -2, 0.2f}},
    {"down near a flat side", {0.1f, 2, 0.8f}, {0.1f, -2, 0.8f}},
    {"down near a corner", {0.93f, 2, 0}, {0.93f, -2, 0}},
    {"down over a rounded edge", {0.999f, 2, 0}, {0.999f, -2, 0}},
    {"down beside it", {1.2f, 2, 0}, {1.2f, -2, 0}},
    {"down past a flat side", {0, 2, 0.9f}, {0, -2, 0.9f}},
    {"short of the top", {0.2f, 2, 0.1f}, {0.2f, 1.5f, 0.1f}},
    {"up into the bottom", {-0.3f, -1, 0.2f}, {-0.3f, 3, 0.2f}},
    {"sideways into the +z side", {0.1f, 0.5f, 3}, {0.1f, 0.5f, -3}},
    {"sideways into a slanted side", {2, 0.4f, 1.2f}, {-1, 0.4f, -0.5f}},
    {"sideways along the x axis into a corner", {3, 0.5f, 0}, {-3, 0.5f, 0}},
    {"slanting onto the top", {-2, 3, 1}, {0.5f, -0.5f, -0.2f}},
    {"slanting onto a side", {1.5f, 1.5f, 2}, {0, 0.2f, -0.5f}},
    {"steeply onto the top", {0.3f, 2, -0.2f}, {0.25f, 0, -0.1f}},
    {"over the top", {-3, 1.2f, 0}, {3, 1.2f, 0.1f}},
    {"under the bottom", {-3, -0.2f, 0.2f}, {3, -0.1f, 0.1f}},
    {"from inside", {0, 0.5f, 0}, {0, -3, 0}},
    {"from inside near the top", {0.2f, 0.999f, 0.1f}, {0.2f, 3, 0.1f}},
    {"from the top face", {0.2f, 1, 0.1f}, {0.2f, -1, 0.1f}},
    {"away from it", {0, 2, 0}, {0, 5, 0}},
    {"parallel to the top, above it", {-3, 1.05f, 0.3f}, {3, 1.05f, 0.3f}},
};

TEST(HexPrismRay, TheExactTestAgreesWithBulletsGeneralOne) {
    struct Prism {
        float rx, rz, height;
        btTransform pose;
    };
    // One pose turns about the upright axis and shifts, the other tilts the prism out of the
    // upright. A normal or a ray end left in the wrong space could pass with the identity pose but
    // would show with these.
    btTransform turned(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(0.2f, 0.1f, -0.3f));
    btTransform tilted(btQuaternion(btVector3(1, 0, 0.5f).normalized(), 0.3f), btVector3(0, 0, 0));
    const Prism prisms[] = {
        {1, 1, 1, btTransform::getIdentity()},          {1, 1, 1, turned}, {1, 1, 1, tilted},
        {1.3f, 0.8f, 0.5f, btTransform::getIdentity()},  // a scaled tile
        {0.5f, 0.5f, 0.3f, btTransform::getIdentity()},  // a small one
    };
    // Five prisms and 21 rays bring total to 105, and 105 * 3 / 4 is 78 in integers, so at least
    // 79 answers must be exact. Without that floor a test that always answered Unsure would pass.
    int exact = 0, total = 0;
    for (const Prism& p : prisms) {
        HexPrismShape shape(p.rx, p.rz, p.height);
        btCollisionObject object;
        object.setCollisionShape(&shape);
        object.setWorldTransform(p.pose);
        for (const Ray& r : kRays) {
            SCOPED_TRACE(std::string(r.what) + " at a prism " + std::to_string(p.rx) + "x" + std::to_string(p.rz) +
                         "x" + std::to_string(p.height));
            // The rays scale with the prism so that they meet the same parts of it.
            const btVector3 scale(p.rx, p.height, p.rz);
            // The product of two btVector3 goes component by component. For the 1.3 x 0.8 prism of
            // height 0.5, the start (0.1, 2, 0.2) becomes (0.13, 1, 0.16) before the pose is
            // applied.
            const btVector3 from = p.pose * (r.from * scale), to = p.pose * (r.to * scale);
            float bulletFraction = 0.0f, fraction = 0.0f;
            btVector3 bulletNormal(0, 0, 0), normal(0, 0, 0);
            const bool bullet = BulletHit(object, from, to, bulletFraction, bulletNormal);
            // The exact test works in the prism's own space, so both ends go back through the
            // inverse pose. The poses are rigid, so the fraction it gives holds for the world ray
            // as well.
            const PrismRay met = RayTestHexPrism(shape, p.pose.invXform(from), p.pose.invXform(to), fraction, normal);
            ++total;
            if (met == PrismRay::Unsure) continue;
            ++exact;
            // A disagreement ends the whole test, because the distances and normals below mean
            // something only when both tests hit.
            ASSERT_EQ(met == PrismRay::Hit, bullet);
            if (!bullet) continue;
            // Bullet stops within a hundredth of the surface, a little before it.
            const float length = (to - from).length();
            const btVector3 n = p.pose.getBasis() * normal;
            // A gap measured at right angles to the surface grows by 1 / cos along the ray. A ray
            // at 45 degrees is allowed 0.011 / 0.707, about 0.016, and the floor of 0.1 keeps a
            // grazing ray from being allowed more than 0.11.
            const float slant = std::max(std::abs(n.dot((to - from) / length)), 0.1f);
            EXPECT_NEAR(fraction * length, bulletFraction * length, 0.011f / slant);
            // The difference may go one way only: the exact hit may lie behind Bullet's early stop
            // but not before it, apart from rounding.
            EXPECT_GE(fraction, bulletFraction - 1e-5f);
            EXPECT_GT(n.dot(bulletNormal.normalized()), 0.99f);
        }
    }
    // Only rays that may meet a rounded edge are left to Bullet.
    EXPECT_GT(exact, total * 3 / 4);
}

// A field of tiles: the scene's ray casts against a Bullet world of the same prisms.
TEST(HexPrismRay, SceneRaysHitTheTileBulletHits) {
    using namespace platform::physics;
    platform::time::Time::Reset();
    platform::scene::Scene scene("Rays");
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<HexPrismShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // The distance from the centre of a hexagon of radius 1 to a flat side, about 0.866. Columns
    // 1.5 apart, rows two apothems apart and odd columns shifted by one apothem make the tiles
    // meet without gaps.
    const float apothem = std::sqrt(3.0f) * 0.5f;
    for (int col = 0; col < 6; ++col)
        for (int row = 0; row < 6; ++row) {
            // Column 1, row 2 gives (7 + 6) % 4 = 1, so a height of 1.25 and, from the base at y =
            // -1, a top at 0.25. Neighbours of different height leave side walls for the slanting
            // rays to meet.
            const float height = 1.0f + 0.25f * static_cast<float>((col * 7 + row * 3) % 4);  // tops at four heights
            const glm::vec3 at(1.5f * static_cast<float>(col), -1.0f,
                               (2.0f * static_cast<float>(row) + static_cast<float>(col % 2)) * apothem);
            auto* tile = scene.CreateGameObject("Tile" + std::to_string(col) + "_" + std::to_string(row));
            tile->transform()->position(at);
            auto* hex = tile->AddComponent<HexPrismCollider>();
            hex->height(height);
            shapes.push_back(std::make_unique<HexPrismShape>(1.0f, 1.0f, height));
            objects.push_back(std::make_unique<btCollisionObject>());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            // The scene's own object travels with its Bullet twin, so the two casts can be
            // compared by pointer.
            objects.back()->setUserPointer(tile);
            world.addCollisionObject(objects.back().get());
        }
    world.updateAabbs();
    // Bullet's cast stops within a hundredth of a surface, so rays that pass that close to an
    // edge may count as hits there; rays whose neighbours a bit more than that to each side
    // meet the same tile must meet it here too.
    const auto bulletRay = [&](const glm::vec3& origin, const glm::vec3& d, float length, float& distance,
                               btVector3& normal) -> const void* {
        const btVector3 from(origin.x, origin.y, origin.z), to = from + btVector3(d.x, d.y, d.z) * length;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        if (!cb.hasHit() || !(cb.m_closestHitFraction > 0.0f)) return nullptr;
        distance = cb.m_closestHitFraction * length;
        normal = cb.m_hitNormalWorld;
        return cb.m_collisionObject->getUserPointer();
    };
    int clear = 0, hits = 0;
    const int rays = 400;
    for (int i = 0; i < rays; ++i) {
        // Down from characters' heights, and slanting, over the whole field.
        const float x = -1.0f + 0.0371f * static_cast<float>(i * 7 % 400);
        const float z = -1.0f + 0.0293f * static_cast<float>(i * 13 % 400);
        // Starts lie between 0.5 and 0.01 while the tallest tops are at 0.75, so a ray can also
        // begin inside a tile.
        const glm::vec3 origin(x, 0.5f - 0.01f * static_cast<float>(i % 50), z);
        const glm::vec3 direction = i % 3 == 0 ? glm::vec3(0, -1, 0) : glm::vec3(0.3f * float(i % 5 - 2), -1, 0.2f);
        const glm::vec3 d = glm::normalize(direction);
        const float length = 1.0f + static_cast<float>(i % 4);
        SCOPED_TRACE("ray " + std::to_string(i));
        float distance = 0.0f;
        btVector3 normal(0, 0, 0);
        const void* bullet = bulletRay(origin, d, length, distance, normal);
        bool same = true;
        for (const glm::vec3& shift : {glm::vec3(0.012f, 0, 0), glm::vec3(-0.012f, 0, 0), glm::vec3(0, 0, 0.012f),
                                       glm::vec3(0, 0, -0.012f), glm::vec3(0, 0.012f, 0), glm::vec3(0, -0.012f, 0)}) {
            float ignored = 0.0f;
            btVector3 unused(0, 0, 0);
            // A miss is a null pointer and is compared like a tile: a ray counts as clear only if
            // it and all six shifted copies agree. The shift of 0.012 is just over the 0.011
            // allowed for Bullet's early stop.
            same = same && bulletRay(origin + shift, d, length, ignored, unused) == bullet;
        }
        RaycastHit hit;
        // The raw direction goes in here while Bullet got the unit one, so equal distances also
        // show that the length is counted in world units and not in multiples of the direction.
        const bool found = Physics::Raycast(scene, origin, direction, hit, length);
        if (!same) continue;
        ++clear;
        ASSERT_EQ(found, bullet != nullptr);
        if (!found) continue;
        ++hits;
        EXPECT_EQ(hit.collider->gameObject(), bullet);
        const glm::vec3 n(normal.x(), normal.y(), normal.z());
        EXPECT_NEAR(hit.distance, distance, 0.011f / std::max(std::abs(glm::dot(d, n)), 0.1f));
        EXPECT_GT(glm::dot(hit.normal, n), 0.99f);
    }
    EXPECT_GT(clear, rays * 3 / 4);
    EXPECT_GT(hits, rays / 5);
}

}  // namespace
