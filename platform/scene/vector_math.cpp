/*
 * Converts between Euler angles and quaternions, builds rotations from directions, and steps or
 * blends vectors. The functions keep no state and normalize the directions they need, so callers
 * may pass vectors of any length. Near-zero lengths are caught before a division, and dot products
 * are clamped before acos, since rounding just past 1 would give NaN.
 */
#include "platform/scene/vector_math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

namespace platform::scene {

glm::quat Euler(const glm::vec3& d) {
    const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
    // The rightmost factor acts first on a vector, and EulerAngles takes the matrix apart in this
    // same order, so the two must change together.
    return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself; snapping to 0 keeps the result below
    // 360.
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}
}  // namespace

glm::vec3 EulerAngles(const glm::quat& q) {
    // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // In this rotation order the element is -sin(x), so asin yields x between -90 and 90 degrees.
    // Angles outside that come back in an equivalent form: (100, 0, 0) reads as (80, 180, 180).
    const float m12 = m[2][1];
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near ±90 degrees, y and z turn about the same axis and can't be told apart, so y
        // takes the whole turn and z is 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-8f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along up: any right will do, pick one that is stable.
        r = glm::cross(std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    const glm::vec3 d = target - current;
    const float dist = glm::length(d);
    // The second test avoids dividing by zero when the points coincide and the step is negative.
    if (dist <= maxDistanceDelta || dist < 1e-12f) return target;
    return current + d / dist * maxDistanceDelta;
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
    t = Clamp01(t);
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < 1e-8f || lb < 1e-8f) return Lerp(a, b, t);
    const glm::vec3 da = a / la;
    const glm::vec3 db = b / lb;
    const float cosAngle = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    if (angle < 1e-5f) return Lerp(a, b, t);
    glm::vec3 axis = glm::cross(da, db);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: turn about any perpendicular axis.
        axis = glm::cross(da, std::abs(da.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    }
    axis = glm::normalize(axis);
    // Turning a unit vector and scaling afterwards keeps direction and length independent: (2,0,0)
    // to (0,4,0) at t = 0.5 points 45 degrees between them with length 3.
    const glm::vec3 dir = glm::angleAxis(angle * t, axis) * da;
    return dir * (la + (lb - la) * t);
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-8f || lt < 1e-8f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 a = from / lf, b = to / lt;
    const float c = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    if (c > 1 - 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 axis = glm::cross(a, b);
    // Opposite directions have a zero cross product, so a perpendicular axis is built from
    // whichever of x or y is not nearly parallel to a.
    if (glm::length(axis) < 1e-6f) axis = glm::cross(a, std::abs(a.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    return glm::angleAxis(std::acos(c), glm::normalize(axis));
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-8f || lt < 1e-8f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(from / lf, to / lt), -1.0f, 1.0f)));
}

}  // namespace platform::scene
