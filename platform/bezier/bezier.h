#pragma once
// Open Bezier paths through given points, and the scene component that holds one.
//
// The path runs through every point in order; between two points it is a cubic Bezier
// segment whose control points are placed automatically: at each point the tangent is the
// mean direction of its two neighbours, and a control sits controlLength x the distance to
// the neighbour away from the point (end points aim at their only neighbour). Lengths and
// lookups use the curve sampled finely enough for flights and arcs (about 1/64 of each
// segment), so they are exact on straight lines and within a few millimetres on curves.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

namespace platform::bezier {

// What a distance beyond the ends of the path means.
enum class EndOfPath { Loop, Reverse, Stop };

class BezierPath {
public:
    static constexpr float kDefaultControlLength = 0.3f;

    BezierPath() = default;
    explicit BezierPath(std::vector<glm::vec3> points, float controlLength = kDefaultControlLength);
    // Replaces the points in place: the buffers keep their capacity, so a path that is set
    // again and again with as many points allocates nothing after the first time.
    void Assign(std::span<const glm::vec3> points, float controlLength = kDefaultControlLength);
    // Room for paths of up to `points` points, so that setting such a path allocates nothing.
    void Reserve(std::size_t points);

    const std::vector<glm::vec3>& points() const { return points_; }
    float controlLength() const { return controlLength_; }
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }

    // The point at a distance along the path. An empty path gives the origin, a single point
    // that point.
    glm::vec3 PointAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;
    // The distance along the path of the path's point nearest to the given point (the first
    // such when several are equally near).
    float ClosestDistance(const glm::vec3& point) const;

private:
    void Sample();
    std::vector<glm::vec3> points_;
    float controlLength_ = kDefaultControlLength;
    std::vector<glm::vec3> samples_;
    std::vector<float> cumulative_;    // distance along the path of each sample
    std::vector<glm::vec3> tangents_;  // scratch of Sample, kept for its capacity
};

// A path in a scene object's space: points are given in the object's local space; lookups
// take and give world positions.
class PathObject : public scene::Component {
public:
    using ChangeHandler = std::function<void()>;
    using SubscriptionId = std::uint64_t;

    const BezierPath& path() const { return path_; }
    // Replaces the path and notifies the subscribers.
    void SetPoints(std::vector<glm::vec3> localPoints, float controlLength = BezierPath::kDefaultControlLength);
    // The same, reusing the path's buffers (no allocation in a steady flight).
    void SetPoints(std::span<const glm::vec3> localPoints, float controlLength = BezierPath::kDefaultControlLength);
    void SetPoints(std::initializer_list<glm::vec3> localPoints,
                   float controlLength = BezierPath::kDefaultControlLength);
    void path(BezierPath value);
    // Room for paths of up to `points` points and for a few subscribers: pooled paths take
    // it when they are made, so their first use in play allocates nothing.
    void Reserve(std::size_t points);

    float length() const;                                                              // in the object's local units
    glm::vec3 PointAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;  // world
    float ClosestDistance(const glm::vec3& worldPoint) const;

    // Called after every change of the path, in subscription order; a handler may
    // unsubscribe (itself or others).
    SubscriptionId Subscribe(ChangeHandler handler);
    void Unsubscribe(SubscriptionId id);

private:
    friend void RegisterBezierComponents();
    void Notify();
    BezierPath path_;
    bool notifying_ = false;
    std::vector<std::pair<SubscriptionId, ChangeHandler>> handlers_;
    SubscriptionId next_ = 1;
};

// Registers PathObject ("points", "controlLength") with the component registry.
void RegisterBezierComponents();

}  // namespace platform::bezier
