#pragma once
/// The pick-up convoy: each script drives one car that stops at the warehouse ("stop" in its
/// trigger volume), lets its target walk out to `carpoint`, takes the target in (the target
/// hides, the riding `dummy` shows, the car drives on) and leaves. A shot makes the walking
/// target run and the car drive faster. "over" in the trigger volume takes the car away.
/// Level14First leads the convoy: it checks twice a second (first after 1 s), owns the escape
/// flag read by the scene's fail rule and reports the escape near `endpoint`; the other two
/// check every frame.
#include "game/mission/scripts/mission_script.h"

namespace qv::game {

class PickupCar : public MissionScript {
 public:
  static constexpr float kStartSpeed = 3.0f;
  static constexpr float kWalkSpeed = 1.0f;
  /// The car, on its route follower.
  Ref<SceneObject> car;
  /// The figure that walks out to the car, on its own route follower.
  Ref<SceneObject> target;
  /// The figure shown riding in the car.
  Ref<SceneObject> dummy;
  /// Where the target boards.
  Ref<SceneObject> carpoint;
  /// Target to carpoint, units.
  float distance = 0;
  /// The target has boarded.
  bool once = false;

  void describe(Describer& d) override;
  void onCreate() override;
  void onTriggerEntered(Collider* other) override;

 protected:
  /// Target to carpoint into `distance`; false when either is gone.
  bool measureToPoint();
  /// Boards when the last measured target is under `within` of carpoint, once.
  void board(bool measured, float within);
  /// After the shot: a walking target runs at `targetSpeed` (playing `runClip` when given),
  /// the car goes at `carSpeed`.
  void hurry(float targetSpeed, const char* runClip, float carSpeed);
  /// Called when "over" reached the car, before it is hidden.
  virtual void carGone() {}
};

class Level14First : public PickupCar {
  QV_COMPONENT(Level14First)
 public:
  static constexpr float kEscapeRadius = 4.5f;  // under
  static constexpr float kBoardWithin = 4.5f;   // under
  static constexpr int kGoal = 10;
  static constexpr float kTargetRun = 4.0f, kCarHurry = 4.0f;
  static constexpr float kFirstCheck = 1.0f, kCheckPeriod = 0.5f;
  /// Where the convoy escapes.
  Ref<SceneObject> endpoint;
  /// Car to endpoint, units.
  float distanceover = 0;

  void _Update();

  void describe(Describer& d) override;
  void onCreate() override;

 protected:
  void carGone() override;
};

/// The two following cars, checked every frame.
class FollowingPickupCar : public PickupCar {
 public:
  static constexpr float kBoardWithin = 5.0f;  // under
  static constexpr float kTargetRun = 6.0f, kCarHurry = 7.0f;
  void onFrame() override;
};

class Level14Second : public FollowingPickupCar {
  QV_COMPONENT(Level14Second)
};

class Level14Third : public FollowingPickupCar {
  QV_COMPONENT(Level14Third)
};

}  // namespace qv::game
