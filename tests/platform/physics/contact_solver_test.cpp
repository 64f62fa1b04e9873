// The contact solver against Bullet's own: two worlds built alike, one solved by Bullet's
// btSequentialImpulseConstraintSolver and one by ContactSolver, must agree bit for bit after
// every step in every body's pose and velocities and every point's impulses and friction
// directions. The reference is whatever Bullet is installed, so a Bullet that solves
// differently fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/contact_solver.h"
#include "platform/physics/hex_prism_shape.h"

namespace {

using platform::physics::detail::ContactSolver;
using platform::physics::detail::HexPrismShape;
using platform::physics::detail::UseHexPrismAlgorithms;

// One world with the objects a case adds.
class Sim {
public:
    explicit Sim(std::unique_ptr<btConstraintSolver> solver) : solver_(std::move(solver)) {
        // Both worlds get the same collision algorithms, so their contacts start out alike and a
        // difference can come only from the solver. They are registered before any object is
        // added.
        UseHexPrismAlgorithms(dispatcher_);
        world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, solver_.get(), &config_);
        world_->setGravity(btVector3(0, -9.81f, 0));
        // Bullet's default is 10 passes. The number must be the same in both worlds, because every
        // pass changes the impulses.
        world_->getSolverInfo().m_numIterations = 5;
    }
    // The world keeps raw pointers to its objects, which are destroyed before it, so they are
    // taken out first. Going backwards keeps the index valid while the array shrinks.
    ~Sim() {
        for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
            world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
    }
    btDiscreteDynamicsWorld& world() { return *world_; }
    btConstraintSolver& solver() { return *solver_; }

    // A hex tile (a plain static object) with its top at y.
    btCollisionObject* Tile(float x, float top, float z, float friction = 0.5f, float restitution = 0) {
        auto* shape = Keep(std::make_unique<HexPrismShape>(1.0f, 1.0f, 1.0f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        // The prism is one unit high and centred on its origin, so a top at 0 puts the origin at
        // -0.5.
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, top - 0.5f, z)));
        o->setFriction(friction);
        o->setRestitution(restitution);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world_->addCollisionObject(o.get());
        objects_.push_back(std::move(o));
        // Growing the vector moves the owning pointers, not the objects, so the returned pointer
        // stays good for the life of the Sim.
        return objects_.back().get();
    }
    // A body; mass 0 makes a static body, kinematic one that moves by its pose.
    btRigidBody* Body(std::unique_ptr<btCollisionShape> shapeOwner, float mass, const btVector3& at,
                      const btQuaternion& turn = btQuaternion::getIdentity(), bool kinematic = false) {
        btCollisionShape* shape = Keep(std::move(shapeOwner));
        btVector3 inertia(0, 0, 0);
        // For mass 0 the inertia stays zero; Bullet treats such a body as immovable.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(turn, at);
        info.m_friction = 0.5f;
        auto body = std::make_unique<btRigidBody>(info);
        // Clears all rigid-body flags, including the gyroscopic force that Bullet switches on by
        // default.
        body->setFlags(0);
        if (kinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // This has to come before addRigidBody, which puts bodies of mass 0 to sleep; Bullet
            // does not let that replace DISABLE_DEACTIVATION.
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        world_->addRigidBody(body.get());
        btRigidBody* raw = body.get();
        objects_.push_back(std::move(body));
        return raw;
    }
    // A walker: an upright capsule that neither turns nor moves up or down.
    btRigidBody* Walker(const btVector3& at, const btVector3& velocity) {
        // The capsule's half height is 0.5 + 0.3 = 0.8. A walker placed at y 0.78 therefore stands
        // 0.02 deep in a floor whose top is at 0.
        btRigidBody* b = Body(std::make_unique<btCapsuleShape>(0.3f, 1.0f), 1.0f, at);
        b->setAngularFactor(btVector3(0, 0, 0));
        // With y locked, neither gravity nor the contacts can lift or sink the walker, so its
        // overlap with the floor lasts from step to step.
        b->setLinearFactor(btVector3(1, 0, 1));
        b->setLinearVelocity(velocity);
        // A walker that stands still would otherwise fall asleep and drop out of the solving.
        b->setActivationState(DISABLE_DEACTIVATION);
        return b;
    }

private:
    template <class T>
    T* Keep(std::unique_ptr<T> shape) {
        // Collision objects only borrow their shape, so the Sim holds it for as long as they live.
        // The template hands back the concrete type it was given.
        T* raw = shape.get();
        shapes_.push_back(std::move(shape));
        return raw;
    }

    // The order of these members matters. They are destroyed from the bottom up: objects before
    // the shapes they point to, then the world before the solver, broadphase, dispatcher and
    // configuration it uses.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// The argument is half an edge: Box(0.3f) is 0.6 wide.
std::unique_ptr<btCollisionShape> Box(float h) { return std::make_unique<btBoxShape>(btVector3(h, h, h)); }
std::unique_ptr<btCollisionShape> Ball(float r) { return std::make_unique<btSphereShape>(r); }

// Floats compared by their bits.
void Same(const char* what, const float* a, const float* b, int n, std::ostringstream& out) {
    // Comparing bytes tells 0.0 from -0.0 and accepts equal NaNs, which == would not. The printed
    // pairs have the stream's default six digits, so two values that differ only in their last
    // bits can look the same in the message.
    if (std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(n)) == 0) return;
    out << what << ":";
    for (int i = 0; i < n; ++i) out << " " << a[i] << "/" << b[i];
    out << "\n";
}
void Same(const char* what, const btVector3& a, const btVector3& b, std::ostringstream& out) {
    // Only x, y and z are compared. The fourth float is padding and may differ without meaning
    // anything.
    Same(what, a.m_floats, b.m_floats, 3, out);
}

// Differences between the two worlds; empty when they agree to the bit.
std::string Compare(btDiscreteDynamicsWorld& ref, btDiscreteDynamicsWorld& own, bool& anyImpulse) {
    std::ostringstream out;
    const int n = ref.getNumCollisionObjects();
    if (n != own.getNumCollisionObjects()) return "object counts differ";
    for (int i = 0; i < n; ++i) {
        // Objects are paired by index, which works because both worlds are built by the same calls
        // in the same order.
        const btCollisionObject* a = ref.getCollisionObjectArray()[i];
        const btCollisionObject* b = own.getCollisionObjectArray()[i];
        std::ostringstream at;
        const btTransform& ta = a->getWorldTransform();
        const btTransform& tb = b->getWorldTransform();
        for (int r = 0; r < 3; ++r) Same("basis", ta.getBasis()[r], tb.getBasis()[r], at);
        Same("origin", ta.getOrigin(), tb.getOrigin(), at);
        if (a->getActivationState() != b->getActivationState()) at << "activation\n";
        // Tiles are plain collision objects, for which upcast gives null; they have no velocities
        // to compare.
        if (const btRigidBody* ra = btRigidBody::upcast(a)) {
            const btRigidBody* rb = btRigidBody::upcast(b);
            Same("linear velocity", ra->getLinearVelocity(), rb->getLinearVelocity(), at);
            Same("angular velocity", ra->getAngularVelocity(), rb->getAngularVelocity(), at);
        }
        if (!at.str().empty()) out << "object " << i << ": " << at.str();
    }
    btDispatcher& da = *ref.getDispatcher();
    btDispatcher& db = *own.getDispatcher();
    // Without equal counts the manifolds cannot be paired by index, but the object differences
    // found so far are still returned.
    if (da.getNumManifolds() != db.getNumManifolds()) return out.str() + "manifold counts differ\n";
    for (int i = 0; i < da.getNumManifolds(); ++i) {
        const btPersistentManifold& ma = *da.getManifoldByIndexInternal(i);
        const btPersistentManifold& mb = *db.getManifoldByIndexInternal(i);
        if (ma.getNumContacts() != mb.getNumContacts()) {
            out << "manifold " << i << ": point counts differ\n";
            continue;
        }
        for (int j = 0; j < ma.getNumContacts(); ++j) {
            const btManifoldPoint& pa = ma.getContactPoint(j);
            const btManifoldPoint& pb = mb.getContactPoint(j);
            // Collects the differences of one point, so that the manifold and point numbers are
            // printed only when there are some.
            std::ostringstream at;
            Same("applied", &pa.m_appliedImpulse, &pb.m_appliedImpulse, 1, at);
            Same("lateral 1", &pa.m_appliedImpulseLateral1, &pb.m_appliedImpulseLateral1, 1, at);
            Same("lateral 2", &pa.m_appliedImpulseLateral2, &pb.m_appliedImpulseLateral2, 1, at);
            Same("direction 1", pa.m_lateralFrictionDir1, pb.m_lateralFrictionDir1, at);
            Same("direction 2", pa.m_lateralFrictionDir2, pb.m_lateralFrictionDir2, at);
            Same("distance", &pa.m_distance1, &pb.m_distance1, 1, at);
            // Impulses stay on the points only with warm starting; friction directions always.
            if (pa.m_appliedImpulse != 0 || !pa.m_lateralFrictionDir1.fuzzyZero()) anyImpulse = true;
            if (!at.str().empty()) out << "manifold " << i << " point " << j << ": " << at.str();
        }
    }
    return out.str();
}

// One scenario for the comparison. The test calls build and settings once for each of the two
// worlds, and everyStep for both before every step. The callbacks must therefore depend only on
// their arguments; shared counters or random numbers would make the worlds differ by themselves.
struct Case {
    const char* name;
    std::function<void(Sim&)> build;
    std::function<void(Sim&, int)> everyStep;  // forces and such before a step; may be empty
    bool ownPath;                              // the contact solver's own path solves it (else Bullet's does)
    // The default lets a case leave out its settings and keep those of the Sim.
    std::function<void(btContactSolverInfo&)> settings = {};
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ContactSolverOracle : public testing::TestWithParam<Case> {};

TEST_P(ContactSolverOracle, MatchesBulletBitForBit) {
    const Case& c = GetParam();
    Sim ref(std::make_unique<btSequentialImpulseConstraintSolver>());
    Sim own(std::make_unique<ContactSolver>());
    for (Sim* s : {&ref, &own}) {
        c.build(*s);
        if (c.settings) c.settings(s->world().getSolverInfo());
    }
    bool anyImpulse = false;
    // 90 steps of 1/60 s are 1.5 s, so small differences have time to grow. Both worlds take a
    // step before they are compared.
    for (int step = 0; step < 90; ++step) {
        for (Sim* s : {&ref, &own}) {
            if (c.everyStep) c.everyStep(*s, step);
            // With 0 substeps Bullet advances by exactly the given time in one step, with no
            // leftover time and no interpolation.
            s->world().stepSimulation(1.0f / 60.0f, 0);
        }
        const std::string diff = Compare(ref.world(), own.world(), anyImpulse);
        // Stops at the first difference, since the later ones would mostly follow from it.
        ASSERT_EQ(diff, "") << "after step " << step;
    }
    // Two worlds in which nothing ever collides would agree too and prove nothing.
    EXPECT_TRUE(anyImpulse) << "nothing touched";
    const ContactSolver::Counts& counts = static_cast<ContactSolver&>(own.solver()).counts();
    if (c.ownPath) {
        // Matching results alone would not show which path produced them: a case that silently
        // went to Bullet's solver would agree trivially. The counts settle it.
        EXPECT_GT(counts.own, 0);
        EXPECT_EQ(counts.bullet, 0);
    } else {
        EXPECT_GT(counts.bullet, 0);  // batches before the first touch have nothing it lacks
    }
}

void Floor(Sim& s, float friction = 0.5f, float restitution = 0) {
    // Makes 25 tiles, so the first body added after the floor has index 25. Odd columns are
    // shifted by half a row: the tile for x = 1, z = 0 is centred at (1.5, 0.87). x & 1 is 1 for
    // -1 as well.
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z) s.Tile(1.5f * x, 0, 1.74f * z + (x & 1) * 0.87f, friction, restitution);
}

// One solve of everything the world has, as a caller that never announces its solves
// (prepareSolve) makes it.
void SolveAll(btDiscreteDynamicsWorld& world, btConstraintSolver& solver) {
    btAlignedObjectArray<btCollisionObject*> bodies;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i)
        if (!world.getCollisionObjectArray()[i]->isStaticOrKinematicObject())
            bodies.push_back(world.getCollisionObjectArray()[i]);
    btDispatcher& dispatcher = *world.getDispatcher();
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        manifolds.push_back(dispatcher.getManifoldByIndexInternal(i));
    // Taking the address of element 0 needs both lists to be non-empty, so the world must have a
    // moving body and at least one manifold.
    solver.solveGroup(&bodies[0], bodies.size(), &manifolds[0], manifolds.size(), nullptr, 0, world.getSolverInfo(),
                      nullptr, &dispatcher);
}

TEST(ContactSolver, SolvesWithoutBeingPrepared) {
    Sim ref(std::make_unique<btSequentialImpulseConstraintSolver>());
    Sim own(std::make_unique<ContactSolver>());
    for (Sim* s : {&ref, &own}) {
        Floor(*s);
        for (int i = 0; i < 8; ++i) s->Walker(btVector3(-2.5f + 0.7f * i, 0.78f, 0.2f * i), btVector3(1, 0, -0.5f));
        // The steps give the walkers their contacts and stored impulses, which the separate
        // solvers below then start from.
        for (int step = 0; step < 5; ++step) s->world().stepSimulation(1.0f / 60.0f, 0);
    }
    btSequentialImpulseConstraintSolver bullet;
    // This solver has not been through a world step, so nothing has prepared it for the solve.
    ContactSolver fresh;
    SolveAll(ref.world(), bullet);
    SolveAll(own.world(), fresh);
    bool anyImpulse = false;
    EXPECT_EQ(Compare(ref.world(), own.world(), anyImpulse), "");
    EXPECT_TRUE(anyImpulse);
    // One solveGroup call counts as one solve, on its own path.
    EXPECT_EQ(fresh.counts().own, 1);
}

const Case kCases[] = {
    {"WalkersOnTiles",
     [](Sim& s) {
         Floor(s);
         // Standing a little into the tiles, as walkers with frozen height rest.
         for (int i = 0; i < 6; ++i)
             s.Walker(btVector3(-2.5f + i, 0.78f, 0.3f * i), btVector3(1.5f - 0.5f * i, 0, 0.7f - 0.3f * i));
         s.Walker(btVector3(0.2f, 0.79f, -2.0f), btVector3(0, 0, 0));  // standing still
     },
     {},
     true},
    {"WalkerPushesWalker",
     [](Sim& s) {
         // Half an edge is 4 and the centre is at -4, so the top is at 0. This floor is a rigid
         // body, unlike the tiles.
         s.Body(Box(4), 0, btVector3(0, -4, 0));  // a static body as the floor
         s.Walker(btVector3(-1, 0.79f, 0), btVector3(3, 0, 0.1f));
         s.Walker(btVector3(0, 0.79f, 0), btVector3(0, 0, 0));
     },
     [](Sim& s, int) {
         // Index 0 is the floor, 1 the pusher and 2 the walker it runs into.
         btRigidBody* pusher = btRigidBody::upcast(s.world().getCollisionObjectArray()[1]);
         // Bullet clears forces after a step, so a lasting push has to be applied again before
         // each one.
         pusher->applyCentralForce(btVector3(20, 0, 0));
     },
     true},
    {"PickupsFallOntoTiles",
     [](Sim& s) {
         Floor(s);
         // The tilt makes the box land on an edge or corner, so that the contacts turn it as well
         // as stop it.
         s.Body(Box(0.25f), 1, btVector3(0.3f, 1.2f, 0.1f), btQuaternion(btVector3(1, 0, 1).normalized(), 0.6f));
         s.Body(Ball(0.3f), 2, btVector3(-1.4f, 0.9f, 0.9f))->setAngularVelocity(btVector3(0, 2, 5));
         s.Body(Box(0.2f), 0.5f, btVector3(1.6f, 2.0f, -0.4f))->setLinearVelocity(btVector3(-1, 0, 0));
     },
     {},
     true},
    {"DeepPenetration",
     [](Sim& s) {
         Floor(s);
         // The bottom starts at 0.1 - 0.3 = -0.2, well past the 0.04 of depth at which Bullet's
         // default settings begin to use split impulse.
         s.Body(Box(0.3f), 1, btVector3(0, 0.1f, 0));  // mostly inside a tile: split impulse
         s.Walker(btVector3(1.5f, 0.6f, 0.87f), btVector3(0.5f, 0, 0));
     },
     {},
     true},
    {"Bouncing",
     [](Sim& s) {
         Floor(s, 0.4f, 0.8f);
         // Bullet multiplies the two restitutions: 0.8 * 0.9 = 0.72 of the speed comes back.
         btRigidBody* ball = s.Body(Ball(0.25f), 1, btVector3(0, 1.5f, 0));
         ball->setRestitution(0.9f);
         ball->setLinearVelocity(btVector3(0.5f, -3, 0));
     },
     {},
     true},
    {"WithoutFriction",
     [](Sim& s) {
         // Friction is multiplied as well, so a zero on either side gives none.
         Floor(s, 0);
         s.Walker(btVector3(0, 0.78f, 0), btVector3(2, 0, 1))->setFriction(0);
         s.Body(Box(0.3f), 1, btVector3(1, 0.5f, 1))->setFriction(0);
     },
     {},
     true},
    {"TorqueAndForce",
     [](Sim& s) {
         Floor(s);
         s.Body(Box(0.3f), 1, btVector3(0, 0.32f, 0));
     },
     [](Sim& s, int step) {
         // Index 25 is the box, the first object after the 25 tiles.
         btRigidBody* box = btRigidBody::upcast(s.world().getCollisionObjectArray()[25]);
         // The extra torque on every seventh step keeps the load from being constant.
         box->applyTorque(btVector3(0, 3, step % 7 == 0 ? 1.0f : 0.0f));
         box->applyCentralForce(btVector3(2, 0, 0));
         // Applying a force does not wake a sleeping body, so it is woken explicitly.
         box->activate();
     },
     true},
    {"GoesToSleep",
     [](Sim& s) {
         Floor(s);
         s.Body(Box(0.3f), 1, btVector3(0, 0.31f, 0))->setSleepingThresholds(0.5f, 0.5f);
         s.Body(Box(0.3f), 1, btVector3(1.5f, 0.6f, 0.87f));
     },
     {},
     true},
    {"IslandByIsland",
     [](Sim& s) {
         // The three bodies stand apart and form separate islands. With a minimum batch size of 1
         // Bullet hands them over one by one instead of merging them, so the solver is called
         // several times in one step.
         Floor(s);
         s.Walker(btVector3(-1.5f, 0.78f, 0), btVector3(1, 0, 0));
         s.Body(Ball(0.3f), 1, btVector3(1.5f, 0.5f, 0.87f));
         s.Body(Box(0.25f), 1, btVector3(0, 0.6f, -1.7f));
     },
     {},
     true,
     [](btContactSolverInfo& info) { info.m_minimumSolverBatchSize = 1; }},
    {"WithoutSplitImpulse",
     [](Sim& s) {
         // The box starts as deep as in DeepPenetration, but here the correction goes into the
         // real velocity.
         Floor(s);
         s.Body(Box(0.3f), 1, btVector3(0, 0.1f, 0));
         s.Walker(btVector3(1.5f, 0.78f, 0.87f), btVector3(-1, 0, 0));
     },
     {},
     true,
     [](btContactSolverInfo& info) { info.m_splitImpulse = 0; }},
    {"WithoutWarmStarting",
     [](Sim& s) {
         // SOLVER_SIMD alone leaves out the warm-starting flag of the default mode, so every step
         // starts from zero impulses. The friction directions then have to show that something
         // touched.
         Floor(s);
         s.Walker(btVector3(0, 0.78f, 0), btVector3(1, 0, 1));
         s.Body(Ball(0.3f), 1, btVector3(1.5f, 0.6f, 0.87f));
     },
     {},
     true,
     [](btContactSolverInfo& info) { info.m_solverMode = SOLVER_SIMD; }},
    {"StopsAtResidual",  // the residuals decide how many passes run
     [](Sim& s) {
         Floor(s);
         for (int i = 0; i < 4; ++i) s.Walker(btVector3(-1.5f + i, 0.78f, 0), btVector3(0.5f * i, 0, 0.2f));
         s.Body(Box(0.25f), 1, btVector3(0.4f, 0.4f, 1.2f));
     },
     {},
     true,
     [](btContactSolverInfo& info) {
         // Allows up to 12 passes, but stops as soon as the residual is no more than 1e-6. The two
         // solvers must also agree on the residual, or one would run a pass more than the other.
         info.m_numIterations = 12;
         info.m_leastSquaresResidualThreshold = 1e-6f;
     }},
    {"TwoFrictionDirections",
     [](Sim& s) {
         // From here on the cases use features for which the solver is expected to fall back on
         // Bullet's path.
         Floor(s);
         s.Body(Box(0.3f), 1, btVector3(0, 0.31f, 0))->setLinearVelocity(btVector3(1, 0, 0));
     },
     {},
     false,
     [](btContactSolverInfo& info) { info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS; }},
    {"KinematicPusher",
     [](Sim& s) {
         Floor(s);
         s.Body(Box(0.3f), 1, btVector3(0, 0.31f, 0));
         // The pusher reaches to -0.6 + 0.3 = -0.3, just where the box begins, so the faces touch
         // from the start.
         s.Body(Box(0.3f), 0, btVector3(-0.6f, 0.31f, 0), btQuaternion::getIdentity(), true);
     },
     [](Sim& s, int step) {
         // After the 25 tiles, index 25 is the box and 26 the pusher.
         btCollisionObject* pusher = s.world().getCollisionObjectArray()[26];
         btTransform t = pusher->getWorldTransform();
         // The position is worked out from the step number rather than added up, so both worlds
         // get identical bits; at step 10 it is -0.5.
         t.setOrigin(btVector3(-0.6f + 0.01f * step, 0.31f, 0));
         pusher->setWorldTransform(t);
         pusher->setInterpolationWorldTransform(t);
     },
     false},
    {"RollingFriction",
     [](Sim& s) {
         Floor(s);
         btRigidBody* ball = s.Body(Ball(0.3f), 1, btVector3(0, 0.3f, 0));
         // Rolling friction is zero by default, so this call alone brings the feature into play.
         ball->setRollingFriction(0.1f);
         ball->setLinearVelocity(btVector3(2, 0, 0));
     },
     {},
     false},
    {"AnisotropicFriction",
     [](Sim& s) {
         Floor(s);
         btRigidBody* box = s.Body(Box(0.3f), 1, btVector3(0, 0.31f, 0));
         // Friction is cut to a fifth along the box's own z axis. The diagonal velocity below
         // makes both axes count.
         box->setAnisotropicFriction(btVector3(1, 1, 0.2f));
         box->setLinearVelocity(btVector3(1, 0, 1));
     },
     {},
     false},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ContactSolverOracle, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
