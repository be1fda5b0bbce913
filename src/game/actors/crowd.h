#pragma once
/// Crowds and bystanders that take to their heels once the player has fired (Gun.shot).
///
/// A Crowd walks its route follower at 0.5 units per second while no shot has been fired and
/// runs it at 2.5 from the frame the shot flag is up (back to walking if it is lowered). An
/// AiChanger bystander stands idle with its follower off until the first shot, and starts
/// running along its route at 2.0 one second (scaled time) later.
#include "platform/core/object.h"

namespace qv::game {

class BezierMover;

/// The route follower of `o`: on the object, else the first one below it. nullptr when none.
BezierMover* findRouteFollower(SceneObject* o);

class Crowd : public Component {
  QV_COMPONENT(Crowd)
 public:
  static constexpr float kWalkSpeed = 0.5f;
  static constexpr float kRunSpeed = 2.5f;
  /// The walkers: an animation player ("walk", "run") and a BezierMover.
  Ref<SceneObject> crowds;

  void describe(Describer& d) override;
  void onFrame() override;

 private:
  bool warned_ = false;
};

class AiChanger : public Component {
  QV_COMPONENT(AiChanger)
 public:
  static constexpr float kRunSpeed = 2.0f;
  /// The bystander: an animation player ("idle", "run") and a BezierMover.
  Ref<SceneObject> People;
  /// Seconds left between the shot and the run; 1 at creation.
  float delaytimer = 1.0f;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

}  // namespace qv::game
