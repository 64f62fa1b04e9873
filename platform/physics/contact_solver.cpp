// Growing the body pool copies Bullet's solver bodies, some of whose fields are not set yet
// (GCC cannot see that every one is set before it is read).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "platform/physics/contact_solver.h"

#include <utility>

// Every operation below repeats one of Bullet's (3.24, built without SSE) on the same floats in
// the same order, so that velocities, poses and the points' impulses come out bit for bit as
// Bullet's own solver leaves them. Where the order looks odd, it is Bullet's.

namespace platform::physics::detail {
namespace {

constexpr int kSupportedModes = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
constexpr int kGyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                            BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;

// Row kinds: bit 0 says side A turns; the rest says what side B is.
enum : std::uint8_t { kTurnA = 1, kFrozenB = 2, kTurnB = 4 };

template <class T>
void Keep(btAlignedObjectArray<T>& pool, int need) {
    if (pool.capacity() < need) pool.reserve(need + need / 4);
}
template <class T>
void Keep(std::vector<T>& rows, int need) {
    if (static_cast<int>(rows.capacity()) < need) rows.reserve(static_cast<std::size_t>(need + need / 4));
}

bool Turns(const btSolverBody& s) {
    const btVector3& f = s.m_angularFactor;
    return !(f.x() == 0 && f.y() == 0 && f.z() == 0);
}

// Bullet's contact and friction rows (gResolveSingleConstraintRowLowerLimit/Generic and the
// split impulse's gResolveSplitPenetrationImpulse, scalar versions). A side of a body that
// cannot turn keeps its angular change at (0,0,0), so its angular product is the row's zero;
// the fixed body's side adds +0 to the velocity change and takes no impulse.
template <bool Generic, bool Split, std::uint8_t Kind>
float Resolve(ContactSolver::Row& c, btSolverBody* bodies) {
    constexpr bool turnA = Kind & kTurnA;
    constexpr bool hasB = Kind & (kFrozenB | kTurnB);
    constexpr bool turnB = Kind & kTurnB;
    btSolverBody& a = bodies[c.a];
    float& applied = Split ? c.push : c.applied;
    const btVector3& linA = Split ? a.internalGetPushVelocity() : a.internalGetDeltaLinearVelocity();
    const btVector3& angA = Split ? a.internalGetTurnVelocity() : a.internalGetDeltaAngularVelocity();
    float delta = (Split ? c.rhsPenetration : c.rhs) - applied * c.cfm;
    const float dv1 = c.normal1.dot(linA) + (turnA ? c.cross1.dot(angA) : c.zero1);
    delta -= dv1 * c.jacInv;
    btSolverBody* b = nullptr;
    if constexpr (hasB) {
        b = &bodies[c.b];
        const btVector3& linB = Split ? b->internalGetPushVelocity() : b->internalGetDeltaLinearVelocity();
        const btVector3& angB = Split ? b->internalGetTurnVelocity() : b->internalGetDeltaAngularVelocity();
        const float dv2 = c.normal2.dot(linB) + (turnB ? c.cross2.dot(angB) : c.zero2);
        delta -= dv2 * c.jacInv;
    }
    const float sum = applied + delta;
    if (sum < c.lower) {
        delta = c.lower - applied;
        applied = c.lower;
    } else if (Generic && sum > c.upper) {
        delta = c.upper - applied;
        applied = c.upper;
    } else {
        applied = sum;
    }
    btVector3& outLinA = Split ? a.internalGetPushVelocity() : a.internalGetDeltaLinearVelocity();
    outLinA += c.linear1 * delta * a.m_linearFactor;
    if constexpr (turnA) {
        btVector3& outAngA = Split ? a.internalGetTurnVelocity() : a.internalGetDeltaAngularVelocity();
        outAngA += c.angular1 * (delta * a.m_angularFactor);
    }
    if constexpr (hasB) {
        btVector3& outLinB = Split ? b->internalGetPushVelocity() : b->internalGetDeltaLinearVelocity();
        outLinB += c.linear2 * delta * b->m_linearFactor;
        if constexpr (turnB) {
            btVector3& outAngB = Split ? b->internalGetTurnVelocity() : b->internalGetDeltaAngularVelocity();
            outAngB += c.angular2 * (delta * b->m_angularFactor);
        }
    }
    return static_cast<float>(delta * c.residualScale);
}

template <bool Generic, bool Split>
float Resolve(ContactSolver::Row& c, btSolverBody* bodies) {
    switch (c.kind) {
        case 0: return Resolve<Generic, Split, 0>(c, bodies);
        case kTurnA: return Resolve<Generic, Split, kTurnA>(c, bodies);
        case kFrozenB: return Resolve<Generic, Split, kFrozenB>(c, bodies);
        case kFrozenB | kTurnA: return Resolve<Generic, Split, kFrozenB | kTurnA>(c, bodies);
        case kTurnB: return Resolve<Generic, Split, kTurnB>(c, bodies);
        default: return Resolve<Generic, Split, kTurnB | kTurnA>(c, bodies);
    }
}

float Max(float a, float b) { return a > b ? a : b; }  // btMax

}  // namespace

void ContactSolver::prepareSolve(int numBodies, int numManifolds) {
    Keep(m_tmpSolverBodyPool, numBodies + 1);
    const int points = numManifolds * MANIFOLD_CACHE_SIZE;
    Keep(m_tmpSolverContactConstraintPool, points);
    Keep(m_orderTmpConstraintPool, points);
    // Up to two friction directions per point.
    Keep(m_tmpSolverContactFrictionConstraintPool, 2 * points);
    Keep(m_orderFrictionConstraintPool, 2 * points);
    Keep(contacts_, points);
    Keep(frictions_, points);
}

btScalar ContactSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                   int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                   const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                   btDispatcher* dispatcher) {
    if (!Covers(bodies, numBodies, manifolds, numManifolds, numConstraints, info)) {
        ++counts_.bullet;
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, info, debugDrawer, dispatcher);
    }
    ++counts_.own;
    // solveGroupCacheFriendlySetup without joints.
    m_fixedBodyId = -1;
    m_maxOverrideNumSolverIterations = 0;
    for (int i = 0; i < numBodies; ++i) bodies[i]->setCompanionId(-1);
    m_tmpSolverBodyPool.reserve(numBodies + 1);
    m_tmpSolverBodyPool.resize(0);
    for (int i = 0; i < numBodies; ++i) BodyOf(*bodies[i], info.m_timeStep);
    contacts_.clear();
    frictions_.clear();
    for (int i = 0; i < numManifolds; ++i) Convert(*manifolds[i], info);
    Iterate(numBodies, bodies, numManifolds, info);
    WriteBack(info);
    return 0;
}

// What the own path does not do: joints, other solver modes, kinematic bodies, gyroscopic
// forces, anisotropic, rolling or spinning friction, and points with flags of their own
// (contact CFM/ERP, stiffness, friction anchors, cached friction directions).
bool ContactSolver::Covers(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                           int numManifolds, int numConstraints, const btContactSolverInfo& info) const {
    if (numConstraints != 0 || (info.m_solverMode & ~kSupportedModes) != 0) return false;
    auto plain = [](const btCollisionObject* o) {
        if (o->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION |
                                      btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION))
            return false;
        const btRigidBody* rb = btRigidBody::upcast(o);
        if (!rb) return true;
        return !rb->isKinematicObject() && (rb->getFlags() & kGyroscopic) == 0;
    };
    for (int i = 0; i < numBodies; ++i)
        if (!btRigidBody::upcast(bodies[i]) || !plain(bodies[i])) return false;
    for (int i = 0; i < numManifolds; ++i) {
        const btPersistentManifold& m = *manifolds[i];
        if (!plain(m.getBody0()) || !plain(m.getBody1())) return false;
        for (int j = 0; j < m.getNumContacts(); ++j) {
            const btManifoldPoint& cp = m.getContactPoint(j);
            if (cp.m_contactPointFlags != 0 || cp.m_combinedRollingFriction != 0 || cp.m_combinedSpinningFriction != 0)
                return false;
        }
    }
    return true;
}

// getOrInitSolverBody: kinematic bodies never get here (Covers).
int ContactSolver::BodyOf(btCollisionObject& o, btScalar timeStep) {
    if (o.getCompanionId() >= 0) return o.getCompanionId();
    btRigidBody* rb = btRigidBody::upcast(&o);
    if (rb && rb->getInvMass()) {
        const int id = m_tmpSolverBodyPool.size();
        InitBody(m_tmpSolverBodyPool.expandNonInitializing(), rb, timeStep);
        o.setCompanionId(id);
        return id;
    }
    if (m_fixedBodyId < 0) {
        m_fixedBodyId = m_tmpSolverBodyPool.size();
        InitBody(m_tmpSolverBodyPool.expandNonInitializing(), nullptr, timeStep);
    }
    return m_fixedBodyId;
}

void ContactSolver::InitBody(btSolverBody& s, btRigidBody* rb, btScalar timeStep) {
    s.internalGetDeltaLinearVelocity().setValue(0.f, 0.f, 0.f);
    s.internalGetDeltaAngularVelocity().setValue(0.f, 0.f, 0.f);
    s.internalGetPushVelocity().setValue(0.f, 0.f, 0.f);
    s.internalGetTurnVelocity().setValue(0.f, 0.f, 0.f);
    if (rb) {
        s.m_worldTransform = rb->getWorldTransform();
        s.internalSetInvMass(btVector3(rb->getInvMass(), rb->getInvMass(), rb->getInvMass()) * rb->getLinearFactor());
        s.m_originalBody = rb;
        s.m_angularFactor = rb->getAngularFactor();
        s.m_linearFactor = rb->getLinearFactor();
        s.m_linearVelocity = rb->getLinearVelocity();
        s.m_angularVelocity = rb->getAngularVelocity();
        s.m_externalForceImpulse = rb->getTotalForce() * rb->getInvMass() * timeStep;
        s.m_externalTorqueImpulse = rb->getTotalTorque() * rb->getInvInertiaTensorWorld() * timeStep;
    } else {
        s.m_worldTransform.setIdentity();
        s.internalSetInvMass(btVector3(0, 0, 0));
        s.m_originalBody = nullptr;
        s.m_angularFactor.setValue(1, 1, 1);
        s.m_linearFactor.setValue(1, 1, 1);
        s.m_linearVelocity.setValue(0, 0, 0);
        s.m_angularVelocity.setValue(0, 0, 0);
        s.m_externalForceImpulse.setValue(0, 0, 0);
        s.m_externalTorqueImpulse.setValue(0, 0, 0);
    }
}

// convertContact with one friction direction per point.
void ContactSolver::Convert(btPersistentManifold& m, const btContactSolverInfo& info) {
    auto* obj0 = const_cast<btCollisionObject*>(m.getBody0());
    auto* obj1 = const_cast<btCollisionObject*>(m.getBody1());
    const int idA = BodyOf(*obj0, info.m_timeStep);
    const int idB = BodyOf(*obj1, info.m_timeStep);
    const btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    // No response between two bodies that do not move.
    if (bodyA.internalGetInvMass().fuzzyZero() && bodyB.internalGetInvMass().fuzzyZero()) return;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        btManifoldPoint& cp = m.getContactPoint(j);
        if (!(cp.getDistance() <= m.getContactProcessingThreshold())) continue;
        const int index = static_cast<int>(contacts_.size());
        Row& c = contacts_.emplace_back();
        c.a = idA;
        c.b = idB;
        c.point = &cp;
        const btVector3 relPos1 = cp.getPositionWorldOnA() - obj0->getWorldTransform().getOrigin();
        const btVector3 relPos2 = cp.getPositionWorldOnB() - obj1->getWorldTransform().getOrigin();
        btVector3 vel1, vel2;
        m_tmpSolverBodyPool[idA].getVelocityInLocalPointNoDelta(relPos1, vel1);
        m_tmpSolverBodyPool[idB].getVelocityInLocalPointNoDelta(relPos2, vel2);
        const btVector3 vel = vel1 - vel2;
        const btScalar relVel = cp.m_normalWorldOnB.dot(vel);
        SetupContact(c, cp, relPos1, relPos2, info);
        c.link = static_cast<int>(frictions_.size());
        const btScalar relaxation = info.m_sor;
        cp.m_lateralFrictionDir1 = vel - cp.m_normalWorldOnB * relVel;
        const btScalar latRelVel = cp.m_lateralFrictionDir1.length2();
        if (latRelVel > SIMD_EPSILON) {
            cp.m_lateralFrictionDir1 *= 1.f / btSqrt(latRelVel);
        } else {
            btPlaneSpace1(cp.m_normalWorldOnB, cp.m_lateralFrictionDir1, cp.m_lateralFrictionDir2);
        }
        AddFriction(cp.m_lateralFrictionDir1, index, cp, relPos1, relPos2, relaxation);
        Finish(contacts_[static_cast<std::size_t>(index)], true);
    }
}

// setupContactConstraint for a point without flags of its own.
void ContactSolver::SetupContact(Row& c, btManifoldPoint& cp, const btVector3& relPos1, const btVector3& relPos2,
                                 const btContactSolverInfo& info) {
    btSolverBody& bodyA = m_tmpSolverBodyPool[c.a];
    btSolverBody& bodyB = m_tmpSolverBodyPool[c.b];
    btRigidBody* rb0 = bodyA.m_originalBody;
    btRigidBody* rb1 = bodyB.m_originalBody;
    const btVector3& n = cp.m_normalWorldOnB;
    const btScalar relaxation = info.m_sor;
    const btScalar invTimeStep = btScalar(1) / info.m_timeStep;
    btScalar cfm = info.m_globalCfm;
    const btScalar erp = info.m_erp2;
    cfm *= invTimeStep;
    const btVector3 torqueAxis0 = relPos1.cross(n);
    c.angular1 = rb0 ? rb0->getInvInertiaTensorWorld() * torqueAxis0 * rb0->getAngularFactor() : btVector3(0, 0, 0);
    const btVector3 torqueAxis1 = relPos2.cross(n);
    c.angular2 = rb1 ? rb1->getInvInertiaTensorWorld() * -torqueAxis1 * rb1->getAngularFactor() : btVector3(0, 0, 0);
    {
        btScalar denom0 = 0.f;
        btScalar denom1 = 0.f;
        if (rb0) denom0 = rb0->getInvMass() + n.dot(c.angular1.cross(relPos1));
        if (rb1) denom1 = rb1->getInvMass() + n.dot((-c.angular2).cross(relPos2));
        c.jacInv = relaxation / (denom0 + denom1 + cfm);
    }
    if (rb0) {
        c.normal1 = n;
        c.cross1 = torqueAxis0;
    } else {
        c.normal1.setZero();
        c.cross1.setZero();
    }
    if (rb1) {
        c.normal2 = -n;
        c.cross2 = -torqueAxis1;
    } else {
        c.normal2.setZero();
        c.cross2.setZero();
    }
    btScalar restitution = 0.f;
    const btScalar penetration = cp.getDistance() + info.m_linearSlop;
    {
        const btVector3 vel1 = rb0 ? rb0->getVelocityInLocalPoint(relPos1) : btVector3(0, 0, 0);
        const btVector3 vel2 = rb1 ? rb1->getVelocityInLocalPoint(relPos2) : btVector3(0, 0, 0);
        const btVector3 vel = vel1 - vel2;
        const btScalar relVel = n.dot(vel);
        c.friction = cp.m_combinedFriction;
        restitution = restitutionCurve(relVel, cp.m_combinedRestitution, info.m_restitutionVelocityThreshold);
        if (restitution <= btScalar(0.)) restitution = 0.f;
    }
    if (info.m_solverMode & SOLVER_USE_WARMSTARTING) {
        c.applied = cp.m_appliedImpulse * info.m_warmstartingFactor;
        if (rb0) bodyA.internalApplyImpulse(c.normal1 * bodyA.internalGetInvMass(), c.angular1, c.applied);
        if (rb1) bodyB.internalApplyImpulse(-c.normal2 * bodyB.internalGetInvMass(), -c.angular2, -(btScalar)c.applied);
    } else {
        c.applied = 0.f;
    }
    c.push = 0.f;
    {
        const btVector3 forceA = bodyA.m_originalBody ? bodyA.m_externalForceImpulse : btVector3(0, 0, 0);
        const btVector3 torqueA = bodyA.m_originalBody ? bodyA.m_externalTorqueImpulse : btVector3(0, 0, 0);
        const btVector3 forceB = bodyB.m_originalBody ? bodyB.m_externalForceImpulse : btVector3(0, 0, 0);
        const btVector3 torqueB = bodyB.m_originalBody ? bodyB.m_externalTorqueImpulse : btVector3(0, 0, 0);
        const btScalar vel1Dotn =
            c.normal1.dot(bodyA.m_linearVelocity + forceA) + c.cross1.dot(bodyA.m_angularVelocity + torqueA);
        const btScalar vel2Dotn =
            c.normal2.dot(bodyB.m_linearVelocity + forceB) + c.cross2.dot(bodyB.m_angularVelocity + torqueB);
        const btScalar relVel = vel1Dotn + vel2Dotn;
        btScalar positionalError = 0.f;
        btScalar velocityError = restitution - relVel;
        if (penetration > 0) {
            positionalError = 0;
            velocityError -= penetration * invTimeStep;
        } else {
            positionalError = -penetration * erp * invTimeStep;
        }
        const btScalar penetrationImpulse = positionalError * c.jacInv;
        const btScalar velocityImpulse = velocityError * c.jacInv;
        if (!info.m_splitImpulse || (penetration > info.m_splitImpulsePenetrationThreshold)) {
            c.rhs = penetrationImpulse + velocityImpulse;
            c.rhsPenetration = 0.f;
        } else {
            c.rhs = velocityImpulse;
            c.rhsPenetration = penetrationImpulse;
        }
        c.cfm = cfm * c.jacInv;
        c.lower = 0;
        c.upper = 1e10f;
    }
}

// addFrictionConstraint + setupFrictionConstraint (no target velocity, no slip, no anchor);
// Bullet 3.24 starts friction rows cold (setFrictionConstraintImpulse).
void ContactSolver::AddFriction(const btVector3& dir, int contact, btManifoldPoint& cp, const btVector3& relPos1,
                                const btVector3& relPos2, btScalar relaxation) {
    Row& f = frictions_.emplace_back();
    const Row& c = contacts_[static_cast<std::size_t>(contact)];
    f.link = contact;
    f.a = c.a;
    f.b = c.b;
    f.point = nullptr;
    const btSolverBody& bodyA = m_tmpSolverBodyPool[f.a];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[f.b];
    btRigidBody* body0 = bodyA.m_originalBody;
    btRigidBody* body1 = bodyB.m_originalBody;
    f.friction = cp.m_combinedFriction;
    f.applied = 0.f;
    f.push = 0.f;
    if (body0) {
        f.normal1 = dir;
        f.cross1 = relPos1.cross(f.normal1);
        f.angular1 = body0->getInvInertiaTensorWorld() * f.cross1 * body0->getAngularFactor();
    } else {
        f.normal1.setZero();
        f.cross1.setZero();
        f.angular1.setZero();
    }
    if (body1) {
        f.normal2 = -dir;
        f.cross2 = relPos2.cross(f.normal2);
        f.angular2 = body1->getInvInertiaTensorWorld() * f.cross2 * body1->getAngularFactor();
    } else {
        f.normal2.setZero();
        f.cross2.setZero();
        f.angular2.setZero();
    }
    {
        btScalar denom0 = 0.f;
        btScalar denom1 = 0.f;
        if (body0) denom0 = body0->getInvMass() + dir.dot(f.angular1.cross(relPos1));
        if (body1) denom1 = body1->getInvMass() + dir.dot((-f.angular2).cross(relPos2));
        f.jacInv = relaxation / (denom0 + denom1);
    }
    {
        const btScalar vel1Dotn =
            f.normal1.dot(body0 ? bodyA.m_linearVelocity + bodyA.m_externalForceImpulse : btVector3(0, 0, 0)) +
            f.cross1.dot(body0 ? bodyA.m_angularVelocity : btVector3(0, 0, 0));
        const btScalar vel2Dotn =
            f.normal2.dot(body1 ? bodyB.m_linearVelocity + bodyB.m_externalForceImpulse : btVector3(0, 0, 0)) +
            f.cross2.dot(body1 ? bodyB.m_angularVelocity : btVector3(0, 0, 0));
        const btScalar relVel = vel1Dotn + vel2Dotn;
        const btScalar desiredVelocity = 0.f;
        const btScalar velocityError = desiredVelocity - relVel;
        const btScalar velocityImpulse = velocityError * f.jacInv;
        const btScalar penetrationImpulse = btScalar(0);
        f.rhs = penetrationImpulse + velocityImpulse;
        f.rhsPenetration = 0.f;
        f.cfm = 0.f;
        f.lower = -f.friction;
        f.upper = f.friction;
    }
    Finish(f, false);
}

// The row as the iterations take it: the moving body on side A, the products that do not
// change worked out once.
void ContactSolver::Finish(Row& r, bool /*contact*/) {
    if (!m_tmpSolverBodyPool[r.a].m_originalBody) {
        std::swap(r.a, r.b);
        std::swap(r.normal1, r.normal2);
        std::swap(r.cross1, r.cross2);
        std::swap(r.angular1, r.angular2);
    }
    const btSolverBody& a = m_tmpSolverBodyPool[r.a];
    const btSolverBody& b = m_tmpSolverBodyPool[r.b];
    const btVector3 zero(0, 0, 0);
    r.linear1 = r.normal1 * a.internalGetInvMass();
    r.linear2 = r.normal2 * b.internalGetInvMass();
    r.zero1 = r.cross1.dot(zero);
    r.zero2 = r.cross2.dot(zero);
    r.residualScale = 1. / r.jacInv;
    std::uint8_t kind = Turns(a) ? kTurnA : 0;
    if (b.m_originalBody) kind |= Turns(b) ? kTurnB : kFrozenB;
    r.kind = kind;
}

// solveGroupCacheFriendlyIterations: the split impulse's passes, then the velocity passes,
// each stopping early once the squared residuals reach the threshold.
void ContactSolver::Iterate(int numBodies, btCollisionObject** bodies, int numManifolds,
                            const btContactSolverInfo& info) {
    btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    if (info.m_splitImpulse) {
        bool any = false;
        for (const Row& c : contacts_) any = any || c.rhsPenetration != 0;
        // Without penetration to recover, Bullet's first pass finds every residual zero.
        for (int iteration = 0; any && iteration < info.m_numIterations; ++iteration) {
            btScalar residual = 0.f;
            for (Row& c : contacts_) {
                const float r =
                    c.rhsPenetration != 0 ? Resolve<false, true>(c, pool) : static_cast<float>(0.f * c.residualScale);
                residual = Max(residual, r * r);
            }
            if (residual <= info.m_leastSquaresResidualThreshold || iteration >= info.m_numIterations - 1) break;
        }
    }
    const int maxIterations = m_maxOverrideNumSolverIterations > info.m_numIterations ? m_maxOverrideNumSolverIterations
                                                                                      : info.m_numIterations;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        btScalar residual = 0.f;
        if (iteration < info.m_numIterations) {
            for (Row& c : contacts_) {
                const float r = Resolve<false, false>(c, pool);
                residual = Max(residual, r * r);
            }
            for (Row& f : frictions_) {
                const btScalar total = contacts_[static_cast<std::size_t>(f.link)].applied;
                if (total > btScalar(0)) {
                    f.lower = -(f.friction * total);
                    f.upper = f.friction * total;
                    const float r = Resolve<true, false>(f, pool);
                    residual = Max(residual, r * r);
                }
            }
        }
        m_leastSquaresResidual = residual;
        if (residual <= info.m_leastSquaresResidualThreshold || iteration >= maxIterations - 1) {
            m_analyticsData.m_numSolverCalls++;
            m_analyticsData.m_numIterationsUsed = iteration + 1;
            m_analyticsData.m_islandId = -2;
            if (numBodies > 0) m_analyticsData.m_islandId = bodies[0]->getCompanionId();
            m_analyticsData.m_numBodies = numBodies;
            m_analyticsData.m_numContactManifolds = numManifolds;
            m_analyticsData.m_remainingLeastSquaresResidual = m_leastSquaresResidual;
            break;
        }
    }
}

// solveGroupCacheFriendlyFinish.
void ContactSolver::WriteBack(const btContactSolverInfo& info) {
    if (info.m_solverMode & SOLVER_USE_WARMSTARTING) {
        for (const Row& c : contacts_) {
            c.point->m_appliedImpulse = c.applied;
            c.point->m_appliedImpulseLateral1 = frictions_[static_cast<std::size_t>(c.link)].applied;
        }
    }
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
        btSolverBody& s = m_tmpSolverBodyPool[i];
        btRigidBody* body = s.m_originalBody;
        if (!body) continue;
        if (info.m_splitImpulse) s.writebackVelocityAndTransform(info.m_timeStep, info.m_splitImpulseTurnErp);
        else s.writebackVelocity();
        body->setLinearVelocity(s.m_linearVelocity + s.m_externalForceImpulse);
        body->setAngularVelocity(s.m_angularVelocity + s.m_externalTorqueImpulse);
        if (info.m_splitImpulse) body->setWorldTransform(s.m_worldTransform);
        body->setCompanionId(-1);
    }
    m_tmpSolverBodyPool.resizeNoInitialize(0);
    contacts_.clear();
    frictions_.clear();
}

}  // namespace platform::physics::detail
