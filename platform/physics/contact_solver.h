#pragma once

// The physics step's constraint solver: Bullet's sequential impulse solver, with a path of
// its own for batches of plain contacts that gives the same bits without Bullet's generic
// rows (function pointers, angular halves of bodies that cannot turn, the fixed body).

#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace platform::physics::detail {

class ContactSolver final : public btSequentialImpulseConstraintSolver {
public:
    // Which path solved how many batches (for tests).
    struct Counts {
        int own = 0;
        int bullet = 0;
    };

    // Bullet sizes its pools to each step's contacts exactly, so a step with more points than
    // any before takes new blocks: the pools get room for the most points the world's
    // manifolds can hold before every solve.
    void prepareSolve(int numBodies, int numManifolds) override;
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;

    const Counts& counts() const { return counts_; }

    // One constraint row. Side 0 always belongs to a body that moves; side 1 may be the
    // fixed body (no side), a body that cannot turn, or any other.
    struct Row {
        btVector3 normal[2], cross[2];  // Bullet's contact normals and relpos x normal
        btVector3 angular[2];           // Bullet's angular components (of sides that turn)
        btVector3 linear[2];            // normal times the body's inverse mass
        float applied, push, friction, jacInv, rhs, rhsPenetration, cfm, lower, upper;
        float zero[2];         // cross . (0,0,0): what the angular half adds for a body that cannot turn
        double residualScale;  // 1 / jacInv, in double as Bullet works out residuals
        int body[2];
        btSolverBody* at[2];  // the bodies in the pool, once it is complete
        int link;             // a contact's friction row; a friction row's contact
        std::uint8_t kind;
        btManifoldPoint* point;
    };
    struct Part;

private:
    struct Rows {
        Row* first;
        int n;
        Row* begin() const { return first; }
        Row* end() const { return first + n; }
    };
    Rows Contacts() { return {contacts_.data(), numContacts_}; }
    Rows Frictions() { return {frictions_.data(), numFrictions_}; }
    bool Covers(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                int numConstraints, const btContactSolverInfo& info, int& points) const;
    int BodyOf(btCollisionObject& o, btScalar timeStep);
    void InitBody(btSolverBody& s, btRigidBody* rb, btScalar timeStep);
    void Convert(btPersistentManifold& m, const btContactSolverInfo& info);
    void SetupContact(Row& c, btManifoldPoint& cp, const Part& p0, const Part& p1, const btVector3& relPos1,
                      const btVector3& relPos2, const btContactSolverInfo& info);
    void SetupFriction(Row& f, const btVector3& dir, btManifoldPoint& cp, const Part& p0, const Part& p1,
                       const btVector3& relPos1, const btVector3& relPos2, btScalar relaxation);
    void Iterate(int numBodies, btCollisionObject** bodies, int numManifolds, const btContactSolverInfo& info);
    void WriteBack(const btContactSolverInfo& info);

    Counts counts_;
    std::vector<Row> contacts_;  // sized for the most points; the first numContacts_ in use
    std::vector<Row> frictions_;
    int numContacts_ = 0;
    int numFrictions_ = 0;
};

}  // namespace platform::physics::detail
