#pragma once
/// The game's random source. Seeded from --seed in headless runs so runs repeat to the bit.
#include <cstdint>
#include <random>

#include "platform/core/math.h"

namespace qv {

class Random {
 public:
  explicit Random(uint64_t seed = 12345) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  /// Float in [min, max].
  float range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return minInclusive + (maxInclusive - minInclusive) * value();
  }
  /// Float in [0, 1].
  float value() { return float(gen_() >> 40) * (1.0f / 16777215.0f); }  // top 24 bits
  /// A point inside the unit sphere.
  Vec3 insideUnitSphere() {
    for (;;) {
      Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
      if (glm::dot(p, p) <= 1.0f) return p;
    }
  }
  Vec2 insideUnitCircle() {
    for (;;) {
      Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
      if (glm::dot(p, p) <= 1.0f) return p;
    }
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace qv
