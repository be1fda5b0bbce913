#pragma once
/// Vectors, rotations and the angle conventions of the game.
///
/// World axes: x right, y up, z forward. A positive turn about y moves forward toward +x; a
/// positive turn about x tilts forward down. Euler angles are degrees, applied roll (about z),
/// then pitch (about x), then yaw (about y), and are read back in 0..360.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace qv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Linear RGBA colour, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

/// Rotation from Euler degrees (x = pitch, y = yaw, z = roll): roll first, then pitch, then yaw.
Quat quatFromEuler(const Vec3& degrees);
/// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
/// A zero forward gives identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Angle between two rotations in degrees (0..180).
float angleBetween(const Quat& a, const Quat& b);
/// Angle between two vectors in degrees (0..180); 0 when either is zero.
float angleBetween(const Vec3& a, const Vec3& b);

/// `a` rotated toward `b` by interpolation parameter t (0..1), shortest way.
Quat slerp(const Quat& a, const Quat& b, float t);
/// Normalised linear interpolation, shortest way; t clamped to 0..1.
Quat nlerp(const Quat& a, const Quat& b, float t);
/// A uniformly random rotation from three uniform numbers in [0, 1).
Quat uniformRotation(float u1, float u2, float u3);

/// Wraps an angle in degrees into [0, 360).
float wrapAngle360(float degrees);
/// Shortest signed difference b - a of two angles in degrees, in (-180, 180].
float deltaAngle(float a, float b);

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline float length(const Vec3& v) { return glm::length(v); }
inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
/// Unit vector of v, or zero when v is (nearly) zero: never NaN.
inline Vec3 normalizeOrZero(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-12f ? v / len : Vec3(0.0f);
}
/// v with its length limited to maxLength.
inline Vec3 clampLength(const Vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

}  // namespace qv
