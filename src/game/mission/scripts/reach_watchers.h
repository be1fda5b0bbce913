#pragma once
/// Reach watchers: mission scripts checked every frame that only raise GuiScript.failed when a
/// vehicle reaches its destination. They never call the failure handler; the next report from
/// anywhere else in the scene consumes the flag. At creation they lower GuiScript.failed and
/// GuiScript.completed. Countdowns here lose the frame time every frame, so they last their
/// nominal time.
#include "game/mission/scripts/mission_script.h"

namespace qv::game {

/// A car speeding up after the shot; reaching `destination` raises the failure flag.
class CarReachWatcher : public MissionScript {
 public:
  static constexpr float kRadius = 2.0f;  // under
  Ref<SceneObject> destination;
  Ref<SceneObject> car;
  /// Countdown after the first shot before the car speeds up; 0.5 at creation.
  float delay = 0.5f;
  /// Destination to own object, units.
  float distance = 0;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 protected:
  /// The car's speed once the countdown ran out.
  virtual float hurrySpeed() const = 0;
  /// The score goal (0: none), tested first in the frame.
  virtual int goal() const { return 0; }
};

class Level4 : public CarReachWatcher {
  QV_COMPONENT(Level4)
 protected:
  float hurrySpeed() const override { return 3.0f; }
  int goal() const override { return 10; }
};

class Level7a : public CarReachWatcher {
  QV_COMPONENT(Level7a)
 protected:
  float hurrySpeed() const override { return 2.5f; }
};

/// Three cars that all speed up after the shot.
class ConvoyWatcher : public MissionScript {
 public:
  static constexpr float kHurrySpeed = 4.0f;
  Ref<SceneObject> Destinaton;
  Ref<SceneObject> car1, car2, car3;

  void describe(Describer& d) override;
  void onCreate() override;

 protected:
  void hurry();
};

/// Only measures how far the leading car is from the destination.
class Level10 : public ConvoyWatcher {
  QV_COMPONENT(Level10)
 public:
  /// Destinaton to car1, units.
  float Distance = 0;
  void describe(Describer& d) override;
  void onFrame() override;
};

/// The leading car within 5 of the destination: the convoy is gone.
class Level20 : public ConvoyWatcher {
  QV_COMPONENT(Level20)
 public:
  static constexpr float kRadius = 5.0f;  // under
  static constexpr int kGoal = 10;
  /// Destinaton to car1, units.
  float distance = 0;
  void describe(Describer& d) override;
  void onFrame() override;
};

}  // namespace qv::game
