#pragma once
/// Idle wanderers: Enemy and its twin Enemy1 pick a random goal on the ground plane every 100 to
/// 499 frames, turn toward it and either walk (RunPose) or stand (IdlePose).
///
/// Decisions count frames, not seconds. While walking, a wanderer with a character controller
/// walks its body toward the goal at `Speed` and falls with `fallvelocity` (the smoothed
/// `moveDirection` and the probe decide); without one it only turns and plays its clips.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace qv {
class CharacterController;
}

namespace qv::game {

class Wanderer : public Component {
 public:
  /// Object whose animation player is driven; this object when not set.
  Ref<SceneObject> Myself;
  std::string RunPose = "Run";
  std::string IdlePose = "Idle";
  /// Frames left before the next decision.
  int timethink = 0;
  /// The wander goal; its height follows the object's own every frame.
  Vec3 targetPosition{0.0f};
  /// 0 walk, 1 stand.
  int state = 0;
  /// Smoothing rate of moveDirection, per second.
  float Slip = 10.0f;
  /// Smoothed unit direction to the goal while walking (zero standing); y holds fallvelocity.
  Vec3 moveDirection{0.0f};
  /// Vertical speed, units/s; falls by 90 x GravityMult per second while not grounded.
  float fallvelocity = 0.0f;
  float GravityMult = 1.0f;
  /// Walking speed, units/s.
  float Speed = 3.0f;
  /// Ground probe length below the collider's centre (plus 0.1).
  float DistanceToGround = 0.1f;
  bool isGrounded = false;
  /// Looked up at creation on this object.
  Ref<CharacterController> characterController;
  std::vector<AudioClipRef> footstepSound;

  /// The ground probe: no collider, false; the controller's ground contact; else a ray down
  /// from the collider's centre within DistanceToGround + 0.1.
  bool probeGround() const;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

class Enemy : public Wanderer {
  QV_COMPONENT(Enemy)
};

class Enemy1 : public Wanderer {
  QV_COMPONENT(Enemy1)
};

}  // namespace qv::game
