// Growing the body pool copies Bullet's solver bodies, some of whose fields are not set yet
// (GCC cannot see that every one is set before it is read).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "platform/physics/contact_solver.h"

#include <utility>

#include <xmmintrin.h>

// Every operation below repeats one of Bullet's (3.24, built without SSE) on the same floats in
// the same order, so that velocities, poses and the points' impulses come out bit for bit as
// Bullet's own solver leaves them. Where the order looks odd, it is Bullet's.

namespace platform::physics::detail {
namespace {

// Any mode bit outside these makes Covers hand the group to Bullet. SOLVER_SIMD is let through
// because it changes nothing on this path.
constexpr int kSupportedModes = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
// Bullet adds these forces to a body's external torque impulse, while InitBody takes only the
// total torque, so bodies with one of these flags are refused.
constexpr int kGyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                            BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;

// Row kinds: bit 0 says side A turns; the rest says what side B is.
enum : std::uint8_t { kTurnA = 1, kFrozenB = 2, kTurnB = 4 };

// Grows a pool's capacity but not its size, with a quarter to spare so that slowly rising counts
// do not reallocate each time: a need of 100 reserves 125.
template <class T>
void Keep(btAlignedObjectArray<T>& pool, int need) {
    if (pool.capacity() < need) pool.reserve(need + need / 4);
}
// Here the size itself grows, because Convert addresses the rows by index. It never shrinks, so
// the live rows are told by numContacts_ and numFrictions_, not by the vector's size.
template <class T>
void Keep(std::vector<T>& rows, int need) {
    if (static_cast<int>(rows.size()) < need) rows.resize(static_cast<std::size_t>(need + need / 4));
}

// An angular factor of zero on all three axes locks the rotation. The fixed body has the factor
// (1, 1, 1) and so counts as turning; callers must look at Part::rb first.
bool Turns(const btSolverBody& s) {
    const btVector3& f = s.m_angularFactor;
    return !(f.x() == 0 && f.y() == 0 && f.z() == 0);
}

// btVector3::dot: (x * x' + y * y') + z * z'.
inline float Dot(const btVector3& a, const btVector3& b) {
    // The shuffle brings the y product to lane 0 and movehl the z product. The additions work on
    // lane 0 alone, so the fourth floats never reach the sum and the rounding order is that of the
    // scalar code.
    const __m128 m = _mm_mul_ps(_mm_loadu_ps(a.m_floats), _mm_loadu_ps(b.m_floats));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(m, _mm_shuffle_ps(m, m, 1)), _mm_movehl_ps(m, m)));
}
// v += l * s * f, as internalApplyImpulse moves a body (lane by lane; the fourth floats stay
// out of every result).
inline void Push(btVector3& v, const btVector3& l, float s, const btVector3& f) {
    const __m128 t = _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(l.m_floats), _mm_set1_ps(s)), _mm_loadu_ps(f.m_floats));
    _mm_storeu_ps(v.m_floats, _mm_add_ps(_mm_loadu_ps(v.m_floats), t));
}
// v += l * (s * f), as internalApplyImpulse turns a body.
inline void Turn(btVector3& v, const btVector3& l, float s, const btVector3& f) {
    // The grouping differs from Push on purpose: (l * s) * f and l * (s * f) may round to
    // different last bits, so the two helpers cannot be merged.
    const __m128 t = _mm_mul_ps(_mm_loadu_ps(l.m_floats), _mm_mul_ps(_mm_set1_ps(s), _mm_loadu_ps(f.m_floats)));
    _mm_storeu_ps(v.m_floats, _mm_add_ps(_mm_loadu_ps(v.m_floats), t));
}

// Bullet's contact and friction rows (gResolveSingleConstraintRowLowerLimit/Generic and the
// split impulse's gResolveSplitPenetrationImpulse, scalar versions). A side of a body that
// cannot turn keeps its angular change at (0,0,0), so its angular product is the row's zero;
// the fixed body's side adds +0 to the velocity change and takes no impulse.
template <bool Generic, bool Split, std::uint8_t Kind>
float Resolve(ContactSolver::Row& c) {
    constexpr bool turnA = Kind & kTurnA;
    constexpr bool hasB = Kind & (kFrozenB | kTurnB);
    constexpr bool turnB = Kind & kTurnB;
    btSolverBody& a = *c.at[0];
    // The split impulse keeps its own sum and its own velocities. Depth recovery therefore moves
    // the pose through the push and turn velocities and leaves the bodies' real velocity changes
    // alone.
    float& applied = Split ? c.push : c.applied;
    btVector3& linA = Split ? a.internalGetPushVelocity() : a.internalGetDeltaLinearVelocity();
    btVector3& angA = Split ? a.internalGetTurnVelocity() : a.internalGetDeltaAngularVelocity();
    // rhs is already multiplied by jacInv, so delta starts as an impulse. What the velocity
    // changes so far have achieved along the row is subtracted next, once per side, scaled by the
    // same factor.
    float delta = (Split ? c.rhsPenetration : c.rhs) - applied * c.cfm;
    const float dv1 = Dot(c.normal[0], linA) + (turnA ? Dot(c.cross[0], angA) : c.zero[0]);
    delta -= dv1 * c.jacInv;
    btSolverBody* b = nullptr;
    if constexpr (hasB) {
        b = c.at[1];
        const btVector3& linB = Split ? b->internalGetPushVelocity() : b->internalGetDeltaLinearVelocity();
        const btVector3& angB = Split ? b->internalGetTurnVelocity() : b->internalGetDeltaAngularVelocity();
        const float dv2 = Dot(c.normal[1], linB) + (turnB ? Dot(c.cross[1], angB) : c.zero[1]);
        delta -= dv2 * c.jacInv;
    }
    // The limits hold for the accumulated impulse, not for one change, so a later pass can take
    // back what an earlier one gave. With applied 2, delta -3 and lower 0, the sum of -1 is
    // clamped: delta becomes -2 and applied 0.
    const float sum = applied + delta;
    if (sum < c.lower) {
        delta = c.lower - applied;
        // Only friction rows are resolved with Generic set; contact rows skip the upper test.
        applied = c.lower;
    } else if (Generic && sum > c.upper) {
        delta = c.upper - applied;
        applied = c.upper;
    } else {
        applied = sum;
    }
    Push(linA, c.linear[0], delta, a.m_linearFactor);
    if constexpr (turnA) Turn(angA, c.angular[0], delta, a.m_angularFactor);
    if constexpr (hasB) {
        Push(Split ? b->internalGetPushVelocity() : b->internalGetDeltaLinearVelocity(), c.linear[1], delta,
             b->m_linearFactor);
        if constexpr (turnB)
            Turn(Split ? b->internalGetTurnVelocity() : b->internalGetDeltaAngularVelocity(), c.angular[1], delta,
                 b->m_angularFactor);
    }
    // Undoes the factor jacInv, so the residual is a velocity error and can be compared between
    // rows whatever the masses are.
    return static_cast<float>(delta * c.residualScale);
}

template <bool Generic, bool Split>
float Resolve(ContactSolver::Row& c) {
    // Turns the row's run-time kind into a compile-time one, so the inner code has no branches on
    // it. Convert sets at most one of kFrozenB and kTurnB, which leaves six combinations; the
    // default is the one where both sides turn.
    switch (c.kind) {
        case 0: return Resolve<Generic, Split, 0>(c);
        case kTurnA: return Resolve<Generic, Split, kTurnA>(c);
        case kFrozenB: return Resolve<Generic, Split, kFrozenB>(c);
        case kFrozenB | kTurnA: return Resolve<Generic, Split, kFrozenB | kTurnA>(c);
        case kTurnB: return Resolve<Generic, Split, kTurnB>(c);
        default: return Resolve<Generic, Split, kTurnB | kTurnA>(c);
    }
}

float Max(float a, float b) { return a > b ? a : b; }  // btMax

}  // namespace

// One body's part in the rows of a point.
struct ContactSolver::Part {
    // Points into the body pool, so a Part must not be kept across a BodyOf call that could make
    // the pool grow.
    btSolverBody* s;
    btRigidBody* rb;  // none for the fixed body
    bool turns;
    // 0 for the manifold's first body and 1 for its second, or the reverse when the first is the
    // fixed body.
    int slot;  // of its side in the rows
};

namespace {
using Part = ContactSolver::Part;

}  // namespace

// Makes room for all the groups of a solve at once. The extra body is the fixed one. With 10
// manifolds of up to 4 points that is 40 contacts and 80 friction entries in Bullet's pools, which
// are filled when a group goes to the base class.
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
    int points = 0;
    // A group goes wholly to one solver or the other. The count of points is complete only when
    // Covers returns true, and is used only then.
    if (!Covers(bodies, numBodies, manifolds, numManifolds, numConstraints, info, points)) {
        ++counts_.bullet;
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, info, debugDrawer, dispatcher);
    }
    ++counts_.own;
    // Room for every point, also where the world did not announce the solve (prepareSolve).
    Keep(contacts_, points);
    Keep(frictions_, points);
    // solveGroupCacheFriendlySetup without joints.
    m_fixedBodyId = -1;
    // Only joints could ask for more iterations, and Covers has ruled them out.
    m_maxOverrideNumSolverIterations = 0;
    // BodyOf takes any id from 0 up as an index into the pool, so an id left from another solve
    // would pick the wrong entry.
    for (int i = 0; i < numBodies; ++i) bodies[i]->setCompanionId(-1);
    // Reserving before the first body is added keeps the pool from being moved while the group's
    // bodies go in.
    m_tmpSolverBodyPool.reserve(numBodies + 1);
    m_tmpSolverBodyPool.resize(0);
    for (int i = 0; i < numBodies; ++i) BodyOf(*bodies[i], info.m_timeStep);
    numContacts_ = 0;
    numFrictions_ = 0;
    // The rows are later solved in the order they are made here, and each one sees the velocities
    // the earlier ones left. Another order of manifolds would give other results.
    for (int i = 0; i < numManifolds; ++i) Convert(*manifolds[i], info);
    Iterate(numBodies, bodies, numManifolds, info);
    WriteBack(info);
    return 0;
}

// What the own path does not do: joints, other solver modes, kinematic bodies, gyroscopic
// forces, anisotropic, rolling or spinning friction, and points with flags of their own
// (contact CFM/ERP, stiffness, friction anchors, cached friction directions).
bool ContactSolver::Covers(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                           int numManifolds, int numConstraints, const btContactSolverInfo& info, int& points) const {
    if (numConstraints != 0 || (info.m_solverMode & ~kSupportedModes) != 0) return false;
    auto plain = [](const btCollisionObject* o) {
        if (o->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION |
                                      btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION))
            return false;
        const btRigidBody* rb = btRigidBody::upcast(o);
        // A collision object that is no rigid body can be one side of a contact, where it becomes
        // the fixed body. In the list of bodies itself it sends the group to Bullet.
        if (!rb) return true;
        return !rb->isKinematicObject() && (rb->getFlags() & kGyroscopic) == 0;
    };
    for (int i = 0; i < numBodies; ++i)
        if (!btRigidBody::upcast(bodies[i]) || !plain(bodies[i])) return false;
    for (int i = 0; i < numManifolds; ++i) {
        const btPersistentManifold& m = *manifolds[i];
        if (!plain(m.getBody0()) || !plain(m.getBody1())) return false;
        // Adds to the caller's value, which therefore has to start at 0.
        points += m.getNumContacts();
        for (int j = 0; j < m.getNumContacts(); ++j) {
            const btManifoldPoint& cp = m.getContactPoint(j);
            if (cp.m_contactPointFlags != 0 || cp.m_combinedRollingFriction != 0 || cp.m_combinedSpinningFriction != 0)
                return false;
        }
    }
    return true;
}

[[gnu::always_inline]] inline void ContactSolver::InitBody(btSolverBody& s, btRigidBody* rb, btScalar timeStep) {
    s.internalGetDeltaLinearVelocity().setValue(0.f, 0.f, 0.f);
    s.internalGetDeltaAngularVelocity().setValue(0.f, 0.f, 0.f);
    s.internalGetPushVelocity().setValue(0.f, 0.f, 0.f);
    s.internalGetTurnVelocity().setValue(0.f, 0.f, 0.f);
    if (rb) {
        s.m_worldTransform = rb->getWorldTransform();
        // The inverse mass is kept per axis: a mass of 2 with the linear factor (1, 0, 1) gives
        // (0.5, 0, 0.5), so contacts cannot move the body in y.
        s.internalSetInvMass(btVector3(rb->getInvMass(), rb->getInvMass(), rb->getInvMass()) * rb->getLinearFactor());
        s.m_originalBody = rb;
        s.m_angularFactor = rb->getAngularFactor();
        s.m_linearFactor = rb->getLinearFactor();
        s.m_linearVelocity = rb->getLinearVelocity();
        s.m_angularVelocity = rb->getAngularVelocity();
        // Already divided by the mass, so in effect a change of velocity: force 10, inverse mass
        // 0.5 and a step of 0.02 give 0.1. It stays apart from m_linearVelocity until WriteBack
        // adds it.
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

// getOrInitSolverBody: kinematic bodies never get here (Covers).
int ContactSolver::BodyOf(btCollisionObject& o, btScalar timeStep) {
    if (o.getCompanionId() >= 0) return o.getCompanionId();
    btRigidBody* rb = btRigidBody::upcast(&o);
    if (!rb && m_fixedBodyId >= 0) return m_fixedBodyId;  // a tile, the common case
    // A rigid body without inverse mass shares the fixed body's entry. It gets no companion id, so
    // each of its manifolds comes through here again.
    if (rb && rb->getInvMass()) {
        const int id = m_tmpSolverBodyPool.size();
        InitBody(m_tmpSolverBodyPool.expandNonInitializing(), rb, timeStep);
        o.setCompanionId(id);
        return id;
    }
    // Made on first use, so a group in which everything moves has no fixed entry and m_fixedBodyId
    // stays -1.
    if (m_fixedBodyId < 0) {
        m_fixedBodyId = m_tmpSolverBodyPool.size();
        InitBody(m_tmpSolverBodyPool.expandNonInitializing(), nullptr, timeStep);
    }
    return m_fixedBodyId;
}

// convertContact with one friction direction per point. The rows keep the body that moves
// first: the fixed body's side of a row changes nothing (it adds +0 to the velocity change
// and takes no impulse), so it can be left out.
void ContactSolver::Convert(btPersistentManifold& m, const btContactSolverInfo& info) {
    auto* obj0 = const_cast<btCollisionObject*>(m.getBody0());
    auto* obj1 = const_cast<btCollisionObject*>(m.getBody1());
    const int id0 = BodyOf(*obj0, info.m_timeStep);
    const int id1 = BodyOf(*obj1, info.m_timeStep);
    // Both BodyOf calls come first because either may add to the pool, and growth would leave a
    // reference taken earlier dangling.
    btSolverBody& body0 = m_tmpSolverBodyPool[id0];
    btSolverBody& body1 = m_tmpSolverBodyPool[id1];
    // No response between two bodies that do not move.
    if (m.getNumContacts() == 0) return;
    // Two immovable sides would also leave the row's denominator with nothing but the CFM term,
    // and the friction row's with zero.
    if (body0.internalGetInvMass().fuzzyZero() && body1.internalGetInvMass().fuzzyZero()) return;
    // An entry without an original body is the fixed one. Since not both sides are immovable here,
    // the other side is then a real body and takes slot 0.
    const bool swap = !body0.m_originalBody;
    const Part part0{&body0, body0.m_originalBody, Turns(body0), swap ? 1 : 0};
    const Part part1{&body1, body1.m_originalBody, Turns(body1), swap ? 0 : 1};
    const Part& second = swap ? part0 : part1;
    std::uint8_t kind = (swap ? part1 : part0).turns ? kTurnA : 0;
    // Without a second rigid body only bit 0 can be set, and Resolve leaves side B out. A turning
    // body on a tile gives 1, a turning body against a locked one 3, and two turning bodies 5.
    if (second.rb) kind |= second.turns ? kTurnB : kFrozenB;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        btManifoldPoint& cp = m.getContactPoint(j);
        // Written as a negated comparison so that a distance of NaN is skipped as well.
        if (!(cp.getDistance() <= m.getContactProcessingThreshold())) continue;
        const int index = numContacts_++;
        Row& c = contacts_[static_cast<std::size_t>(index)];
        // Indices rather than pointers, since later manifolds may still add bodies. Iterate turns
        // them into the pointers in at.
        c.body[0] = swap ? id1 : id0;
        c.body[1] = swap ? id0 : id1;
        c.kind = kind;
        c.point = &cp;
        const btVector3 relPos1 = cp.getPositionWorldOnA() - obj0->getWorldTransform().getOrigin();
        const btVector3 relPos2 = cp.getPositionWorldOnB() - obj1->getWorldTransform().getOrigin();
        btVector3 vel1, vel2;
        // Leaves out the velocity changes of the solver itself, so the warm start of earlier
        // points does not bend this point's friction direction.
        body0.getVelocityInLocalPointNoDelta(relPos1, vel1);
        body1.getVelocityInLocalPointNoDelta(relPos2, vel2);
        const btVector3 vel = vel1 - vel2;
        const btScalar relVel = cp.m_normalWorldOnB.dot(vel);
        SetupContact(c, cp, part0, part1, relPos1, relPos2, info);
        // The contact and its friction row name each other: Iterate reads the normal impulse
        // through f.link, and WriteBack reads the friction impulse through c.link.
        c.link = numFrictions_;
        // Takes the normal part out of the relative velocity. With the normal (0, 1, 0) and the
        // velocity (3, -2, 4), relVel is -2 and (3, 0, 4) remains, which is scaled to (0.6, 0,
        // 0.8).
        cp.m_lateralFrictionDir1 = vel - cp.m_normalWorldOnB * relVel;
        const btScalar latRelVel = cp.m_lateralFrictionDir1.length2();
        // Almost no sliding gives no usable direction and would divide by nearly zero, so a
        // direction perpendicular to the normal is taken instead.
        if (latRelVel > SIMD_EPSILON) {
            cp.m_lateralFrictionDir1 *= 1.f / btSqrt(latRelVel);
        } else {
            btPlaneSpace1(cp.m_normalWorldOnB, cp.m_lateralFrictionDir1, cp.m_lateralFrictionDir2);
        }
        Row& f = frictions_[static_cast<std::size_t>(numFrictions_++)];
        f.body[0] = c.body[0];
        f.body[1] = c.body[1];
        f.kind = kind;
        f.link = index;
        f.point = nullptr;
        SetupFriction(f, cp.m_lateralFrictionDir1, cp, part0, part1, relPos1, relPos2, info.m_sor);
    }
}

namespace {

// What the iterations take from a side besides Bullet's fields.
[[gnu::always_inline]] inline void Prepare(ContactSolver::Row& r, const Part& p) {
    if (!p.rb) return;
    // Worked out once here instead of in every pass. The inverse mass already contains the linear
    // factor, and Push multiplies by that factor again, as Bullet does.
    r.linear[p.slot] = r.normal[p.slot] * p.s->internalGetInvMass();
    // The product with a zero vector is kept rather than a plain 0 because its sign can be
    // negative, and Resolve adds it where Bullet would add the full product. The cross product
    // must be set before this runs.
    if (!p.turns) r.zero[p.slot] = r.cross[p.slot].dot(btVector3(0, 0, 0));
}

}  // namespace

// setupContactConstraint for a point without flags of its own. A body that cannot turn gets
// angular components of signed zeros, which change neither its denominator (its inverse mass
// plus zero) nor its angular change: they are left out.
void ContactSolver::SetupContact(Row& c, btManifoldPoint& cp, const Part& p0, const Part& p1, const btVector3& relPos1,
                                 const btVector3& relPos2, const btContactSolverInfo& info) {
    btRigidBody* rb0 = p0.rb;
    btRigidBody* rb1 = p1.rb;
    const int s0 = p0.slot;
    const int s1 = p1.slot;
    const btVector3& n = cp.m_normalWorldOnB;
    const btScalar relaxation = info.m_sor;
    const btScalar invTimeStep = btScalar(1) / info.m_timeStep;
    btScalar cfm = info.m_globalCfm;
    const btScalar erp = info.m_erp2;
    cfm *= invTimeStep;
    btScalar denom0 = 0.f;
    btScalar denom1 = 0.f;
    if (rb0) {
        c.normal[s0] = n;
        c.cross[s0] = relPos1.cross(n);
        if (p0.turns) {
            c.angular[s0] = rb0->getInvInertiaTensorWorld() * c.cross[s0] * rb0->getAngularFactor();
            // The point's resistance along the normal: the inverse mass plus what the body yields
            // by turning. A contact straight below the centre has its arm parallel to the normal,
            // so the second term is zero.
            denom0 = rb0->getInvMass() + n.dot(c.angular[s0].cross(relPos1));
        } else {
            denom0 = rb0->getInvMass();
        }
    } else {
        c.normal[s0].setZero();
        c.cross[s0].setZero();
    }
    if (rb1) {
        const btVector3 torqueAxis1 = relPos2.cross(n);
        // Side 1 gets the opposite normal, so the sum of both sides' products is the relative
        // velocity along the normal, negative while the bodies approach.
        c.normal[s1] = -n;
        c.cross[s1] = -torqueAxis1;
        if (p1.turns) {
            c.angular[s1] = rb1->getInvInertiaTensorWorld() * -torqueAxis1 * rb1->getAngularFactor();
            denom1 = rb1->getInvMass() + n.dot((-c.angular[s1]).cross(relPos2));
        } else {
            denom1 = rb1->getInvMass();
        }
    } else {
        c.normal[s1].setZero();
        c.cross[s1].setZero();
    }
    // The impulse per unit of velocity error. A body of mass 2 on the fixed body, hit in line with
    // its centre, has the denominator 0.5; with a relaxation of 1 and no CFM that gives 2.
    c.jacInv = relaxation / (denom0 + denom1 + cfm);
    Prepare(c, p0);
    Prepare(c, p1);
    c.residualScale = 1. / c.jacInv;
    // Negative while the bodies overlap by more than the slop allows, positive while there is
    // still a gap.
    const btScalar penetration = cp.getDistance() + info.m_linearSlop;
    c.friction = cp.m_combinedFriction;
    // Without restitution Bullet's curve gives a signed zero that the clamp makes +0.
    btScalar restitution = 0.f;
    if (cp.m_combinedRestitution != 0) {
        // These velocities come from the rigid bodies and lack this step's forces, so the gravity
        // of one step does not by itself count as an impact.
        const btVector3 vel1 = rb0 ? rb0->getVelocityInLocalPoint(relPos1) : btVector3(0, 0, 0);
        const btVector3 vel2 = rb1 ? rb1->getVelocityInLocalPoint(relPos2) : btVector3(0, 0, 0);
        const btVector3 vel = vel1 - vel2;
        // At a relVel of -4 and a restitution of 0.5 the wanted rebound is 2. Bodies moving apart
        // give a negative value, which becomes 0, and a speed below the threshold gives no
        // rebound.
        const btScalar relVel = n.dot(vel);
        // restitutionCurve
        restitution = btFabs(relVel) < info.m_restitutionVelocityThreshold ? 0.f : cp.m_combinedRestitution * -relVel;
        if (restitution <= btScalar(0.)) restitution = 0.f;
    }
    if (info.m_solverMode & SOLVER_USE_WARMSTARTING) {
        // internalApplyImpulse; side 1's negated normal and impulse cancel bit for bit.
        c.applied = cp.m_appliedImpulse * info.m_warmstartingFactor;
        // Uses linear, which Prepare has to fill first. The impulse goes into the velocity
        // changes, where the first pass of Resolve finds it.
        auto apply = [&c](const Part& p) {
            if (!p.rb) return;
            p.s->internalGetDeltaLinearVelocity() += c.linear[p.slot] * c.applied * p.s->m_linearFactor;
            if (p.turns)
                p.s->internalGetDeltaAngularVelocity() += c.angular[p.slot] * (c.applied * p.s->m_angularFactor);
        };
        apply(p0);
        apply(p1);
    } else {
        c.applied = 0.f;
    }
    c.push = 0.f;
    {
        // The fixed body's products are +0.
        btScalar vel1Dotn = 0.f;
        btScalar vel2Dotn = 0.f;
        if (rb0)
            vel1Dotn = c.normal[s0].dot(p0.s->m_linearVelocity + p0.s->m_externalForceImpulse) +
                       c.cross[s0].dot(p0.s->m_angularVelocity + p0.s->m_externalTorqueImpulse);
        if (rb1)
            vel2Dotn = c.normal[s1].dot(p1.s->m_linearVelocity + p1.s->m_externalForceImpulse) +
                       c.cross[s1].dot(p1.s->m_angularVelocity + p1.s->m_externalTorqueImpulse);
        // The warm start is not part of this speed; Resolve subtracts its effect itself, so
        // counting it here would count it twice.
        const btScalar relVel = vel1Dotn + vel2Dotn;
        btScalar positionalError = 0.f;
        btScalar velocityError = restitution - relVel;
        // A gap may be closed within the step: 0.01 at a step of 0.02 allows an approach of 0.5,
        // so one of 0.3 ends in a negative error and no push. An overlap of 0.01 with an ERP of
        // 0.2 asks for a speed of 0.1 instead.
        if (penetration > 0) {
            positionalError = 0;
            velocityError -= penetration * invTimeStep;
        } else {
            positionalError = -penetration * erp * invTimeStep;
        }
        const btScalar penetrationImpulse = positionalError * c.jacInv;
        const btScalar velocityImpulse = velocityError * c.jacInv;
        // Gaps and shallow overlaps are solved together with the velocity. An overlap at or beyond
        // the threshold goes to the split passes, so that pushing the bodies apart does not add to
        // their speed.
        if (!info.m_splitImpulse || (penetration > info.m_splitImpulsePenetrationThreshold)) {
            c.rhs = penetrationImpulse + velocityImpulse;
            c.rhsPenetration = 0.f;
        } else {
            c.rhs = velocityImpulse;
            c.rhsPenetration = penetrationImpulse;
        }
        c.cfm = cfm * c.jacInv;
        // Contacts push and never pull. The upper limit is not tested, since contact rows are
        // resolved without Generic.
        c.lower = 0;
        c.upper = 1e10f;
    }
}

// addFrictionConstraint + setupFrictionConstraint (no target velocity, no slip, no anchor);
// Bullet 3.24 starts friction rows cold (setFrictionConstraintImpulse).
void ContactSolver::SetupFriction(Row& f, const btVector3& dir, btManifoldPoint& cp, const Part& p0, const Part& p1,
                                  const btVector3& relPos1, const btVector3& relPos2, btScalar relaxation) {
    btRigidBody* body0 = p0.rb;
    btRigidBody* body1 = p1.rb;
    const int s0 = p0.slot;
    const int s1 = p1.slot;
    f.friction = cp.m_combinedFriction;
    f.applied = 0.f;
    f.push = 0.f;
    btScalar denom0 = 0.f;
    btScalar denom1 = 0.f;
    if (body0) {
        f.normal[s0] = dir;
        f.cross[s0] = relPos1.cross(f.normal[s0]);
        if (p0.turns) {
            f.angular[s0] = body0->getInvInertiaTensorWorld() * f.cross[s0] * body0->getAngularFactor();
            denom0 = body0->getInvMass() + dir.dot(f.angular[s0].cross(relPos1));
        } else {
            denom0 = body0->getInvMass();
        }
    } else {
        f.normal[s0].setZero();
        f.cross[s0].setZero();
    }
    if (body1) {
        f.normal[s1] = -dir;
        f.cross[s1] = relPos2.cross(f.normal[s1]);
        if (p1.turns) {
            f.angular[s1] = body1->getInvInertiaTensorWorld() * f.cross[s1] * body1->getAngularFactor();
            denom1 = body1->getInvMass() + dir.dot((-f.angular[s1]).cross(relPos2));
        } else {
            denom1 = body1->getInvMass();
        }
    } else {
        f.normal[s1].setZero();
        f.cross[s1].setZero();
    }
    // No CFM term here, unlike in SetupContact, so at least one side must have inverse mass;
    // Convert has returned early otherwise.
    f.jacInv = relaxation / (denom0 + denom1);
    Prepare(f, p0);
    Prepare(f, p1);
    f.residualScale = 1. / f.jacInv;
    {
        btScalar vel1Dotn = 0.f;
        btScalar vel2Dotn = 0.f;
        // The angular part leaves out the external torque impulse, which SetupContact includes.
        // Making the two alike would break the match with Bullet.
        if (body0)
            vel1Dotn = f.normal[s0].dot(p0.s->m_linearVelocity + p0.s->m_externalForceImpulse) +
                       f.cross[s0].dot(p0.s->m_angularVelocity);
        if (body1)
            vel2Dotn = f.normal[s1].dot(p1.s->m_linearVelocity + p1.s->m_externalForceImpulse) +
                       f.cross[s1].dot(p1.s->m_angularVelocity);
        const btScalar relVel = vel1Dotn + vel2Dotn;
        const btScalar desiredVelocity = 0.f;
        // The wanted sliding speed is zero, so without a limit the row would stop the sliding
        // completely.
        const btScalar velocityError = desiredVelocity - relVel;
        const btScalar velocityImpulse = velocityError * f.jacInv;
        const btScalar penetrationImpulse = btScalar(0);
        f.rhs = penetrationImpulse + velocityImpulse;
        f.rhsPenetration = 0.f;
        f.cfm = 0.f;
        // Only starting values: Iterate sets both limits from the contact's impulse before each
        // time the row is resolved.
        f.lower = -f.friction;
        f.upper = f.friction;
    }
}

// solveGroupCacheFriendlyIterations: the split impulse's passes, then the velocity passes,
// each stopping early once the squared residuals reach the threshold.
void ContactSolver::Iterate(int numBodies, btCollisionObject** bodies, int numManifolds,
                            const btContactSolverInfo& info) {
    // The rows' bodies, now that the pool has all of them.
    btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    // From here to the end of WriteBack the pool must not grow, or these pointers would dangle.
    // With an empty pool there are no rows to fill.
    for (Rows rows : {Contacts(), Frictions()})
        for (Row& r : rows) r.at[0] = pool + r.body[0], r.at[1] = pool + r.body[1];
    if (info.m_splitImpulse) {
        bool any = false;
        for (const Row& c : Contacts()) any = any || c.rhsPenetration != 0;
        // Without penetration to recover, Bullet's first pass finds every residual zero.
        for (int iteration = 0; any && iteration < info.m_numIterations; ++iteration) {
            btScalar residual = 0.f;
            for (Row& c : Contacts()) {
                // Rows without depth to recover are skipped and keep a push of 0.
                const float r =
                    c.rhsPenetration != 0 ? Resolve<false, true>(c) : static_cast<float>(0.f * c.residualScale);
                // The residual of a pass is its largest squared error, not the sum, so one bad row
                // is enough to keep the passes going.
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
            // Contacts come before friction in each pass because the friction limits depend on the
            // normal impulses just found.
            for (Row& c : Contacts()) {
                const float r = Resolve<false, false>(c);
                residual = Max(residual, r * r);
            }
            for (Row& f : Frictions()) {
                const btScalar total = contacts_[static_cast<std::size_t>(f.link)].applied;
                // Friction 0.5 and a normal impulse of 4 allow between -2 and 2. A contact that
                // carries nothing leaves its friction row untouched in this pass, with whatever
                // impulse it already had.
                if (total > btScalar(0)) {
                    f.lower = -(f.friction * total);
                    f.upper = f.friction * total;
                    const float r = Resolve<true, false>(f);
                    residual = Max(residual, r * r);
                }
            }
        }
        m_leastSquaresResidual = residual;
        // The statistics are written once, in the pass that ends the loop; with no iterations at
        // all they keep their old values.
        if (residual <= info.m_leastSquaresResidualThreshold || iteration >= maxIterations - 1) {
            m_analyticsData.m_numSolverCalls++;
            m_analyticsData.m_numIterationsUsed = iteration + 1;
            m_analyticsData.m_islandId = -2;
            // Has to be read before WriteBack, which sets the ids back to -1.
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
        for (const Row& c : Contacts()) {
            // Kept in the manifold's point, from which SetupContact takes the warm start of the
            // next solve. The friction impulse is stored too, although friction rows start from 0.
            c.point->m_appliedImpulse = c.applied;
            c.point->m_appliedImpulseLateral1 = frictions_[static_cast<std::size_t>(c.link)].applied;
        }
    }
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
        btSolverBody& s = m_tmpSolverBodyPool[i];
        btRigidBody* body = s.m_originalBody;
        if (!body) continue;
        // Adds the solver's velocity changes to the entry; with the split impulse it also moves
        // the entry's transform by the push and turn velocities, which is why only that case sets
        // the body's transform below.
        if (info.m_splitImpulse) s.writebackVelocityAndTransform(info.m_timeStep, info.m_splitImpulseTurnErp);
        else s.writebackVelocity();
        // The step's forces join the velocity here, having been kept apart through all the passes.
        body->setLinearVelocity(s.m_linearVelocity + s.m_externalForceImpulse);
        body->setAngularVelocity(s.m_angularVelocity + s.m_externalTorqueImpulse);
        if (info.m_splitImpulse) body->setWorldTransform(s.m_worldTransform);
        body->setCompanionId(-1);
    }
    // Empties the pool but keeps its memory for the next group. The row counts go to 0 with it,
    // since the old rows still point into it.
    m_tmpSolverBodyPool.resizeNoInitialize(0);
    numContacts_ = 0;
    numFrictions_ = 0;
}

}  // namespace platform::physics::detail
