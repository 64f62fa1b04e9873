// The hex-prism collider of the level tiles and the layer collision matrix.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"

namespace {

using namespace platform::physics;
using platform::scene::GameObject;
using platform::scene::Scene;
using platform::time::Time;

// Drives the physics layer through real scenes: objects get colliders, then overlap queries,
// raycasts or simulated frames show where those colliders are and what they touch. The first
// fixture lays out hex prisms and checks their shape, their loading and how they follow
// transforms. The second pairs a floor with a ball, collects contact callbacks as strings in one
// shared list, and compares that list after layer rules change. Simulated tests advance the clock
// before running the scene each frame. Several physics settings are static and outlive a scene, so
// the tests set or restore them.
constexpr float kOffsetX = 1.5f;
// With circumradius 1 the flat-to-flat width is 2 * 0.8660254 = 1.7320508, so tiles in one row
// share whole side faces. Rows lie 1.5 apart, because each corner reaches half a unit into the gap
// between two tiles of the next row.
constexpr float kOffsetZ = 1.7320508f;
constexpr float kShift = 0.8660254f;

// Odd rows slide back by half a tile along z so that they interlock with even ones. For example,
// row 1, column 2 gives x = 1.5 and z = 3.4641 - 0.8660 = 2.5981.
glm::vec3 TileAt(int row, int column) {
    return {kOffsetX * static_cast<float>(row), 0.0f,
            kOffsetZ * static_cast<float>(column) - (row % 2 ? kShift : 0.0f)};
}

class HexGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        // The grid's tiles are triggers, so the overlap queries would miss them if this static
        // switch were off.
        Physics::queriesHitTriggers(true);
    }
    // A rows x columns grid of trigger tiles with the given collider, row-major.
    template <class MakeCollider>
    void Grid(int rows, int columns, MakeCollider make) {
        // Filling row by row puts the tile at (r, c) at index r * columns + c of the list, which
        // the middle-tile test relies on.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                GameObject* o = scene.CreateGameObject(std::to_string(r) + "," + std::to_string(c));
                o->layer(8);
                o->transform()->position(TileAt(r, c));
                // The callback must return the collider it added, since that is the one turned
                // into a trigger here.
                make(*o)->isTrigger(true);
                tiles.push_back(o);
            }
    }
    std::vector<GameObject*> ProbeHits(const glm::vec3& probe) {
        std::vector<GameObject*> out;
        // The radius of 0.5 is below the apothem of 0.866, so a probe at a tile's centre cannot
        // reach across a side into the next tile. Each collider found adds an entry, so an object
        // with two colliders would appear twice.
        for (Collider* c : Physics::OverlapSphere(scene, probe, 0.5f)) out.push_back(c->gameObject());
        return out;
    }
    Scene scene{"HexGrid"};
    std::vector<GameObject*> tiles;
};

// The six neighbour centres of a tile, as the tile template places its probes.
std::vector<glm::vec3> Probes(const glm::vec3& at) {
    // All six offsets are equally long: the slanted ones measure sqrt(1.5² + 0.866²) = 1.732, the
    // same as the straight ones along z. They hold for odd and even rows alike, because
    // neighbouring rows are always half a tile off in both directions.
    return {at + glm::vec3(kOffsetX, 0, -kShift), at + glm::vec3(0, 0, kOffsetZ),
            at + glm::vec3(kOffsetX, 0, kShift),  at + glm::vec3(-kOffsetX, 0, kShift),
            at + glm::vec3(0, 0, -kOffsetZ),      at + glm::vec3(-kOffsetX, 0, -kShift)};
}

TEST_F(HexGridTest, EachProbeOfAMiddleTileFindsExactlyItsNeighbour) {
    Grid(5, 5, [](GameObject& o) { return o.AddComponent<HexPrismCollider>(); });
    // Row 2, column 2 of the 5 x 5 grid, index 12. It is far enough from the border for all six
    // neighbours to exist.
    const int middle = 2 * 5 + 2;
    const glm::vec3 at = tiles[middle]->transform()->position();
    for (const glm::vec3& probe : Probes(at)) {
        const auto hits = ProbeHits(probe);
        ASSERT_EQ(hits.size(), 1u) << "probe at " << probe.x << "," << probe.z;
        // One hit alone could still be the wrong tile, so the hit's own position must match the
        // probe.
        EXPECT_LT(glm::distance(hits[0]->transform()->position(), probe), 1e-4f);
        EXPECT_NE(hits[0], tiles[middle]);
    }
}

TEST_F(HexGridTest, PrismSpansTheGivenHeightWithExactFaces) {
    GameObject* o = scene.CreateGameObject("Tile");
    o->AddComponent<HexPrismCollider>();
    RaycastHit hit;
    // The default prism's top is at y = 1, so a ray starting at 1.6 travels 0.6 before it hits.
    ASSERT_TRUE(Physics::Raycast(scene, {0, 1.6f, 0}, {0, -1, 0}, hit, 1.0f));
    EXPECT_NEAR(hit.distance, 0.6f, 0.002f);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.002f);
    // The flat side faces +z at the apothem, the corner lies on +x at the radius.
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0.5f, 3}, {0, 0, -1}, hit, 5.0f));
    EXPECT_NEAR(hit.point.z, kShift, 0.002f);
    ASSERT_TRUE(Physics::Raycast(scene, {3, 0.5f, 0}, {-1, 0, 0}, hit, 5.0f));
    EXPECT_NEAR(hit.point.x, 1.0f, 0.03f);  // a corner: rounded by the margin
    // A ray of length 0.5 ends at y = 1.1, just short of the top, so the maximum distance must be
    // respected.
    EXPECT_FALSE(Physics::Raycast(scene, {0, 1.6f, 0}, {0, -1, 0}, hit, 0.5f));
    // A taller prism, scaled with its object.
    o->GetComponent<HexPrismCollider>()->height(2.0f);
    o->transform()->localScale({1, 0.5f, 1});
    ASSERT_TRUE(Physics::Raycast(scene, {0, 1.6f, 0}, {0, -1, 0}, hit, 1.0f));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.002f);
}

TEST_F(HexGridTest, PrismIsReadFromFiles) {
    // Registration comes before loading, because the document names the component only by its type
    // string.
    RegisterPhysicsComponents();
    platform::scene::LoadSceneDocument(scene,
                                       platform::assets::Json::parse(R"({"objects": [{"name": "Tile", "components": [
        {"type": "HexPrismCollider", "fields": {"radius": 2, "height": 0.5, "isTrigger": true}}]}]})"),
                                       "test");
    auto* prism = scene.Find("Tile")->GetComponent<HexPrismCollider>();
    ASSERT_NE(prism, nullptr);
    // Both 2 and 0.5 are exact in binary floating point, so the values read can be compared
    // without a tolerance.
    EXPECT_EQ(prism->radius(), 2.0f);
    EXPECT_EQ(prism->height(), 0.5f);
    EXPECT_TRUE(prism->isTrigger());
}

TEST_F(HexGridTest, BallRestsOnASolidPrism) {
    GameObject* tile = scene.CreateGameObject("Tile");
    tile->AddComponent<HexPrismCollider>();
    GameObject* ball = scene.CreateGameObject("Ball");
    ball->transform()->position({0, 2.5f, 0});
    ball->AddComponent<SphereCollider>()->radius(0.6f);
    ball->AddComponent<Rigidbody>()->constraints(FreezeRotation);
    // Two hundred frames of 0.02 s give four seconds to fall and settle. The centre then rests one
    // ball radius above the top: 1 + 0.6 = 1.6.
    for (int i = 0; i < 200; ++i) {
        Time::BeginFrame(0.02);
        scene.RunFrame();
    }
    EXPECT_NEAR(ball->transform()->position().y, 1.6f, 0.05f);
}

TEST_F(HexGridTest, QueriesWithoutAutoSyncSeeNewCollidersButNotMovesUntilSynced) {
    GameObject* a = scene.CreateGameObject("A");
    a->AddComponent<HexPrismCollider>();
    ASSERT_EQ(ProbeHits({0, 0.5f, 0}).size(), 1u);
    // The switch is static. The checks from here until it is turned back on are EXPECTs, which do
    // not leave the test, so a failed one still lets later tests find it on.
    Physics::autoSyncTransforms(false);
    GameObject* b = scene.CreateGameObject("B");
    // The position is set before the collider is added: the collider is placed where its object
    // stands at that moment, and a later move would wait for a sync.
    b->transform()->position({10, 0, 0});
    b->AddComponent<HexPrismCollider>();
    EXPECT_EQ(ProbeHits({10, 0.5f, 0}).size(), 1u) << "placed when enabled";
    a->transform()->position({20, 0, 0});
    EXPECT_EQ(ProbeHits({20, 0.5f, 0}).size(), 0u) << "moves wait for a sync";
    Physics::SyncTransforms(scene);
    EXPECT_EQ(ProbeHits({20, 0.5f, 0}).size(), 1u);
    Physics::autoSyncTransforms(true);
    // With automatic syncing back on, the query itself must pick up the move, and the place left
    // behind must be empty.
    a->transform()->position({30, 0, 0});
    EXPECT_EQ(ProbeHits({30, 0.5f, 0}).size(), 1u);
    EXPECT_EQ(ProbeHits({20, 0.5f, 0}).size(), 0u);
}

TEST_F(HexGridTest, MovedTilesUnderAMovedParentAreFound) {
    GameObject* parent = scene.CreateGameObject("Tiles");
    GameObject* tile = scene.CreateGameObject("Tile", parent->transform());
    tile->transform()->localPosition({3, 0, 0});
    tile->AddComponent<HexPrismCollider>();
    ASSERT_EQ(ProbeHits({3, 0.5f, 0}).size(), 1u);
    // The tile's local position stays (3, 0, 0), so nothing on the tile itself changes. Its
    // collider must still go to (3, 0, 5).
    parent->transform()->position({0, 0, 5});  // only the parent moves
    EXPECT_EQ(ProbeHits({3, 0.5f, 0}).size(), 0u);
    EXPECT_EQ(ProbeHits({3, 0.5f, 5}).size(), 1u);
}

TEST_F(HexGridTest, SiblingTilesFollowTheirOwnMovesTheirParentsAndNewParents) {
    // Siblings are checked together: each one's own move, and a move of any ancestor, must
    // still be seen for every one of them.
    GameObject* root = scene.CreateGameObject("Root");
    GameObject* island = scene.CreateGameObject("Island", root->transform());
    GameObject* other = scene.CreateGameObject("Other");
    other->transform()->position({0, 0, -20});
    std::vector<GameObject*> row;
    for (int i = 0; i < 3; ++i) {
        GameObject* tile = scene.CreateGameObject("Tile" + std::to_string(i), island->transform());
        tile->transform()->localPosition({3.0f * static_cast<float>(i), 0, 0});
        tile->AddComponent<HexPrismCollider>();
        row.push_back(tile);
    }
    // The probe sits at half the prism's height. Demanding exactly one hit, and the right one,
    // also catches a sibling left at or moved to the wrong place.
    const auto foundAt = [&](GameObject* tile, const glm::vec3& at) {
        const std::vector<GameObject*> hits = ProbeHits(at + glm::vec3(0, 0.5f, 0));
        return hits.size() == 1 && hits[0] == tile;
    };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(foundAt(row[i], {3.0f * static_cast<float>(i), 0, 0}));
    row[1]->transform()->localPosition({3, 0, 10});  // one sibling alone
    EXPECT_TRUE(foundAt(row[0], {0, 0, 0}));
    EXPECT_TRUE(foundAt(row[1], {3, 0, 10}));
    EXPECT_TRUE(foundAt(row[2], {6, 0, 0}));
    // A lift of 2 puts the probes at y = 2.5, reaching down to 2.0. A prism left at its old height
    // ends at y = 1, so it cannot pass for a moved one.
    root->transform()->position({0, 2, 0});  // the grandparent
    EXPECT_TRUE(foundAt(row[0], {0, 2, 0}));
    EXPECT_TRUE(foundAt(row[1], {3, 2, 10}));
    EXPECT_TRUE(foundAt(row[2], {6, 2, 0}));
    // Keeping the local pose (6, 0, 0) under a parent at z = -20 moves the tile to (6, 0, -20),
    // although its own local values do not change.
    row[2]->transform()->SetParent(other->transform(), false);  // a new parent, same local pose
    EXPECT_TRUE(foundAt(row[0], {0, 2, 0}));
    EXPECT_TRUE(foundAt(row[2], {6, 0, -20}));
    EXPECT_TRUE(ProbeHits({6, 2.5f, 0}).empty());
}

// ---- Layer collision matrix ----

class Events : public platform::scene::Component {
public:
    explicit Events(std::vector<std::string>* out) : out_(out) {}
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.gameObject); }
    void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o->gameObject()); }
    void OnTriggerExit(Collider* o) override { Note("TriggerExit", o->gameObject()); }

private:
    // Entries read as receiver, event, other object, for example "Floor.CollisionEnter(Ball)".
    // Both objects write to the same list, so it also records the order in which they were told.
    void Note(const char* what, GameObject* other) { out_->push_back(name() + "." + what + "(" + other->name() + ")"); }
    std::vector<std::string>* out_;
};

class LayerMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Physics::gravity({0, -9.81f, 0});
    }
    // The layer matrix is static, so pairs ignored by one test would otherwise stay ignored in the
    // next.
    void TearDown() override { TouchEverywhere(); }
    static void TouchEverywhere() {
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Time::BeginFrame(0.02);
            scene.RunFrame();
        }
    }
    // The box is 1 thick and centred at y = -0.5, which puts its upper face at y = 0. A ball of
    // radius 0.5 therefore rests with its centre at 0.5.
    GameObject* Floor(int layer, bool trigger = false) {
        GameObject* g = scene.CreateGameObject("Floor");
        g->layer(layer);
        g->transform()->position({0, -0.5f, 0});
        auto* box = g->AddComponent<BoxCollider>();
        box->size({20, 1, 20});
        box->isTrigger(trigger);
        g->AddComponent<Events>(&events);
        return g;
    }
    GameObject* Ball(int layer) {
        GameObject* b = scene.CreateGameObject("Ball");
        b->layer(layer);
        b->transform()->position({0, 1, 0});
        b->AddComponent<SphereCollider>()->radius(0.5f);
        b->AddComponent<Rigidbody>();
        b->AddComponent<Events>(&events);
        return b;
    }
    Scene scene{"Layers"};
    std::vector<std::string> events;
};

TEST_F(LayerMatrixTest, MatrixIsSymmetricAndIgnoresBadLayers) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10));
    Physics::IgnoreLayerCollision(9, 10);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 10));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 12));
    Physics::IgnoreLayerCollision(10, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10));
    // Layers run from 0 to 31. A pair outside that range is neither stored nor reported as
    // ignored.
    Physics::IgnoreLayerCollision(-1, 40);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 40));
}

TEST_F(LayerMatrixTest, BodiesOnIgnoredLayersPassThroughWithoutEvents) {
    Physics::IgnoreLayerCollision(9, 10);
    Floor(10);
    GameObject* ball = Ball(9);
    // In 0.6 s the ball falls about 1.8 from y = 1, ending near -0.8. A floor that stopped it
    // would have held it at 0.5.
    Frames(30);
    EXPECT_LT(ball->transform()->position().y, -0.5f);
    EXPECT_TRUE(events.empty());
}

TEST_F(LayerMatrixTest, OtherLayersStillMeet) {
    Physics::IgnoreLayerCollision(9, 10);
    Floor(12);
    GameObject* ball = Ball(9);
    Frames(60);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    // One contact gives two entries, one for each object, and resting on the floor adds no more.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "Floor.CollisionEnter(Ball)");
}

TEST_F(LayerMatrixTest, IgnoredLayersGetNoTriggerEvents) {
    Physics::IgnoreLayerCollision(9, 11);
    Floor(11, true);
    Ball(9);
    // The ball needs to drop only 0.5 to reach the trigger, about 0.32 s, so thirty frames would
    // have shown an event if the pair were not ignored.
    Frames(30);
    EXPECT_TRUE(events.empty());
}

TEST_F(LayerMatrixTest, PairTouchingWhenIgnoredEndsInTheNextStep) {
    Floor(10);
    GameObject* ball = Ball(9);
    Frames(60);
    ASSERT_EQ(events.size(), 2u);
    events.clear();
    Physics::IgnoreLayerCollision(9, 10);
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Floor.CollisionExit(Ball)", "Ball.CollisionExit(Floor)"}));
    // The ball was at rest on the floor, so ending the contact is not enough: it must also begin
    // to fall again.
    Frames(30);
    EXPECT_LT(ball->transform()->position().y, 0.0f);
}

// A ball floating in a trigger floor, and a change of the layer rules while it stays there:
// the pair starts or ends touching in the next step, as often as the rules change.
TEST_F(LayerMatrixTest, LayerChangesWhileOverlappingTakeEffectInTheNextStep) {
    // Each step pairs one change with the exact entries expected from the single frame after it.
    // An empty list means the change must go unnoticed.
    struct Step {
        std::function<void(GameObject& ball, GameObject& floor)> change;
        std::vector<std::string> events;  // of the step after the change
    };
    const std::vector<std::string> enter{"Floor.TriggerEnter(Ball)", "Ball.TriggerEnter(Floor)"};
    const std::vector<std::string> exit{"Floor.TriggerExit(Ball)", "Ball.TriggerExit(Floor)"};
    // The returned function captures by value, because it runs long after the parameters here are
    // gone.
    const auto ignore = [](int a, int b, bool on) {
        return [=](GameObject&, GameObject&) { Physics::IgnoreLayerCollision(a, b, on); };
    };
    const auto ballTo = [](int layer) { return [=](GameObject& ball, GameObject&) { ball.layer(layer); }; };
    const auto floorTo = [](int layer) { return [=](GameObject&, GameObject& floor) { floor.layer(layer); }; };
    struct Case {
        const char* name;
        int ballLayer;
        std::vector<std::pair<int, int>> ignored;  // before the first step
        std::vector<Step> steps;
    };
    // The floor starts on layer 10 in every case. Taking the ball that begins on 12 with 9 and 10
    // ignored: moving it to 9 ends the touch, and moving it back to 12 starts it again.
    const std::vector<Case> cases{
        {"the pair stops being ignored", 9, {{9, 10}}, {{ignore(9, 10, false), enter}}},
        {"the pair becomes ignored", 9, {}, {{ignore(9, 10, true), exit}, {ignore(9, 10, false), enter}}},
        {"an unrelated pair is ignored", 9, {}, {{ignore(9, 11, true), {}}}},
        {"the ball leaves an ignored layer", 9, {{9, 10}}, {{ballTo(12), enter}}},
        {"the ball moves between layers that meet the floor's", 9, {{9, 11}}, {{ballTo(11), {}}, {ballTo(9), {}}}},
        {"the ball moves to an ignored layer and back", 12, {{9, 10}}, {{ballTo(9), exit}, {ballTo(12), enter}}},
        {"the floor moves to an ignored layer", 9, {{9, 11}}, {{floorTo(11), exit}, {floorTo(10), enter}}},
        {"a layer set to what it was", 9, {}, {{ballTo(9), {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test, so the rules of the previous case must be cleared here
        // rather than left to TearDown.
        TouchEverywhere();
        for (auto [a, b] : c.ignored) Physics::IgnoreLayerCollision(a, b);
        Scene world{"Floating"};
        GameObject* floor = world.CreateGameObject("Floor");
        floor->layer(10);
        floor->transform()->position({0, -0.5f, 0});
        auto* box = floor->AddComponent<BoxCollider>();
        box->size({20, 1, 20});
        box->isTrigger(true);
        floor->AddComponent<Events>(&events);
        // The ball stays at the origin with gravity off, so its lower half lies inside the
        // trigger, whose upper face is at y = 0.
        GameObject* ball = world.CreateGameObject("Ball");
        ball->layer(c.ballLayer);
        ball->AddComponent<SphereCollider>()->radius(0.5f);
        ball->AddComponent<Rigidbody>()->useGravity(false);
        ball->AddComponent<Events>(&events);
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                Time::BeginFrame(0.02);
                world.RunFrame();
            }
        };
        frames(100);  // long enough for the ball to fall asleep
        // Drops the enter events from the first overlap, so that each step is compared only with
        // what its own change caused.
        events.clear();
        for (const Step& step : c.steps) {
            step.change(*ball, *floor);
            frames(1);
            EXPECT_EQ(events, step.events);
            events.clear();
            // Five more frames must stay silent: a change is reported once, not repeated and not
            // late.
            frames(5);
            EXPECT_TRUE(events.empty());
            events.clear();
        }
    }
}

TEST_F(LayerMatrixTest, QueriesAreNotFiltered) {
    Physics::IgnoreLayerCollision(9, 10);
    Floor(10);
    // The sphere reaches down to y = -0.3, into the floor. The matrix governs pairs of colliders,
    // so a query still finds a collider whose layer is ignored by another.
    EXPECT_EQ(Physics::OverlapSphere(scene, {0, 0.2f, 0}, 0.5f).size(), 1u);
}

}  // namespace
