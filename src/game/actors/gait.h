#pragma once
/// Keeps a walker's legs in step with how fast it really moves.
///
/// A Gait measures its object's ground speed each frame, after the route followers and the
/// navigation agents have moved it, and sets the playback rate of the walk and run clips so
/// that a planted foot stays put: rate = speed x clip length / stride, the stride being the
/// distance one cycle of the clip carries the body at its own pace. With `choosesClip` it also
/// picks the clip by speed (idle when it stops, walk, run from `runFrom`); leave that off on
/// walkers whose scripts play the clips themselves (crowds, bystanders), and it only paces them.
///
/// The humanoid's clips are made by tools/humanoid/make_humanoid.py: the walk carries the body
/// 1.2 units a cycle, the run 2.1.
#include <string>

#include "platform/core/object.h"

namespace qv {
class AnimationPlayer;
}

namespace qv::game {

/// The animation player of `o`: on the object itself, else the first one below it (inactive
/// objects included). nullptr when there is none or `o` is null.
AnimationPlayer* findAnimationPlayer(SceneObject* o);

class Gait : public Component {
  QV_COMPONENT(Gait)
 public:
  /// Object whose animation player plays the clips; default: this object, else one below.
  Ref<SceneObject> animator;
  std::string walkClip = "walk";
  std::string runClip = "run";
  std::string idleClip = "idle";
  /// Units one cycle of each clip carries the body at the clip's own pace. > 0.
  float walkStride = 1.2f;
  float runStride = 2.1f;
  /// Speed (units/s) from which the run is chosen over the walk. Default 1.8.
  float runFrom = 1.8f;
  /// Below this speed (units/s) the walker counts as standing. Default 0.1.
  float stopBelow = 0.1f;
  /// Pick idle, walk or run by speed. Default true.
  bool choosesClip = true;

  /// Ground speed as measured over the last frames, units per second.
  float measuredSpeed() const { return speed_; }

  void describe(Describer& d) override;
  void onStart() override;
  void onFrameEnd() override;

 private:
  AnimationPlayer* player();
  Vec3 last_{0.0f};
  float speed_ = 0.0f;
  bool placed_ = false;
  bool warned_ = false;
};

}  // namespace qv::game
