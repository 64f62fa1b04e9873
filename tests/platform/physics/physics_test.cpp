/*
 * Builds small scenes, runs them in frames of 0.02 s and checks how bodies move, rest and sleep,
 * which contact callbacks arrive, and what rays and overlap queries find. Logging components write
 * each callback as text into a vector owned by the test, so comparing the whole vector checks
 * count, order and receiver at once. When two objects meet, the one enabled first hears first, and
 * the expected logs rely on that. Gravity, the query settings and the clock are shared by all
 * scenes; SetUp resets them except for the automatic sync, which a test that turns it off must
 * turn on again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/engine_log.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"

namespace {

using namespace platform::physics;
using platform::scene::GameObject;
using platform::scene::Scene;
using platform::time::Time;

// Logs enters and exits as "Receiver.What(Other)" but only counts stays, which come every step and
// would swamp an exact comparison. Trigger and collision stays share the one counter.
class ContactLog : public platform::scene::Component {
public:
    // The test owns the vector. Logs on several objects are given the same one, so that the order
    // between the two sides of a pair can be seen.
    explicit ContactLog(std::vector<std::string>* out) : out_(out) {}
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.gameObject); }
    void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o->gameObject()); }
    void OnTriggerExit(Collider* o) override { Note("TriggerExit", o->gameObject()); }
    void OnTriggerStay(Collider*) override { ++stays; }
    void OnCollisionStay(const Collision& c) override {
        ++stays;
        // Kept past the callback so that a test can look at the points after the frames have run;
        // each later stay overwrites it.
        lastStay = c;
    }
    int stays = 0;
    Collision lastStay;

private:
    void Note(const char* what, GameObject* other) { out_->push_back(name() + "." + what + "(" + other->name() + ")"); }
    std::vector<std::string>* out_;
};

class PhysicsTest : public ::testing::Test {
protected:
    // These settings are static and would otherwise carry over from the test before, for example
    // the zero gravity that many tests here set.
    void SetUp() override {
        Time::Reset();
        Physics::gravity({0, -9.81f, 0});
        Physics::queriesHitTriggers(true);
    }
    // Each frame first sets the time step and then runs the scene with it. The tests count on one
    // physics step per frame: 50 frames are one second, and a contact that lasts gives one stay
    // per frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Time::BeginFrame(0.02);
            scene.RunFrame();
        }
    }
    // Without a Rigidbody the box is static. Its centre at -0.5 and height of 1 put the top at y =
    // 0, so a ball of radius 0.5 rests at y = 0.5.
    GameObject* Ground(const char* name = "Ground") {
        GameObject* g = scene.CreateGameObject(name);
        g->transform()->position({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size({20, 1, 20});
        return g;
    }
    // The collider is added before the body and nothing is stepped here, so a test can still
    // change constraints, velocity or parent before the first frame.
    GameObject* Ball(const char* name, glm::vec3 at, float radius = 0.5f) {
        GameObject* b = scene.CreateGameObject(name);
        b->transform()->position(at);
        b->AddComponent<SphereCollider>()->radius(radius);
        b->AddComponent<Rigidbody>();
        return b;
    }
    Scene scene{"Physics"};
};

// After 0.1 s the ball must already be falling. From 3 to 0.5 takes about 0.7 s, so the further 4
// s leave it ample time to stop bouncing and come to rest.
TEST_F(PhysicsTest, BodyFallsAndRestsOnTheGround) {
    Ground();
    GameObject* ball = Ball("Ball", {0, 3, 0});
    Frames(5);
    EXPECT_LT(ball->transform()->position().y, 3.0f);
    EXPECT_LT(ball->GetComponent<Rigidbody>()->velocity().y, 0.0f);
    Frames(200);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
}

// Each run builds its own scene from nothing and resets the clock, so no state of the first can
// reach the second. The samples are compared with ==, not within a tolerance: a difference in the
// order of pairs or contacts would show up as a changed bit.
TEST_F(PhysicsTest, RunsAreRepeatableStepForStep) {
    auto run = [](std::vector<glm::vec3>& trace) {
        Time::Reset();
        Scene s("Run");
        GameObject* g = s.CreateGameObject("Ground");
        g->transform()->position({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size({20, 1, 20});
        std::vector<GameObject*> balls;
        for (int i = 0; i < 6; ++i) {
            GameObject* b = s.CreateGameObject("B");
            // Neighbouring centres start about 1.14 apart and the side speeds differ, so the balls
            // fall onto the ground and against each other instead of staying in a neat stack.
            b->transform()->position({0.3f * i, 1.0f + 1.1f * i, 0.1f * i});
            b->AddComponent<SphereCollider>();
            b->AddComponent<Rigidbody>()->velocity({0.5f, 0, -0.2f * i});
            balls.push_back(b);
        }
        for (int f = 0; f < 120; ++f) {
            Time::BeginFrame(0.02);
            s.RunFrame();
            for (GameObject* b : balls) trace.push_back(b->transform()->position());
        }
    };
    std::vector<glm::vec3> a, b;
    run(a);
    run(b);
    // Six balls over 120 frames give 720 samples a run; the sizes are checked first because the
    // loop indexes both vectors.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "sample " << i;
}

// Every callback with its receiver, its other side and its points, in delivery order.
class EventLog : public platform::scene::Component {
public:
    explicit EventLog(std::vector<std::string>* out) : out_(out) {}
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider* o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider* o) override { Note("TriggerExit", o); }

private:
    // The points are part of the line, so two runs must agree on the contact geometry and not just
    // on the events. std::to_string prints six decimals, which makes the comparison no finer than
    // that.
    void Note(const char* what, const Collision& c) {
        std::string line = name() + "." + what + "(" + c.gameObject->name() + ")";
        for (const ContactPoint& p : c.contacts)
            line += " " + std::to_string(p.point.x) + "," + std::to_string(p.point.y) + "," +
                    std::to_string(p.point.z) + "/" + std::to_string(p.normal.y);
        out_->push_back(line);
    }
    void Note(const char* what, Collider* other) { out_->push_back(name() + "." + what + "(" + other->name() + ")"); }
    std::vector<std::string>* out_;
};

TEST_F(PhysicsTest, TheSameSceneGivesTheSameCallbacksInTheSameOrder) {
    // Bodies (spheres and capsules) pushed across tiles of which every other one is a
    // trigger, and into each other.
    auto run = [](std::vector<std::string>& log) {
        Time::Reset();
        Scene s("Run");
        // Four columns in three rows. With four to a row, i and its column are odd or even
        // together, so the triggers form whole columns, 0 and 2, with solid columns between them.
        for (int i = 0; i < 12; ++i) {
            GameObject* tile = s.CreateGameObject("Tile" + std::to_string(i));
            tile->transform()->position(
                {1.5f * static_cast<float>(i % 4), -1.0f, 1.7320508f * static_cast<float>(i / 4)});
            auto* hex = tile->AddComponent<HexPrismCollider>();
            hex->isTrigger(i % 2 == 0);
            tile->AddComponent<EventLog>(&log);
        }
        // Bodies 0 and 1 start on the left and move right, 2 and 3 move left, so they run into
        // each other. Even ones are capsules and odd ones spheres of radius 0.3, with different
        // speeds along z.
        for (int i = 0; i < 4; ++i) {
            GameObject* b = s.CreateGameObject("Body" + std::to_string(i));
            b->transform()->position(
                {0.5f + 1.2f * static_cast<float>(i), 0.3f, 0.4f + 0.9f * static_cast<float>(i % 2)});
            if (i % 2) b->AddComponent<SphereCollider>()->radius(0.3f);
            else b->AddComponent<CapsuleCollider>()->height(1.2f);
            auto* rb = b->AddComponent<Rigidbody>();
            // Keeps the capsules upright, so that they slide over the tiles instead of tipping
            // over.
            rb->constraints(FreezeRotation);
            rb->velocity({i < 2 ? 1.5f : -1.5f, 0.0f, i % 2 ? 1.0f : 0.6f});
            b->AddComponent<EventLog>(&log);
        }
        for (int f = 0; f < 150; ++f) {
            Time::BeginFrame(0.02);
            s.RunFrame();
        }
    };
    std::vector<std::string> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "callback " << i;
    // The run covers every kind of callback.
    for (const char* kind :
         {"CollisionEnter", "CollisionStay", "CollisionExit", "TriggerEnter", "TriggerStay", "TriggerExit"}) {
        EXPECT_TRUE(std::any_of(a.begin(), a.end(), [&](const std::string& line) {
            return line.find(std::string(".") + kind + "(") != std::string::npos;
        })) << kind;
    }
}

// The ball starts with its lowest point 0.1 above the ground, falls for about 7 of the 30 frames
// and then rests, which leaves more than the 10 stays asked for. A contact that broke and formed
// again while settling would add entries to the log and fail the comparison.
TEST_F(PhysicsTest, CollisionEnterAndExitReachBothObjectsOnce) {
    std::vector<std::string> log;
    GameObject* ground = Ground();
    ground->AddComponent<ContactLog>(&log);
    GameObject* ball = Ball("Ball", {0, 0.6f, 0});
    auto* ballLog = ball->AddComponent<ContactLog>(&log);
    Frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"Ground.CollisionEnter(Ball)", "Ball.CollisionEnter(Ground)"}));
    EXPECT_GT(ballLog->stays, 10);
    ASSERT_FALSE(ballLog->lastStay.contacts.empty());
    // The normal points from the other side toward the receiver.
    EXPECT_GT(ballLog->lastStay.contacts[0].normal.y, 0.9f);
    log.clear();
    // Ten frames at about 10 m/s lift the ball well clear, so the pair ends and does not begin
    // again before the log is read.
    ball->GetComponent<Rigidbody>()->velocity({0, 10, 0});
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"Ground.CollisionExit(Ball)", "Ball.CollisionExit(Ground)"}));
}

// With half a zone of 1 and a radius of 0.25 the ball touches it from x = -1.25 to 1.25, that is
// from 0.35 s to 0.85 s at 5 m/s. After 60 frames it should be at -3 + 5 * 1.2 = 3. The unchanged
// speed shows that the trigger gave no push.
TEST_F(PhysicsTest, TriggerEnterAndExitAreDeliveredOnceAndTheBodyPassesThrough) {
    std::vector<std::string> log;
    Physics::gravity({0, 0, 0});
    GameObject* zone = scene.CreateGameObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size({2, 2, 2});
    box->isTrigger(true);
    zone->AddComponent<ContactLog>(&log);
    GameObject* ball = Ball("Ball", {-3, 0, 0}, 0.25f);
    ball->AddComponent<ContactLog>(&log);
    ball->GetComponent<Rigidbody>()->velocity({5, 0, 0});
    Frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone.TriggerEnter(Ball)", "Ball.TriggerEnter(Zone)",
                                             "Zone.TriggerExit(Ball)", "Ball.TriggerExit(Zone)"}));
    EXPECT_GT(ball->transform()->position().x, 2.9f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().x, 5.0f, 1e-4f);
}

// A walker crossing a hidden tile and a solid one back and forth: its pairs with the tiles are
// dropped when it has left them and made anew when it comes back, every pass.
TEST_F(PhysicsTest, AWalkerCrossingHexTilesAgainAndAgainEntersAndLeavesThemEveryPass) {
    std::vector<std::string> log;
    Physics::gravity({0, 0, 0});
    auto tile = [&](const char* name, float x, bool trigger) {
        GameObject* t = scene.CreateGameObject(name);
        t->transform()->position({x, -1.0f, 0});
        t->AddComponent<HexPrismCollider>()->isTrigger(trigger);
        t->AddComponent<ContactLog>(&log);
    };
    tile("Hidden", 0.0f, true);
    tile("Solid", 6.0f, false);
    GameObject* walker = scene.CreateGameObject("Walker");
    // The capsule is 1.5 high, so its lowest point is at 0.74 - 0.75 = -0.01, just low enough to
    // graze the tiles.
    walker->transform()->position({-3.0f, 0.74f, 0});
    auto* capsule = walker->AddComponent<CapsuleCollider>();
    capsule->radius(0.3f);
    capsule->height(1.5f);
    auto* rb = walker->AddComponent<Rigidbody>();
    rb->useGravity(false);
    // With the height frozen, the solid tile cannot push the walker up and out of contact, so each
    // crossing stays a single enter and exit.
    rb->constraints(FreezeRotation | FreezePositionY);
    for (int pass = 0; pass < 3; ++pass) {
        log.clear();
        // 100 frames at 6 m/s cover 12 units, from -3 past the solid tile at 6 to about 9, and the
        // same way back.
        for (const float speed : {6.0f, -6.0f}) {
            for (int i = 0; i < 100; ++i) {
                // Set anew for each frame, because friction on the solid tile would slow the
                // walker and the passes would drift apart.
                rb->velocity({speed, 0, 0});
                Frames(1);
            }
        }
        const std::vector<std::string> out{"Hidden.TriggerEnter(Walker)", "Hidden.TriggerExit(Walker)",
                                           "Solid.CollisionEnter(Walker)", "Solid.CollisionExit(Walker)"};
        const std::vector<std::string> back{"Solid.CollisionEnter(Walker)", "Solid.CollisionExit(Walker)",
                                            "Hidden.TriggerEnter(Walker)", "Hidden.TriggerExit(Walker)"};
        std::vector<std::string> expected = out;
        expected.insert(expected.end(), back.begin(), back.end());
        EXPECT_EQ(log, expected) << "pass " << pass;
        // Back where it started, give or take what the solid tile's friction took.
        EXPECT_LT(walker->transform()->position().x, -2.5f) << "pass " << pass;
    }
}

// A body whose turn is frozen keeps the turn it was given, to the bit, however far it moves.
TEST_F(PhysicsTest, ABodyThatDoesNotTurnKeepsItsRotationExactlyWhileItMoves) {
    Physics::gravity({0, 0, 0});
    GameObject* ball = Ball("Ball", {0, 5, 0});
    // A tilted axis gives a quaternion with four non-zero parts, so rounding in any of them would
    // be noticed.
    const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    ball->transform()->rotation(turn);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->constraints(FreezeRotation);
    rb->velocity({1.5f, 0.25f, -2.0f});
    Frames(1);
    // The first step may change the bits as the turn goes into the body and comes back. The exact
    // comparison therefore starts from this value, and the one given is only checked to be near.
    const glm::quat first = ball->transform()->rotation();
    // q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(first, turn)), 1.0f, 1e-5f);
    Frames(200);
    EXPECT_GT(ball->transform()->position().x, 5.0f);
    const glm::quat last = ball->transform()->rotation();
    EXPECT_EQ(last.x, first.x);
    EXPECT_EQ(last.y, first.y);
    EXPECT_EQ(last.z, first.z);
    EXPECT_EQ(last.w, first.w);
}

// The write-back of a body that does not turn sets only its position while nothing else
// touched its transform; a parent turned under it, or game code turning it, is still
// written back in full.
TEST_F(PhysicsTest, ABodyThatDoesNotTurnFollowsAParentOrGameCodeThatTurnsIt) {
    Physics::gravity({0, 0, 0});
    GameObject* parent = scene.CreateGameObject("Parent");
    parent->transform()->position({1, 0, 0});
    GameObject* ball = Ball("Ball", {0, 5, 0});
    ball->transform()->SetParent(parent->transform());
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->constraints(FreezeRotation);
    rb->velocity({1.0f, 0.0f, 0.0f});
    // Compares the transform with the body itself in world space, so a write-back that forgot the
    // parent's part would show up here. The sign of the quaternion is left free.
    const auto expectPoseOfTheBody = [&](const char* when) {
        const glm::quat t = ball->transform()->rotation();
        EXPECT_NEAR(std::abs(glm::dot(t, rb->rotation())), 1.0f, 1e-5f) << when;
        EXPECT_NEAR(glm::distance(ball->transform()->position(), rb->position()), 0.0f, 1e-4f) << when;
    };
    Frames(5);
    expectPoseOfTheBody("moving");
    const glm::quat turn = glm::angleAxis(1.2f, glm::vec3(0, 1, 0));
    parent->transform()->rotation(turn);
    Frames(1);
    // One frame is enough: the new turn reaches the body through the child's world pose, and the
    // write-back must not put the old one back.
    EXPECT_NEAR(std::abs(glm::dot(ball->transform()->rotation(), turn)), 1.0f, 1e-5f) << "turned with its parent";
    Frames(5);
    expectPoseOfTheBody("after the parent turned");
    parent->transform()->position({4, 0, 0});  // moves without turning: the body's matrix stays
    Frames(5);
    expectPoseOfTheBody("after the parent moved");
    // Set in world space while the parent is still turned, so the local rotation that results is
    // neither the parent's nor this one.
    const glm::quat own = glm::angleAxis(-0.5f, glm::vec3(1, 0, 0));
    ball->transform()->rotation(own);
    Frames(5);
    EXPECT_NEAR(std::abs(glm::dot(ball->transform()->rotation(), own)), 1.0f, 1e-5f) << "game code turned it";
    expectPoseOfTheBody("after game code turned it");
    // The same turn written the other way round leaves the body's matrix as it was; the
    // write-back still gives the transform the body's own form of it.
    const glm::quat before = ball->transform()->localRotation();
    ball->transform()->localRotation(-before);
    Frames(1);
    const glm::quat after = ball->transform()->localRotation();
    EXPECT_GT(glm::dot(after, before), 0.999f);
}

// Only the zone has a log, so each change gives one entry. Nothing moves here: both the exit and
// the second enter come from the collider's enabled flag alone.
TEST_F(PhysicsTest, DisablingAColliderInsideATriggerSendsTheExit) {
    std::vector<std::string> log;
    Physics::gravity({0, 0, 0});
    GameObject* zone = scene.CreateGameObject("Zone");
    zone->AddComponent<SphereCollider>()->isTrigger(true);
    zone->AddComponent<ContactLog>(&log);
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    Frames(3);
    ASSERT_EQ(log, std::vector<std::string>{"Zone.TriggerEnter(Ball)"});
    ball->GetComponent<SphereCollider>()->enabled(false);
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone.TriggerEnter(Ball)", "Zone.TriggerExit(Ball)"}));
    ball->GetComponent<SphereCollider>()->enabled(true);
    Frames(3);
    EXPECT_EQ(log.back(), "Zone.TriggerEnter(Ball)");
    // Exactly one new entry, so enabling the collider again neither repeats the exit nor enters
    // twice.
    EXPECT_EQ(log.size(), 3u);
}

// What the contacts see of a collider's activity follows every change above it: its parent
// switched off and on, and a move under an inactive parent and back.
TEST_F(PhysicsTest, AColliderUnderAnInactiveParentEndsItsContactsAndBeginsThemAgainWhenActive) {
    std::vector<std::string> log;
    Physics::gravity({0, 0, 0});
    GameObject* zone = scene.CreateGameObject("Zone");
    zone->AddComponent<SphereCollider>()->isTrigger(true);
    zone->AddComponent<ContactLog>(&log);
    GameObject* holder = scene.CreateGameObject("Holder");
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    ball->transform()->SetParent(holder->transform(), true);
    GameObject* idle = scene.CreateGameObject("Idle");
    idle->SetActive(false);
    Frames(3);
    const std::vector<std::string> enter{"Zone.TriggerEnter(Ball)"};
    const std::vector<std::string> exit{"Zone.TriggerExit(Ball)"};
    ASSERT_EQ(log, enter);
    // The steps run in this order, each from the state the last one left. The even ones take the
    // ball out of activity and the odd ones bring it back, which is what i % 2 picks below. The
    // last two change only the parent, while the ball's own collider stays enabled throughout.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"holder off", [&] { holder->SetActive(false); }},
        {"holder on", [&] { holder->SetActive(true); }},
        {"under the inactive one", [&] { ball->transform()->SetParent(idle->transform(), true); }},
        {"back under the holder", [&] { ball->transform()->SetParent(holder->transform(), true); }},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].first);
        log.clear();
        changes[i].second();
        Frames(3);
        EXPECT_EQ(log, i % 2 == 0 ? exit : enter);
    }
}

// Colliders disabled by a contact callback while the contacts are delivered still end their
// pairs: by their own Enter (a pickup taken on touch), or by a callback of another pair
// before theirs comes.
TEST_F(PhysicsTest, AColliderDisabledByAContactCallbackStillSendsTheExit) {
    // Acts from within its own enter, while the pair that caused the call is still being
    // delivered.
    struct DisableOnEnter : platform::scene::Component {
        void OnTriggerEnter(Collider*) override { GetComponent<SphereCollider>()->enabled(false); }
    };
    // Acts once: the pointer is cleared after the first stay, so later stays change nothing.
    struct DisableOtherOnStay : platform::scene::Component {
        Collider* other = nullptr;
        void OnCollisionStay(const Collision&) override {
            if (other) other->enabled(false);
            other = nullptr;
        }
    };
    std::vector<std::string> log;
    Physics::gravity({0, 0, 0});
    GameObject* zone = scene.CreateGameObject("Zone");
    zone->transform()->position({10, 0, 0});
    zone->AddComponent<SphereCollider>()->isTrigger(true);
    zone->AddComponent<ContactLog>(&log);
    GameObject* pickup = Ball("Pickup", {10, 0, 0}, 0.25f);
    pickup->AddComponent<DisableOnEnter>();
    Frames(3);
    // The pickup turned itself off on touch, yet the zone must hear the exit. Without it the zone
    // would go on counting something that is no longer there.
    EXPECT_EQ(log, (std::vector<std::string>{"Zone.TriggerEnter(Pickup)", "Zone.TriggerExit(Pickup)"}));

    log.clear();
    Physics::gravity({0, -9.81f, 0});
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactLog>(&log);
    GameObject* first = Ball("First", {-2, 0.5f, 0});
    auto* disabler = first->AddComponent<DisableOtherOnStay>();
    GameObject* second = Ball("Second", {2, 0.5f, 0});
    Frames(10);
    ASSERT_EQ(log, (std::vector<std::string>{"Ground.CollisionEnter(First)", "Ground.CollisionEnter(Second)"}));
    // Set only after both balls have entered, so the next step is one in which the first ball's
    // stay switches off the second before the second's pair has its turn.
    disabler->other = second->GetComponent<SphereCollider>();
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Ground.CollisionEnter(First)", "Ground.CollisionEnter(Second)",
                                             "Ground.CollisionExit(Second)"}));
    const int stays = groundLog->stays;
    Frames(5);
    // With both balls still counted the ground would get ten stays in five frames. Five show that
    // the disabled collider's pair is gone and the other one is untouched.
    EXPECT_EQ(groundLog->stays, stays + 5) << "only the first ball still rests on it";
    EXPECT_EQ(groundLog->lastStay.gameObject, first);
}

// A collider disabled by a callback before its own new pair of the same step is delivered
// begins nothing: neither side hears of that pair, then or when it would have ended.
TEST_F(PhysicsTest, AColliderDisabledBeforeItsNewPairIsDeliveredBeginsNothing) {
    // Switches its target off once, at the first enter it hears, and then lets go of it.
    struct DisableOnEnter : platform::scene::Component {
        Collider* target = nullptr;
        void OnTriggerEnter(Collider*) override {
            if (target) target->enabled(false);
            target = nullptr;
        }
    };
    // Near, Far and Ball all stand at the origin, so both pairs are new in the first step. Only
    // Far and Ball have logs, which is why Near's own enter does not appear in the expected lists.
    std::vector<std::string> log;
    Physics::gravity({0, 0, 0});
    GameObject* near = scene.CreateGameObject("Near");
    near->AddComponent<SphereCollider>()->isTrigger(true);
    GameObject* far = scene.CreateGameObject("Far");
    auto* farZone = far->AddComponent<SphereCollider>();
    farZone->isTrigger(true);
    far->AddComponent<ContactLog>(&log);
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    ball->AddComponent<ContactLog>(&log);
    // Both zones are met in the same step; the pair with the one enabled first comes first.
    near->AddComponent<DisableOnEnter>()->target = farZone;
    Frames(3);
    // Neither "Ball.TriggerEnter(Far)" nor any exit may appear: a pair that was not announced must
    // not be ended either.
    EXPECT_EQ(log, (std::vector<std::string>{"Ball.TriggerEnter(Near)"}));
    // Enabled again, it comes after the ball, whose side now hears first.
    farZone->enabled(true);
    Frames(1);
    EXPECT_EQ(
        log, (std::vector<std::string>{"Ball.TriggerEnter(Near)", "Ball.TriggerEnter(Far)", "Far.TriggerEnter(Ball)"}));
}

// A contact callback may clear the whole scene: what it freed gets nothing more (neither
// the other side of its own pair nor later pairs), and the steps after it run on the empty
// scene.
TEST_F(PhysicsTest, AContactCallbackThatClearsTheSceneEndsTheDeliveryOfWhatItFreed) {
    // Frees every object of the scene, including the one whose callback is running, so after the
    // call the delivery may touch neither side of the pair.
    struct ClearOnEnter : platform::scene::Component {
        void OnCollisionEnter(const Collision&) override { scene()->Clear(); }
        void OnTriggerEnter(Collider*) override { scene()->Clear(); }
    };
    for (const bool trigger : {false, true}) {
        Time::Reset();
        std::vector<std::string> log;
        {
            // The scene lives in its own block inside that of the log, so it is torn down while
            // the vector its components write to still exists.
            Scene s("Cleared");
            // Enabled first, so its object hears of each pair first.
            GameObject* first = s.CreateGameObject("First");
            first->AddComponent<BoxCollider>()->size({20, 1, 20});
            first->GetComponent<BoxCollider>()->isTrigger(trigger);
            // Added before the component that clears the scene, so its line is written first. The
            // other way round the log would be gone before it was called.
            first->AddComponent<ContactLog>(&log);
            first->AddComponent<ClearOnEnter>();
            for (const char* name : {"Left", "Right"}) {
                GameObject* b = s.CreateGameObject(name);
                b->transform()->position({name[0] == 'L' ? -2.0f : 2.0f, 0.9f, 0});
                b->AddComponent<SphereCollider>();
                b->AddComponent<Rigidbody>()->useGravity(false);
                b->AddComponent<ContactLog>(&log);
            }
            // The scene is cleared in the middle of a frame, and the frames that follow check that
            // an emptied scene still runs.
            for (int i = 0; i < 3; ++i) {
                Time::BeginFrame(0.02);
                s.RunFrame();
            }
            EXPECT_EQ(s.objectCount(), 0);
            EXPECT_EQ(CollisionObjectCount(s), 0);
        }
        const std::string enter = trigger ? "First.TriggerEnter(Left)" : "First.CollisionEnter(Left)";
        // A single line: nothing from Left, the other side of the same pair, and nothing about
        // Right, whose pair came later.
        EXPECT_EQ(log, std::vector<std::string>{enter}) << (trigger ? "trigger" : "collision");
    }
}

// An exception escaping a contact callback is logged; the components after it, the other
// side and the later steps still get theirs.
TEST_F(PhysicsTest, AContactCallbackThatThrowsIsLoggedAndDeliveryGoesOn) {
    // Placed before the log on its object, so the log's entry shows that the exception stopped
    // only the component that threw it.
    struct Thrower : platform::scene::Component {
        void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom on contact"); }
        void OnTriggerEnter(Collider*) override { throw std::runtime_error("boom in a trigger"); }
    };
    std::vector<std::string> log;
    std::vector<std::string> exceptions;
    // The handler writes to a local vector, so it is unsubscribed below before the test ends; a
    // later message would otherwise reach a vector that is gone.
    const auto id = platform::log::EngineLog::Subscribe(
        [&](const std::string& text, const std::string&, platform::log::LogType type) {
            if (type == platform::log::LogType::Exception) exceptions.push_back(text);
        });
    GameObject* ground = Ground();
    ground->AddComponent<Thrower>();
    ground->AddComponent<ContactLog>(&log);
    GameObject* zone = scene.CreateGameObject("Zone");
    zone->transform()->position({3, 0.5f, 0});
    zone->AddComponent<SphereCollider>()->isTrigger(true);
    zone->AddComponent<Thrower>();
    zone->AddComponent<ContactLog>(&log);
    // Placed to rest on the ground and inside the zone at once, so a collision and a trigger both
    // begin, each with a thrower on the side that hears first.
    GameObject* ball = Ball("Ball", {3, 0.5f, 0});
    ball->AddComponent<ContactLog>(&log);
    Frames(3);
    platform::log::EngineLog::Unsubscribe(id);
    EXPECT_EQ(log, (std::vector<std::string>{"Ground.CollisionEnter(Ball)", "Ball.CollisionEnter(Ground)",
                                             "Zone.TriggerEnter(Ball)", "Ball.TriggerEnter(Zone)"}));
    // Once each, since an enter is not tried again in the later frames.
    EXPECT_EQ(exceptions, (std::vector<std::string>{"boom on contact", "boom in a trigger"}));
    EXPECT_GT(ball->GetComponent<ContactLog>()->stays, 0);
}

// In 40 frames, 0.8 s, the ball falls about 3 units, from 1 to around -2, right through the tile.
// It is then put back above it and must land.
TEST_F(PhysicsTest, TurningATriggerSolidMakesItCarryABody) {
    GameObject* tile = Ground("Tile");
    auto* box = tile->GetComponent<BoxCollider>();
    box->isTrigger(true);
    GameObject* ball = Ball("Ball", {0, 1, 0});
    Frames(40);
    EXPECT_LT(ball->transform()->position().y, 0.0f) << "falls through a trigger";
    ball->transform()->position({0, 1, 0});
    // Moving the transform does not stop the body, which by now falls at nearly 8 m/s, so its
    // speed is cleared as well.
    ball->GetComponent<Rigidbody>()->velocity({0, 0, 0});
    box->isTrigger(false);
    Frames(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, ATriggerTurnedSolidUnderABodyEndsTheTriggerContactBeforeTheCollisionBegins) {
    // A bridge tile raised under a character standing on it.
    std::vector<std::string> log;
    // Without gravity the unit stays where it is put, 0.05 deep in the tile at a radius of 0.5, so
    // the change of kind alone brings about the events.
    Physics::gravity({0, 0, 0});
    GameObject* tile = Ground("Tile");
    auto* box = tile->GetComponent<BoxCollider>();
    box->isTrigger(true);
    tile->AddComponent<ContactLog>(&log);
    GameObject* unit = Ball("Unit", {0, 0.45f, 0});
    unit->AddComponent<ContactLog>(&log);
    Frames(3);
    ASSERT_EQ(log, (std::vector<std::string>{"Tile.TriggerEnter(Unit)", "Unit.TriggerEnter(Tile)"}));
    log.clear();
    box->isTrigger(false);
    Frames(3);
    // A pair does not turn from one kind into the other. Both sides first hear the trigger end and
    // then the collision begin, so code that keeps count of either kind stays right.
    EXPECT_EQ(log, (std::vector<std::string>{"Tile.TriggerExit(Unit)", "Unit.TriggerExit(Tile)",
                                             "Tile.CollisionEnter(Unit)", "Unit.CollisionEnter(Tile)"}));
}

// Two boxes lie below the origin. High's top is at -1 + 0.2 / 2 = -0.9, so it is met first at a
// distance of 0.9, and Low's top at -1.5 is reached only when the mask leaves High out.
TEST_F(PhysicsTest, RaycastHonoursTheLayerMaskAndDistance) {
    GameObject* low = scene.CreateGameObject("Low");
    low->layer(3);
    low->transform()->position({0, -2, 0});
    low->AddComponent<BoxCollider>();
    GameObject* high = scene.CreateGameObject("High");
    high->layer(5);
    high->transform()->position({0, -1, 0});
    high->AddComponent<BoxCollider>()->size({1, 0.2f, 1});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.transform->gameObject(), high);
    EXPECT_NEAR(hit.distance, 0.9f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);

    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, -1, 0}, hit, 10.0f, LayerMask::Layer(3)));
    EXPECT_EQ(hit.collider->gameObject(), low);
    EXPECT_NEAR(hit.point.y, -1.5f, 1e-3f);

    // No collider is on layer 4, so the mask shuts out both boxes.
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, -1, 0}, hit, 10.0f, LayerMask::Layer(4)));
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, -1, 0}, hit, 0.5f)) << "too short";
    // A zero direction cannot be normalized; the call answers with a miss.
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 0}, hit, 10.0f)) << "no direction";
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 1, 0}, hit, 10.0f));
}

// No frame is run in this test, so each answer depends on the query bringing the world up to date
// by itself.
TEST_F(PhysicsTest, RaycastSeesMovedTriggersAndSkipsDisabledOnes) {
    GameObject* tile = scene.CreateGameObject("Tile");
    auto* box = tile->AddComponent<BoxCollider>();
    box->isTrigger(true);
    tile->transform()->position({5, -1, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {5, 0, 0}, {0, -1, 0}, hit, 1.0f)) << "moved without a physics step";
    EXPECT_FALSE(Physics::Raycast(scene, {5, 0, 0}, {0, -1, 0}, hit, 1.0f, LayerMask::Everything,
                                  QueryTriggerInteraction::Ignore));
    // The shared setting decides when the call names no trigger behaviour of its own, as here; the
    // call above chose to ignore triggers while the setting still let them be hit.
    Physics::queriesHitTriggers(false);
    EXPECT_FALSE(Physics::Raycast(scene, {5, 0, 0}, {0, -1, 0}, hit, 1.0f));
    Physics::queriesHitTriggers(true);
    box->enabled(false);
    EXPECT_FALSE(Physics::Raycast(scene, {5, 0, 0}, {0, -1, 0}, hit, 1.0f));
}

// The ray starts at the centre of the ball. An object can thus probe the ground below itself
// without masking out its own collider.
TEST_F(PhysicsTest, RayFromInsideAColliderDoesNotHitIt) {
    GameObject* self = Ball("Self", {0, 0, 0});
    self->GetComponent<Rigidbody>()->isKinematic(true);
    GameObject* floor = scene.CreateGameObject("Floor");
    floor->transform()->position({0, -2, 0});
    floor->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, -1, 0}, hit, 5.0f));
    EXPECT_EQ(hit.collider->gameObject(), floor);
}

// The boxes are 0.5 wide with centres at 0, 1, 2 and 3. A sphere at 1.5 with radius 0.3 reaches
// from 1.2 to 1.8 and so cuts T1, which ends at 1.25, and T2, which begins at 1.75.
TEST_F(PhysicsTest, OverlapSphereFindsWhatItTouchesInEnablingOrder) {
    std::vector<GameObject*> tiles;
    for (int i = 0; i < 4; ++i) {
        GameObject* t = scene.CreateGameObject("T" + std::to_string(i));
        t->transform()->position({static_cast<float>(i), 0, 0});
        t->AddComponent<BoxCollider>()->size({0.5f, 0.5f, 0.5f});
        t->layer(i == 2 ? 7 : 0);
        tiles.push_back(t);
    }
    // A hidden tile: scale zero, still found at its centre.
    tiles[3]->transform()->localScale({0, 0, 0});
    tiles[3]->GetComponent<BoxCollider>()->isTrigger(true);

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject()->name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere(scene, {1.5f, 0, 0}, 0.3f)), (std::vector<std::string>{"T1", "T2"}));
    // Inverting the mask of layer 7 leaves every other layer, so only T2 drops out.
    EXPECT_EQ(names(Physics::OverlapSphere(scene, {1.5f, 0, 0}, 0.3f, ~LayerMask::Layer(7))),
              std::vector<std::string>{"T1"});
    // The sphere reaches from 2.9 to 3.9 and T2 ends at 2.25, so only the tile shrunk to a point
    // at 3 is left to find.
    EXPECT_EQ(names(Physics::OverlapSphere(scene, {3.4f, 0, 0}, 0.5f)), std::vector<std::string>{"T3"});
    EXPECT_TRUE(
        Physics::OverlapSphere(scene, {3.4f, 0, 0}, 0.5f, LayerMask::Everything, QueryTriggerInteraction::Ignore)
            .empty());
    EXPECT_TRUE(Physics::OverlapSphere(scene, {0, 5, 0}, 1.0f).empty());
    // Switching off the object, not its collider, must take it out of the queries too.
    tiles[1]->SetActive(false);
    EXPECT_EQ(names(Physics::OverlapSphere(scene, {1.5f, 0, 0}, 0.3f)), std::vector<std::string>{"T2"});
}

TEST_F(PhysicsTest, FreezeConstraintsImpulseAndSleep) {
    Physics::gravity({0, 0, 0});
    GameObject* ball = Ball("Ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->constraints(FreezePosition);
    // Compared exactly below: with the position frozen the impulse must not move the ball at all.
    rb->AddForce({3, 0, 0}, ForceMode::Impulse);
    Frames(10);
    EXPECT_EQ(ball->transform()->position(), glm::vec3(0, 0, 0));

    rb->constraints(None);
    // Setting the constraints replaces the earlier ones, so the position is free again. The second
    // impulse then gives 2 m/s and not 3 + 2 = 5, which shows that nothing of the first was kept
    // for later.
    rb->constraints(FreezeRotationX | FreezeRotationZ);
    rb->AddForce({2, 0, 0}, ForceMode::Impulse);  // mass 1: 2 m/s
    Frames(50);
    // One second at 2 m/s.
    EXPECT_NEAR(ball->transform()->position().x, 2.0f, 0.05f);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);

    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    const glm::vec3 at = ball->transform()->position();
    Frames(10);
    EXPECT_EQ(ball->transform()->position(), at);
    // Giving a sleeping body a velocity wakes it at once, before any step is run.
    rb->velocity({0, 0, 1});
    EXPECT_FALSE(rb->IsSleeping());
    Frames(5);
    EXPECT_GT(ball->transform()->position().z, at.z);
}

// Sleeping bodies keep their boxes between steps: one moved by its transform is found
// at its new place by queries and by the bodies that walk into it.
TEST_F(PhysicsTest, ASleepingBodyMovedByItsTransformIsFoundWhereItNowIs) {
    Physics::gravity({0, 0, 0});
    GameObject* ball = Ball("Ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Frames(1);
    rb->Sleep();
    Frames(2);
    ball->transform()->position({5, 0, 0});
    Frames(2);
    // Being moved by its transform does not wake the body, so the new place must be taken over
    // while it sleeps.
    EXPECT_TRUE(rb->IsSleeping());
    RaycastHit hit;
    // The ray at the old place comes first: a box left behind there would still be hit.
    EXPECT_FALSE(Physics::Raycast(scene, {0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    ASSERT_TRUE(Physics::Raycast(scene, {5, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject(), ball);

    std::vector<std::string> log;
    ball->AddComponent<ContactLog>(&log);
    GameObject* other = Ball("Other", {3, 0, 0});
    other->GetComponent<Rigidbody>()->velocity({2, 0, 0});
    // The centres start 2 apart and touch at 1, so at 2 m/s the balls meet after about 25 of the
    // 50 frames.
    Frames(50);
    // Looks for the one line instead of comparing the log, since the balls may have parted again
    // by now.
    EXPECT_NE(std::find(log.begin(), log.end(), "Ball.CollisionEnter(Other)"), log.end());
}

// A sleeping body is not written back: a place and turn game code gives it stay as given,
// and it moves again from there once woken.
TEST_F(PhysicsTest, ASleepingBodyKeepsThePoseGameCodeGaveIt) {
    Physics::gravity({0, 0, 0});
    GameObject* ball = Ball("Ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Frames(1);
    rb->Sleep();
    const glm::vec3 at{1.1f, 2.3f, -0.7f};
    const glm::quat turn = glm::angleAxis(1.3f, glm::normalize(glm::vec3(0.3f, 0.8f, -0.5f)));
    ball->transform()->position(at);
    ball->transform()->rotation(turn);
    // Read back after setting, because the transform may store the turn with other last bits than
    // those it was given. The exact comparison below is against this.
    const glm::quat given = ball->transform()->rotation();
    Frames(3);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(ball->transform()->position(), at);
    EXPECT_EQ(ball->transform()->rotation(), given);
    rb->velocity({1, 0, 0});
    Frames(10);
    EXPECT_FALSE(rb->IsSleeping());
    // Ten frames at 1 m/s add 0.2 to the x it was given, so the body starts from the new place and
    // not from where it fell asleep.
    EXPECT_NEAR(ball->transform()->position().x, at.x + 0.2f, 0.02f);
    EXPECT_NEAR(ball->transform()->position().y, at.y, 1e-4f);
}

// A sleeping body next to a static collider keeps the points it has while neither moves;
// whatever moves or changes, the two are tested again in the next step. Apart, their boxes
// still overlap, so that the pair stays in the broad phase.
TEST_F(PhysicsTest, ASleepingBodyMeetsStaticCollidersThatMoveOrChange) {
    struct Case {
        const char* name;
        bool trigger;
        // Puts the two together (true) or apart (false).
        void (*move)(GameObject* other, GameObject* ball, bool together);
    };
    // kApart lies about 1.06 from the other centre, more than two radii of 0.5, though along each
    // axis it is only 0.75 away; kTogether is 0.9 away. They are static so that the lambdas below
    // can use them without a capture, which would stop them from turning into plain function
    // pointers.
    static constexpr glm::vec3 kApart{0.75f, 0.75f, 0.0f}, kTogether{0.9f, 0.0f, 0.0f};
    const Case cases[] = {
        {"a trigger moved onto it", true,
         [](GameObject* other, GameObject*, bool together) {
             other->transform()->position(together ? kTogether : kApart);
         }},
        {"moved into a trigger by its transform", true,
         [](GameObject*, GameObject* ball, bool together) {
             ball->transform()->position(together ? -kTogether : -kApart);
         }},
        {"a solid collider moved against it", false,
         [](GameObject* other, GameObject*, bool together) {
             other->transform()->position(together ? kTogether : kApart);
         }},
        {"a trigger switched on around it", true,
         [](GameObject* other, GameObject*, bool together) {
             other->GetComponent<SphereCollider>()->enabled(together);
         }},
    };
    Physics::gravity({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s("Sleep");
        std::vector<std::string> log;
        GameObject* other = s.CreateGameObject("Other");
        auto* shape = other->AddComponent<SphereCollider>();
        shape->isTrigger(c.trigger);
        other->AddComponent<ContactLog>(&log);
        GameObject* ball = s.CreateGameObject("Ball");
        ball->AddComponent<SphereCollider>();
        auto* rb = ball->AddComponent<Rigidbody>();
        // Each case has its own scene, so the fixture's helper, which runs the fixture's scene,
        // cannot be used here.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                Time::BeginFrame(0.02);
                s.RunFrame();
            }
        };
        c.move(other, ball, false);
        frames(2);
        // Put to sleep only after two frames apart, so the pair is already known and has no points
        // when the change comes.
        rb->Sleep();
        frames(3);
        ASSERT_TRUE(log.empty());
        const std::string what = c.trigger ? "Trigger" : "Collision";
        c.move(other, ball, true);
        frames(3);
        EXPECT_EQ(log, std::vector<std::string>{"Other." + what + "Enter(Ball)"});
        // Contact with a static collider must be noticed without waking the body.
        EXPECT_TRUE(rb->IsSleeping());
        c.move(other, ball, false);
        frames(3);
        EXPECT_EQ(log, (std::vector<std::string>{"Other." + what + "Enter(Ball)", "Other." + what + "Exit(Ball)"}));
    }
}

// Stays go on while the body sleeps, exactly one a frame, and with points equal to the last bit,
// since a resting pair has no reason to be worked out anew.
TEST_F(PhysicsTest, ASleepingBodyOnTheGroundKeepsItsContactEveryStep) {
    Ground();
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    std::vector<std::string> log;
    auto* ballLog = ball->AddComponent<ContactLog>(&log);
    Frames(20);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->Sleep();
    Frames(2);
    ASSERT_TRUE(rb->IsSleeping());
    ASSERT_FALSE(ballLog->lastStay.contacts.empty());
    // A copy, because the log overwrites its last stay in each of the frames that follow.
    const std::vector<ContactPoint> before = ballLog->lastStay.contacts;
    const int stays = ballLog->stays;
    Frames(20);
    EXPECT_EQ(ballLog->stays, stays + 20);
    ASSERT_EQ(ballLog->lastStay.contacts.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(ballLog->lastStay.contacts[i].point, before[i].point);
        EXPECT_EQ(ballLog->lastStay.contacts[i].separation, before[i].separation);
    }
    EXPECT_EQ(log, std::vector<std::string>{"Ball.CollisionEnter(Ground)"});
}

// Touching bodies form one island: they fall asleep together, and waking one wakes the
// other in the next step, while a body resting apart sleeps on.
TEST_F(PhysicsTest, TouchingBodiesSleepAndWakeTogether) {
    Ground();
    // A and B are 1.0 apart, exactly two radii, so they touch side by side. Apart stands 4 away
    // from B and shares only the static ground with them, which must not join the islands.
    auto* a = Ball("A", {0, 0.5f, 0})->GetComponent<Rigidbody>();
    auto* b = Ball("B", {1.0f, 0.5f, 0})->GetComponent<Rigidbody>();
    auto* apart = Ball("Apart", {5, 0.5f, 0})->GetComponent<Rigidbody>();
    Frames(200);
    ASSERT_TRUE(a->IsSleeping());
    ASSERT_TRUE(b->IsSleeping());
    ASSERT_TRUE(apart->IsSleeping());
    // Only A is woken by hand. B can be awake after the step only because the contact passed it
    // on.
    a->WakeUp();
    Frames(1);
    EXPECT_FALSE(a->IsSleeping());
    EXPECT_FALSE(b->IsSleeping());
    EXPECT_TRUE(apart->IsSleeping());
    // Nothing keeps them moving, so both must come to rest again together.
    Frames(200);
    EXPECT_TRUE(a->IsSleeping());
    EXPECT_TRUE(b->IsSleeping());
}

// Islands of several bodies, each touching several colliders, made in a mixed order: every
// island settles and sleeps, and waking one wakes only its own bodies.
TEST_F(PhysicsTest, IslandsOfSeveralBodiesAndContactsSettleAndWakeApart) {
    // Four boxes of width 4 side by side, from -4 to 12, with seams at 0, 4 and 8.
    for (int i = 0; i < 4; ++i) {
        GameObject* g = scene.CreateGameObject("Ground");
        g->transform()->position({-2.0f + 4.0f * i, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size({4, 1, 4});
    }
    // Each row stands across the seam of two boxes; the rows take turns when made.
    std::vector<Rigidbody*> first, second;
    // The first row stands at -1, 0 and 1 and the second at 7, 8 and 9, so the middle ball of each
    // rests on two boxes. Taking turns mixes the rows in creation order, so bodies of one island
    // are not next to each other.
    for (int i = 0; i < 3; ++i) {
        first.push_back(Ball("F", {-1.0f + 1.0f * i, 0.5f, 0})->GetComponent<Rigidbody>());
        second.push_back(Ball("S", {7.0f + 1.0f * i, 0.5f, 0})->GetComponent<Rigidbody>());
    }
    Frames(250);
    for (Rigidbody* b : first) ASSERT_TRUE(b->IsSleeping());
    for (Rigidbody* b : second) {
        ASSERT_TRUE(b->IsSleeping());
        EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
    }
    // The ball at one end of the row is woken. The one at 7 touches it only through the middle
    // ball, yet must be awake after a single step.
    second[2]->WakeUp();
    Frames(1);
    for (Rigidbody* b : second) EXPECT_FALSE(b->IsSleeping());
    for (Rigidbody* b : first) EXPECT_TRUE(b->IsSleeping());
    Frames(250);
    for (Rigidbody* b : second) EXPECT_TRUE(b->IsSleeping());
}

// The first step takes the ball to 0.02. After the move to 10 the next step must go on from there
// with the speed kept, to 10.02; a write-back of the old pose would give 0.04.
TEST_F(PhysicsTest, TeleportingTheTransformMovesTheBody) {
    Physics::gravity({0, 0, 0});
    GameObject* ball = Ball("Ball", {0, 0, 0});
    ball->GetComponent<Rigidbody>()->velocity({1, 0, 0});
    Frames(1);
    ball->transform()->position({10, 0, 0});
    Frames(1);
    EXPECT_NEAR(ball->transform()->position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->position().x, 10.02f, 1e-4f);
}

// Queries sync only what moved since the last sync; whatever comes, changes or moves in
// between is still seen by the next one.
TEST_F(PhysicsTest, QueriesSeeEveryChangeSinceTheLastSync) {
    GameObject* island = scene.CreateGameObject("Island");
    GameObject* tile = scene.CreateGameObject("Tile", island->transform());
    tile->transform()->localPosition({0, -1, 0});
    auto* box = tile->AddComponent<BoxCollider>();
    GameObject* body = scene.CreateGameObject("Body");
    body->transform()->position({5, -1, 0});
    RaycastHit hit;
    // Gives the object straight below x within 2 units, or null. It runs no frame, so each call
    // tests the sync that the query does itself.
    const auto down = [&](float x) {
        return Physics::Raycast(scene, {x, 0, 0}, {0, -1, 0}, hit, 2.0f) ? hit.collider->gameObject() : nullptr;
    };
    EXPECT_EQ(down(0), tile);
    EXPECT_EQ(down(0), tile) << "nothing moved";
    // Only the parent moves. The tile's local values stay the same, so the sync has to notice a
    // change in its world pose.
    island->transform()->position({2, 0, 0});
    EXPECT_EQ(down(0), nullptr) << "the parent moved";
    EXPECT_EQ(down(2), tile);
    // A body added to an object that does not move is placed by the next query.
    body->AddComponent<SphereCollider>();
    body->AddComponent<Rigidbody>()->isKinematic(true);
    EXPECT_EQ(down(5), body);
    EXPECT_EQ(down(0), nullptr);
    Frames(2);
    EXPECT_EQ(down(5), body) << "a kinematic body stays where its transform is";
    body->transform()->position({7, -1, 0});
    EXPECT_EQ(down(7), body);
    Frames(1);
    EXPECT_EQ(down(7), body);
    EXPECT_EQ(down(5), nullptr);
    // The tile now reaches from 1.5 to 2.5. Aiming at 2.3, off its centre, lets the same ray tell
    // the tile's width in the checks below.
    EXPECT_EQ(down(2.3f), tile);
    // The child's offset shrinks with its parent too: the tile is now about 0.1 wide around x = 2,
    // far from 2.3.
    island->transform()->localScale({0.1f, 0.1f, 0.1f});
    EXPECT_EQ(down(2.3f), nullptr) << "shrunk out of the ray's reach";
    island->transform()->localScale({1, 1, 1});
    // A width of 0.4 ends at 2.2, just short of the ray.
    box->size({0.4f, 1, 1});
    EXPECT_EQ(down(2.3f), nullptr) << "made narrower";
    box->size({1, 1, 1});
    EXPECT_EQ(down(2.3f), tile);
    box->center({0, 0, 3});
    EXPECT_EQ(down(2), nullptr) << "its centre moved";
    // Without the automatic sync the queries see the last synced poses until a sync.
    box->center({0, 0, 0});
    Physics::SyncTransforms(scene);
    // The sync by hand just before this makes sure that the pose held is the one at x = 2;
    // otherwise the stale answer expected below would depend on earlier queries.
    Physics::autoSyncTransforms(false);
    island->transform()->position({0, 0, 0});
    EXPECT_EQ(down(2), tile);
    Physics::SyncTransforms(scene);
    EXPECT_EQ(down(0), tile);
    // SetUp does not restore this, so it is put back for the tests that follow.
    Physics::autoSyncTransforms(true);
}

// Components that leave the contact callbacks empty are no longer called once that is known;
// the ones beside them still get every callback with the same records.
TEST_F(PhysicsTest, ObjectsWithoutContactCallbacksAreSkippedAndListenersBesideThemAreNot) {
    struct Quiet : platform::scene::Component {};
    std::vector<std::string> log;
    GameObject* ground = Ground();
    // The ground has only the quiet component at first, so its whole side of the pair can be
    // skipped, while on the ball a listener sits beside a quiet one.
    auto* quietGround = ground->AddComponent<Quiet>();
    GameObject* ball = Ball("Ball", {0, 0.6f, 0});
    auto* quietBall = ball->AddComponent<Quiet>();
    auto* ballLog = ball->AddComponent<ContactLog>(&log);
    Frames(30);
    EXPECT_EQ(log, std::vector<std::string>{"Ball.CollisionEnter(Ground)"});
    EXPECT_GT(ballLog->stays, 10);
    ASSERT_FALSE(ballLog->lastStay.contacts.empty());
    EXPECT_EQ(ballLog->lastStay.gameObject, ground);
    EXPECT_GT(ballLog->lastStay.contacts[0].normal.y, 0.9f);
    using C = platform::scene::Component::Contact;
    for (auto* quiet : {quietGround, quietBall}) {
        // Read after the 30 frames, as a component is found to ignore a callback only once it has
        // been called.
        EXPECT_TRUE(quiet->ignoresContact(C::kCollisionEnter));
        EXPECT_TRUE(quiet->ignoresContact(C::kCollisionStay));
    }
    // A listener added to the quiet ground while the ball rests on it hears the stays.
    auto* groundLog = ground->AddComponent<ContactLog>(&log);
    Frames(5);
    EXPECT_GT(groundLog->stays, 3);
    EXPECT_EQ(groundLog->lastStay.gameObject, ball);
    // The same contact as the ball's, with the normal turned round, since it always points towards
    // the receiver.
    EXPECT_LT(groundLog->lastStay.contacts[0].normal.y, -0.9f) << "seen from the ground";
    log.clear();
    ball->GetComponent<Rigidbody>()->velocity({0, 10, 0});
    Frames(10);
    // The listener added late gets the exit as well, although it was not there for the enter.
    EXPECT_EQ(log, (std::vector<std::string>{"Ground.CollisionExit(Ball)", "Ball.CollisionExit(Ground)"}));
}

// New colliders and bodies go into the world where their transforms are, not at the origin
// first.
TEST_F(PhysicsTest, ABodyEnabledAwayFromTheOriginIsThereAtOnce) {
    GameObject* ball = Ball("Ball", {7, 3, -2});
    EXPECT_EQ(ball->GetComponent<Rigidbody>()->position(), glm::vec3(7, 3, -2));
    RaycastHit hit;
    // Switched off before the wall is made, so the rays below cannot sync anything. They see only
    // what was put into the world when the components were enabled.
    Physics::autoSyncTransforms(false);
    GameObject* wall = scene.CreateGameObject("Wall");
    wall->transform()->position({0, 0, 9});
    wall->AddComponent<BoxCollider>();
    EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 5}, {0, 0, 1}, hit, 10.0f));
    EXPECT_TRUE(Physics::Raycast(scene, {7, 6, -2}, {0, -1, 0}, hit, 10.0f));
    Physics::autoSyncTransforms(true);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 6, 0}, {0, -1, 0}, hit, 10.0f)) << "nothing at the origin";
}

TEST_F(PhysicsTest, TheWorldGoesWithTheLastColliderAndTheSceneTearsDownCleanly) {
    GameObject* g = Ground();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    // The ball has a collider and a Rigidbody but counts once, since the two share one object in
    // the world.
    EXPECT_EQ(CollisionObjectCount(scene), 2);
    Frames(2);
    scene.Destroy(ball);
    // A frame is run after each Destroy before the count is read, so that the removal has been
    // carried out.
    Frames(1);
    EXPECT_EQ(CollisionObjectCount(scene), 1);
    scene.Destroy(g);
    Frames(1);
    EXPECT_EQ(CollisionObjectCount(scene), 0);
    // A collider added after the count fell to zero must start the physics of the same scene
    // again.
    Ball("Again", {0, 1, 0});
    Frames(1);
    EXPECT_EQ(CollisionObjectCount(scene), 1);
}

// What rides on a moving body (a trigger of its own object, a child's collider) is moved
// with it by every sync, also in steps where only the bodies moved.
TEST_F(PhysicsTest, WhatRidesOnAMovingBodyIsFoundWhereTheBodyIsNow) {
    Physics::gravity({0, 0, 0});
    struct Case {
        const char* what;
        // Adds the collider to a body that already exists and has none, and returns the object
        // that the ray must report: the body itself or its child.
        std::function<GameObject*(GameObject& body)> add;  // gives what the ray should hit
    };
    const Case cases[] = {
        {"a trigger of the body's object",
         [](GameObject& body) {
             body.AddComponent<SphereCollider>()->isTrigger(true);
             return &body;
         }},
        {"a child's collider",
         [this](GameObject& body) {
             GameObject* child = scene.CreateGameObject("Child", body.transform());
             child->AddComponent<BoxCollider>()->size({0.5f, 0.5f, 0.5f});
             return child;
         }},
    };
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* body = scene.CreateGameObject("Body");
        body->transform()->position({0, 0, z});
        auto* rb = body->AddComponent<Rigidbody>();
        GameObject* target = c.add(*body);
        rb->velocity({2, 0, 0});
        // 20 frames at 2 m/s carry the body 0.8 along x, enough for a ray at the start to pass
        // behind the collider.
        Frames(20);
        const float x = body->transform()->position().x;
        ASSERT_GT(x, 0.5f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(scene, {x, 5, z}, {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.collider->gameObject(), target);
        EXPECT_FALSE(Physics::Raycast(scene, {0, 5, z}, {0, -1, 0}, hit, 10.0f)) << "left behind at the start";
        // Bodies of earlier cases stay in the scene and keep moving along x, so each case gets its
        // own lane along z.
        z += 10.0f;
    }
}

// A moving body's box follows a turn or a new shape that game code gives it.
TEST_F(PhysicsTest, ABodyTurnedOrReshapedByGameCodeMeetsWhatItNowReaches) {
    Physics::gravity({0, 0, 0});
    struct Case {
        const char* what;
        // The turned body reaches 2 to each side along x, and after the quarter turn along z,
        // where the zone begins at 1.5 - 0.3 = 1.2. The other grows from a half length of 0.5 to 2
        // and so gets into the zone that begins at 1.5.
        float length;  // of the body along x
        glm::vec3 zone;
        std::function<void(GameObject& body)> change;
    };
    const Case cases[] = {
        {"turned a quarter round",
         4,
         {0, 0, 1.5f},
         [](GameObject& body) { body.transform()->rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))); }},
        {"made longer",
         1,
         {1.8f, 0, 0},
         [](GameObject& body) {
             body.GetComponent<BoxCollider>()->size({4, 0.2f, 0.2f});
         }},
    };
    float y = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        GameObject* zone = scene.CreateGameObject("Zone");
        zone->transform()->position(c.zone + glm::vec3(0, y, 0));
        zone->AddComponent<SphereCollider>()->radius(0.3f);
        zone->GetComponent<SphereCollider>()->isTrigger(true);
        zone->AddComponent<ContactLog>(&log);
        GameObject* body = scene.CreateGameObject("Body");
        body->transform()->position({0, y, 0});
        body->AddComponent<BoxCollider>()->size({c.length, 0.2f, 0.2f});
        auto* rb = body->AddComponent<Rigidbody>();
        // The constraint holds back only the simulation; a turn set by game code must still take
        // effect.
        rb->constraints(FreezeRotation);
        // Keeps the body out of the path for sleeping ones. In ten frames it rises just 0.01, too
        // little to bring it to the zone by itself.
        rb->velocity({0, 0.05f, 0});  // awake, all but still
        Frames(10);
        EXPECT_TRUE(log.empty());
        c.change(*body);
        Frames(2);
        EXPECT_EQ(log, std::vector<std::string>{"Zone.TriggerEnter(Body)"});
        // The next case is set up 10 higher, clear of the bodies and zones left behind.
        y += 10.0f;
    }
}

// A shape set up again to what it is keeps working; any real change of its size or its
// object's scale is seen, also with other changes in the same step.
TEST_F(PhysicsTest, ACollidersShapeFollowsEveryChangeOfItsSizeAndScale) {
    GameObject* tile = scene.CreateGameObject("Tile");
    tile->transform()->position({0, -0.5f, 0});
    auto* box = tile->AddComponent<BoxCollider>();
    RaycastHit hit;
    // The rays come down from y = 5 onto a tile whose top is at 0. At x = 1.5 they meet it only
    // while it is wide, and at x = 0 in every case, which shows that the shape has not been lost.
    const auto reaches = [&](float x) { return Physics::Raycast(scene, {x, 5, 0}, {0, -1, 0}, hit, 10.0f); };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool at1_5;  // whether a ray down at x = 1.5 meets the tile afterwards
    };
    // Each change builds on the one before, so the order matters. The centre of 0.1 is scaled
    // along with the size: at scale 4 the tile reaches from -1.6 to 2.4, and back at scale 1 from
    // -0.4 to 0.6.
    const Case cases[] = {
        {"set to the size it has",
         [&] {
             box->size({1, 1, 1});
         },
         false},
        {"made wider and a trigger",
         [&] {
             box->size({4, 1, 1});
             box->isTrigger(true);
         },
         true},
        {"solid again", [&] { box->isTrigger(false); }, true},
        {"made narrow again",
         [&] {
             box->size({1, 1, 1});
         },
         false},
        {"scaled up",
         [&] {
             tile->transform()->localScale({4, 1, 1});
         },
         true},
        {"centre moved at that scale",
         [&] {
             box->center({0.1f, 0, 0});
         },
         true},
        {"scaled back",
         [&] {
             tile->transform()->localScale({1, 1, 1});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The frame lets a physics step deal with the change first, so the rays also check that
        // the step left the new shape in place.
        Frames(1);
        EXPECT_TRUE(reaches(0.0f));
        EXPECT_EQ(reaches(1.5f), c.at1_5);
    }
}

}  // namespace
