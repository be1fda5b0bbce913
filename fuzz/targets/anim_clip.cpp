// Animation clip files (anim/*.json).
#include <cmath>

#include "fuzz/targets/targets.h"
#include "platform/anim/clip.h"

namespace qv::fuzz {

// A refused file is a normal result as long as it comes with a proper message; only an accepted
// clip that breaks a rule below ends in fail().
int animClip(const uint8_t* data, size_t size) {
  setUp();
  std::string error;
  AnimationClipRef clip = AnimationClip::parse(asText(data, size), "anim/input.json", &error);
  if (!clip) {
    expectMessage("anim_clip", error, "AnimationClip::parse");
    return 0;
  }
  // Written as a negated >= because any comparison with NaN is false: `length() < 0` would let NaN
  // through.
  if (!(clip->length() >= 0.0f)) fail("anim_clip", "clip length below 0 or not a number");
  // The player samples every curve each frame, before, inside and after the keys.
  const float len = clip->length();
  // A clip of length 2 is sampled at -1, 0, 0.5, 1, 2 and 3.
  const float times[] = {-1.0f, 0.0f, len * 0.25f, len * 0.5f, len, len + 1.0f};
  for (const BoneCurve& b : clip->curves()) {
    if (b.position.times.size() != b.position.values.size() ||
        b.rotation.times.size() != b.rotation.values.size())
      fail("anim_clip", "curve with different numbers of times and values");
    if (b.interpolation == Interpolation::Hermite && (b.position.tangents.size() != b.position.times.size() ||
                                                      b.rotation.tangents.size() != b.rotation.times.size()))
      fail("anim_clip", "hermite curve without a tangent per key");
    for (float t : times) {
      // A bone may have keys for only one of the two tracks, so an empty one is skipped.
      if (!b.position.empty()) (void)sampleCurve(b.position, b.interpolation, t);
      if (!b.rotation.empty()) (void)sampleCurve(b.rotation, b.interpolation, t);
    }
  }
  return 0;
}

}  // namespace qv::fuzz
