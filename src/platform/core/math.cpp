#include "platform/core/math.h"

namespace qv {

Quat angleAxis(float degrees, const Vec3& axis) {
  float len = glm::length(axis);
  if (len < 1e-12f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat quatFromEuler(const Vec3& d) {
  // Applied to a vector: roll (z) first, then pitch (x), then yaw (y).
  return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

float wrapAngle360(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

Vec3 eulerFromQuat(const Quat& qIn) {
  // M = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  auto at = [&](int row, int col) { return m[col][row]; };
  float sx = -at(1, 2);
  sx = std::clamp(sx, -1.0f, 1.0f);
  float pitch, yaw, roll;
  if (std::fabs(sx) < 0.99999f) {
    pitch = std::asin(sx);
    yaw = std::atan2(at(0, 2), at(2, 2));
    roll = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
    pitch = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    roll = 0;
    yaw = sx > 0 ? std::atan2(at(0, 1), at(0, 0)) : std::atan2(-at(0, 1), at(0, 0));
  }
  return {wrapAngle360(pitch * kRad2Deg), wrapAngle360(yaw * kRad2Deg), wrapAngle360(roll * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalizeOrZero(forward);
  if (f == Vec3(0.0f)) return Quat(1, 0, 0, 0);
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Forward parallel to up: pick any right that is perpendicular.
    r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float angleBetween(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-12f || lb < 1e-12f) return 0;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

Quat nlerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
  return glm::normalize(r);
}

Quat uniformRotation(float u1, float u2, float u3) {
  // Shoemake's method: uniform over the sphere of unit quaternions.
  float a = std::sqrt(1 - u1), b = std::sqrt(u1);
  float t1 = glm::two_pi<float>() * u2, t2 = glm::two_pi<float>() * u3;
  return glm::normalize(Quat(b * std::cos(t2), a * std::sin(t1), a * std::cos(t1), b * std::sin(t2)));
}

}  // namespace qv
