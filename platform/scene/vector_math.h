#pragma once
// Vector and rotation helpers in the scene's conventions (y up, z forward, x right; Euler
// angles in degrees, applied z first, then x, then y).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform::scene {

// The rotation of Euler angles in degrees.
glm::quat Euler(const glm::vec3& degrees);
inline glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }
// The Euler angles of a rotation, each in [0, 360).
glm::vec3 EulerAngles(const glm::quat& rotation);
// The rotation whose +z points along forward and whose +y is as close to up as it can be;
// the identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
// From current toward target by at most maxDistanceDelta (never past the target).
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
// Spherical interpolation of two vectors: the direction turns and the length is
// interpolated linearly; t is clamped to [0, 1].
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
// Linear interpolation with t clamped to [0, 1].
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
float Clamp01(float value);
// Rotation from one direction to another.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
// Angle between two directions in degrees.
float Angle(const glm::vec3& from, const glm::vec3& to);

}  // namespace platform::scene
