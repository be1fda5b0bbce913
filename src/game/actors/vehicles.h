#pragma once
/// The getaway car and the motorbike.
///
/// cars: while the escape flag of the walking-target mission (Level02Walk.escape) is up, the
/// car's route follower drives at 10 units per second. A collider tagged "stopper" entering the
/// car's trigger volume stops it (speed 0, follower off), shows the passenger and raises
/// cars.stopped; from then on the car stays where it stopped, passenger shown, even though the
/// escape flag stays up.
///
/// Bike: the tyres turn 8 degrees a frame about their own x axes. From the first kill
/// (General.score above 9) the bike leaves its route and falls under gravity where it is: its
/// follower goes off and it gets one rigid body (its own, if it had one) with gravity on.
#include "platform/core/object.h"

namespace qv::game {

class cars : public Component {
  QV_COMPONENT(cars)
 public:
  static constexpr float kDriveSpeed = 10.0f;
  /// The car: carries the BezierMover of its route.
  Ref<SceneObject> vehicel;
  /// Shown when the car reaches its stopper.
  Ref<SceneObject> passenger;

  /// True once the car has reached its stopper.
  bool stopped() const { return stopped_; }

  void describe(Describer& d) override;
  void onFrame() override;
  void onTriggerEntered(Collider* other) override;

 private:
  bool stopped_ = false;
  bool warned_ = false;
};

class Bike : public Component {
  QV_COMPONENT(Bike)
 public:
  /// Degrees the tyres turn each frame.
  static constexpr float kTyreTurn = 8.0f;
  /// The bike: carries the BezierMover of its route.
  Ref<SceneObject> bike;
  Ref<SceneObject> tire1;
  Ref<SceneObject> tire2;
  /// The rider (set in scenes, not used).
  Ref<SceneObject> rider;

  void describe(Describer& d) override;
  void onFrame() override;

 private:
  bool fallen_ = false;
};

}  // namespace qv::game
