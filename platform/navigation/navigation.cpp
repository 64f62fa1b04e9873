/*
 * Walks agents toward a point, one bounded step per Update. The agent first lets an enabled
 * DestinationSetter on its object refresh or clear the destination, then derives the step and the
 * turn from the flattened offset and the frame time. The velocity is set to zero at the start of
 * each Update, so it stays zero in a frame without a move.
 */
#include "platform/navigation/navigation.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"

namespace platform::navigation {

namespace {
glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }
}  // namespace

void NavMeshAgent::SetDestination(const glm::vec3& point) {
    // One test on the sum finds NaN or infinity in any coordinate, since neither can be added
    // away. A refused point leaves the earlier destination in force.
    if (!std::isfinite(point.x + point.y + point.z)) return;
    destination_ = point;
    hasPath_ = true;
}
void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    velocity_ = glm::vec3(0.0f);
}
float NavMeshAgent::remainingDistance() const {
    return hasPath_ ? glm::length(Flat(destination_ - transform()->position())) : 0.0f;
}
bool NavMeshAgent::reachedDestination() const { return hasPath_ && remainingDistance() <= stoppingDistance; }

void NavMeshAgent::Update() {
    velocity_ = glm::vec3(0.0f);
    // The agent reads its target itself, so the order of the two components does not matter.
    DestinationSetter* setter = setter_.get();
    // An object without a setter is searched again in every Update, so one added later is found.
    if (!setter) {
        setter = GetComponent<DestinationSetter>();
        setter_.reset(setter);
    }
    if (setter && setter->isActiveAndEnabled()) setter->Apply(*this);
    if (!hasPath_ || isStopped) return;
    scene::Transform* t = transform();
    const glm::vec3 here = t->position();
    const glm::vec3 toGoal = Flat(destination_ - here);
    const float dist = glm::length(toGoal);
    const float dt = time::Time::deltaTime();
    // With a stoppingDistance of at least 0 this also keeps the divisions by dist and dt below
    // away from zero.
    if (dist <= stoppingDistance || dt <= 0.0f) return;
    // Never past the stopping ring.
    const float step = std::min(std::max(speed, 0.0f) * dt, dist - stoppingDistance);
    const glm::vec3 dir = toGoal / dist;
    t->position(here + dir * step);
    // Taken from the real step: speed 3.5 and dt 0.02 allow 0.07, but with 0.05 left to the ring
    // the velocity is 2.5.
    velocity_ = dir * (step / dt);
    if (updateRotation && angularSpeed > 0.0f) {
        const glm::quat want = scene::LookRotation(dir);
        const glm::quat now = t->rotation();
        const float angle = scene::Angle(now * glm::vec3(0, 0, 1), dir);
        const float turn = angularSpeed * dt;
        // An angle of 0 takes the first case, so nothing is divided by zero. At 120 degrees per
        // second, 0.25 seconds allow 30; with 90 to go, slerp covers a third.
        t->rotation(angle <= turn ? want : glm::slerp(now, want, turn / angle));
    }
}

void DestinationSetter::Apply(NavMeshAgent& agent) {
    if (scene::Transform* t = target.get()) {
        agent.SetDestination(t->position());
        hadTarget_ = true;
    } else if (hadTarget_) {
        // Done once per lost target, so a destination set by other code afterwards is not cleared
        // every frame.
        agent.ResetPath();
        hadTarget_ = false;
    }
}
// A disabled setter is no longer applied, so the agent would walk on to the last target position.
void DestinationSetter::OnDisable() {
    if (hadTarget_)
        if (auto* agent = GetComponent<NavMeshAgent>()) agent->ResetPath();
    hadTarget_ = false;
}

void RegisterNavigationComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    scene::ComponentRegistry::Register<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped);
    scene::ComponentRegistry::Register<DestinationSetter>("DestinationSetter")
        .Field("target", &DestinationSetter::target);
}

}  // namespace platform::navigation
