#pragma once
/// Escape watchers: one mission script per escape scene that checks its target twice a second.
///
/// At creation each lowers its own escape flag (SharedState) and runs `_Update` first 1 s later,
/// then every 0.5 s of scaled time. A check measures the row's distance into `distance`, applies
/// the reaction to the player's first shot while Gun.shot is up, reports the escape while the
/// distance is under the script's radius (raising the flag, LevelFailed, the escape steps; the
/// next checks report it again, which spends the failure handler's delay budget) and raises
/// GuiScript.completed while the score holds the goal. A countdown inside a reaction loses one
/// frame time per check, not the half second between checks.
///
/// Radii, goals, clips and speeds are the scripts' own; targets, routes, triggers and the
/// `delay` of Level6 and Level8 come with the scene.
#include "game/mission/scripts/mission_script.h"

namespace qv {
class Image;
class Text;
}  // namespace qv

namespace qv::game {

class EscapeWatcher : public MissionScript {
 public:
  static constexpr float kFirstCheck = 1.0f;
  static constexpr float kCheckPeriod = 0.5f;
  /// The last distance measured by a check, units.
  float distance = 0;

  /// One check.
  virtual void _Update() = 0;

  void describe(Describer& d) override;
  void onCreate() override;

 protected:
  /// This script's class-wide escape flag.
  virtual bool& escape() = 0;
  /// The row's own creation steps.
  virtual void created() {}
  /// Raises the flag and reports the failure.
  void reportEscape();
  /// Measures `a` to `b` into `distance`; false when either is gone.
  bool measureInto(SceneObject* a, SceneObject* b, const char* what);
};

/// Mission 1: the terrorist walking to his target.
class Level1 : public EscapeWatcher {
  QV_COMPONENT(Level1)
 public:
  static constexpr float kRadius = 2.0f;  // under
  static constexpr int kGoal = 10;
  Ref<SceneObject> target;
  Ref<SceneObject> destination;
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  bool& escape() override;
};

/// Mission 3: the woman walking away from the restaurant; runs once the shooting starts.
class Level02Walk : public EscapeWatcher {
  QV_COMPONENT(Level02Walk)
 public:
  static constexpr float kRadius = 3.0f;  // or less
  static constexpr int kGoal = 10;
  static constexpr float kWalkSpeed = 1.0f, kRunSpeed = 2.0f;
  Ref<SceneObject> Target;
  Ref<SceneObject> Girl;
  /// Per-check countdown after the first shot before she runs; 0.5 at creation.
  float timerdelay = 0.5f;
  void describe(Describer& d) override;
  void _Update() override;
  /// A collider tagged "stopper" in the own trigger volume: she got away.
  void onTriggerEntered(Collider* other) override;

 protected:
  bool& escape() override;
  void created() override { timerdelay = 0.5f; }
};

/// Mission 4: the pickpocket in the night crowd.
class Level3 : public EscapeWatcher {
  QV_COMPONENT(Level3)
 public:
  static constexpr float kRadius = 3.0f;  // or less
  static constexpr int kGoal = 10;
  static constexpr float kRunSpeed = 2.0f;
  Ref<SceneObject> target;
  Ref<SceneObject> there;
  Ref<SceneObject> crowd1;
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  bool& escape() override;
  void created() override;
};

/// Mission 9: the bank robber running for it.
class Level6 : public EscapeWatcher {
  QV_COMPONENT(Level6)
 public:
  static constexpr float kRadius = 3.0f;  // under
  static constexpr int kGoal = 30;
  static constexpr float kRunSpeed = 3.0f;
  Ref<SceneObject> destination;
  Ref<SceneObject> person1;
  /// Per-check countdown after the first shot (scene value).
  float delay = 0;
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  bool& escape() override;
  void created() override;
};

/// Mission 13: the robber running for the getaway vehicle.
class Level8 : public EscapeWatcher {
  QV_COMPONENT(Level8)
 public:
  static constexpr float kRadius = 3.0f;  // under
  static constexpr int kGoal = 30;
  static constexpr float kHurrySpeed = 2.0f;
  Ref<SceneObject> destination;
  Ref<SceneObject> person1;
  /// Per-check countdown after the first shot (scene value).
  float delay = 0;
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  bool& escape() override;
  void created() override;
};

/// Missions 12 and 15: the car (or convoy) on its way; speeds up after the shot. Once the score
/// holds the scene's goal the car reaching its destination is no longer an escape.
class Level7 : public EscapeWatcher {
  QV_COMPONENT(Level7)
 public:
  static constexpr float kRadius = 2.0f;         // under
  static constexpr float kConvoyRadius = 15.0f;  // under, in scene 15 as well
  static constexpr float kHurrySpeed = 2.5f;
  Ref<SceneObject> destination;
  Ref<SceneObject> car;
  /// Per-check countdown after the first shot; 0.5 at creation.
  float delay = 0.5f;
  /// The score goal in the scene of `buildIndex` (0: none).
  static int goalIn(int buildIndex);
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  bool& escape() override;
  void created() override { delay = 0.5f; }
};

/// Missions 6 and 7: the stolen bike or car speeding up; the criminal escapes near the end.
class Level9a : public EscapeWatcher {
  QV_COMPONENT(Level9a)
 public:
  static constexpr float kRadius = 10.0f;  // under
  static constexpr int kGoal = 10;
  static constexpr float kHurrySpeed = 4.0f;
  /// Mass given to the bike's rigid body at the escape.
  static constexpr float kEscapeMass = 100.0f;
  Ref<SceneObject> target;
  Ref<SceneObject> destination;
  Ref<SceneObject> bike;
  float timerdelay = 0.5f;
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  bool& escape() override;
  void created() override { timerdelay = 0.5f; }
};

/// Mission 17: the hitman's car stops at "stop"; he gets out and walks.
class Level12 : public EscapeWatcher {
  QV_COMPONENT(Level12)
 public:
  static constexpr float kRadius = 1.0f;  // or less
  static constexpr int kGoal = 10;
  static constexpr float kSpeed = 2.0f;
  Ref<SceneObject> destination;
  Ref<SceneObject> Target;
  Ref<SceneObject> car;
  /// The figure shown riding in the car.
  Ref<SceneObject> Dummy;
  void describe(Describer& d) override;
  void _Update() override;
  /// A collider tagged "stop": the car halts and the hitman gets out.
  void onTriggerEntered(Collider* other) override;

 protected:
  bool& escape() override;
};

/// A tough target with its own health bar, slowing as its hit points drop.
class ToughTargetWatcher : public EscapeWatcher {
 public:
  static constexpr float kRadius = 2.0f;  // under
  static constexpr int kGoal = 10;
  static constexpr float kRunSpeed = 4.0f;
  /// Below these hit points it slows to the speed beside them.
  static constexpr int kHurtBelow = 500, kBadlyHurtBelow = 300;
  static constexpr float kHurtSpeed = 2.5f, kBadlyHurtSpeed = 2.0f;
  /// Hit points of a full bar.
  static constexpr float kFullBar = 500.0f;
  Ref<SceneObject> destination;
  Ref<SceneObject> target;
  /// The target's health bar: fill = hp / 500.
  Ref<Image> EnemyHealth;
  /// The hit points last read.
  float temp = 0;
  void describe(Describer& d) override;
  void _Update() override;

 protected:
  void created() override;
  /// Between the goal test and the health bar.
  virtual void beforeBar() {}
};

/// Mission 20: the last terrorist.
class Level15 : public ToughTargetWatcher {
  QV_COMPONENT(Level15)
 protected:
  bool& escape() override;
};

/// The tough target with a counting text beside its bar.
class Enemies : public ToughTargetWatcher {
  QV_COMPONENT(Enemies)
 public:
  Ref<Text> TextObject;
  /// Shown in TextObject, one less each check (scene value).
  int textNumber = 0;
  void describe(Describer& d) override;

 protected:
  bool& escape() override;
  void beforeBar() override;
};

}  // namespace qv::game
