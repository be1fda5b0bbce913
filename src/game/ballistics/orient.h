#pragma once
/// Small placement helpers shared by the bullet, the receivers and the bullet-time camera.
#include <cmath>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace qv::game {

/// Shortest rotation that turns unit vector `from` onto unit vector `to`.
inline Quat rotationBetween(const Vec3& from, const Vec3& to) {
  float d = glm::dot(from, to);
  if (d > 0.999999f) return Quat(1, 0, 0, 0);
  if (d < -0.999999f) {
    // Half a turn about any axis square to `from`.
    Vec3 axis = glm::cross(kRight, from);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(kUp, from);
    return glm::angleAxis(3.14159265f, glm::normalize(axis));
  }
  Vec3 axis = glm::cross(from, to);
  Quat q(1.0f + d, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

/// Turns `t` the shortest way so that its forward axis points along `direction`. A zero
/// direction leaves it as it is (returns false).
inline bool turnForwardAlong(Transform& t, const Vec3& direction) {
  Vec3 to = normalizeOrZero(direction);
  if (to == Vec3(0.0f)) return false;
  t.setRotation(rotationBetween(t.forward(), to) * t.rotation());
  return true;
}

}  // namespace qv::game
