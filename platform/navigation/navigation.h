#pragma once
// A path-finding agent that walks its object toward a destination.
//
// The planner is a straight line on the horizontal plane: every frame the agent moves its
// transform toward the destination by at most speed x deltaTime in x and z and turns it
// toward the way it walks (angularSpeed degrees per second); the height is left to whatever
// else moves the object (gravity on a Rigidbody, the ground). It does not steer around
// obstacles or know where the ground ends: a destination over a gap is walked into. It
// stops once the horizontal distance is within stoppingDistance.
//
// A DestinationSetter next to the agent names a target transform: the agent heads for its
// current position every frame; setting the target to nullptr (or the target going away)
// stops the agent where it is.

#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

namespace platform::navigation {

class DestinationSetter;

class NavMeshAgent : public scene::Component {
public:
    float speed = 3.5f;           // units per second
    float angularSpeed = 120.0f;  // degrees per second; 0 keeps the rotation
    float stoppingDistance = 0.0f;
    bool updateRotation = true;
    bool isStopped = false;  // keeps the destination but does not move

    void SetDestination(const glm::vec3& point);
    void ResetPath();  // forgets the destination
    bool hasPath() const { return hasPath_; }
    const glm::vec3& destination() const { return destination_; }
    // Horizontal distance left; 0 without a destination.
    float remainingDistance() const;
    // Has a destination and is within stoppingDistance of it.
    bool reachedDestination() const;
    // The horizontal velocity of the last move.
    const glm::vec3& velocity() const { return velocity_; }

    void Update() override;
    void OnDisable() override { velocity_ = glm::vec3(0.0f); }

private:
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    bool hasPath_ = false;
    // The object's first DestinationSetter, found once: components are only ever appended,
    // so while it lives it stays the first.
    scene::Ref<DestinationSetter> setter_;
};

class DestinationSetter : public scene::Component {
public:
    scene::Ref<scene::Transform> target;

    void OnDisable() override;

private:
    friend class NavMeshAgent;
    void Apply(NavMeshAgent& agent);
    bool hadTarget_ = false;
};

// Registers NavMeshAgent and DestinationSetter with the component registry.
void RegisterNavigationComponents();

}  // namespace platform::navigation
