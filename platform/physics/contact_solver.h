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

    // One constraint row. Side A always belongs to a body that moves; side B may be the
    // fixed body (no side), a body that cannot turn, or any other.
    struct Row {
        btVector3 normal1, cross1, normal2, cross2;  // Bullet's contact normals and relpos x normal
        btVector3 angular1, angular2;                // Bullet's angular components
        btVector3 linear1, linear2;                  // normal times the body's inverse mass
        float applied, push, friction, jacInv, rhs, rhsPenetration, cfm, lower, upper;
        float zero1, zero2;    // cross . (0,0,0): what the angular half adds for a body that cannot turn
        double residualScale;  // 1 / jacInv, in double as Bullet works out residuals
        int a, b;
        int link;  // a contact's first friction row; a friction row's contact
        std::uint8_t kind;
        btManifoldPoint* point;
    };

private:
    bool Covers(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                int numConstraints, const btContactSolverInfo& info) const;
    int BodyOf(btCollisionObject& o, btScalar timeStep);
    void InitBody(btSolverBody& s, btRigidBody* rb, btScalar timeStep);
    void Convert(btPersistentManifold& m, const btContactSolverInfo& info);
    void SetupContact(Row& c, btManifoldPoint& cp, const btVector3& relPos1, const btVector3& relPos2,
                      const btContactSolverInfo& info);
    void AddFriction(const btVector3& dir, int contact, btManifoldPoint& cp, const btVector3& relPos1,
                     const btVector3& relPos2, btScalar relaxation);
    void Finish(Row& r, bool contact);
    void Iterate(int numBodies, btCollisionObject** bodies, int numManifolds, const btContactSolverInfo& info);
    void WriteBack(const btContactSolverInfo& info);

    Counts counts_;
    std::vector<Row> contacts_;
    std::vector<Row> frictions_;
};

}  // namespace platform::physics::detail
