#pragma once
/// Bullet-distance readouts: after the shot they count from 0 up to the distance between the
/// player and the target, in `bulletdistance` with two decimals: 500 units per second of scaled
/// time while the game runs in slow motion (time scale below 0.5), 10 otherwise. Each raises
/// GuiScript.completed while the score holds its goal, so the reward is paid in scenes whose
/// other scripts never raise it. Level4_Part2 and Level6_Part2 also turn their soldiers from
/// "Idle" to "IdleAim" at the first shot.
#include "game/mission/scripts/mission_script.h"

namespace qv {
class Text;
}

namespace qv::game {

class BulletDistanceReadout : public MissionScript {
 public:
  static constexpr float kSlowMotionBelow = 0.5f;
  static constexpr float kSlowMotionRate = 500.0f, kNormalRate = 10.0f;
  Ref<SceneObject> target;
  Ref<SceneObject> player;
  Ref<Text> bulletdistance;
  /// Target to player at creation, units.
  float distance = 0;
  /// The counted distance, units.
  float initial = 0;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 protected:
  virtual int goal() const = 0;
  /// Once, at the first frame with the shot seen.
  virtual void firstShot() {}
  /// The count goes to the log too.
  virtual bool logsCount() const { return false; }

 private:
  float logged_ = -1;
};

/// Mission 2's and mission 11's readout: also slows the game to 0.05 at creation.
class Leve1_part2 : public BulletDistanceReadout {
  QV_COMPONENT(Leve1_part2)
 public:
  static constexpr float kSlowMotion = 0.05f;
  void onCreate() override;

 protected:
  int goal() const override { return 10; }
};

class Level4_Part2 : public BulletDistanceReadout {
  QV_COMPONENT(Level4_Part2)
 public:
  Ref<SceneObject> soldier;
  bool once = false;
  void describe(Describer& d) override;
  void onCreate() override;

 protected:
  int goal() const override { return 20; }
  void firstShot() override;
  bool logsCount() const override { return true; }
};

class Level6_Part2 : public BulletDistanceReadout {
  QV_COMPONENT(Level6_Part2)
 public:
  Ref<SceneObject> soldier;
  Ref<SceneObject> soldier2;
  bool once = false;
  void describe(Describer& d) override;
  void onCreate() override;

 protected:
  int goal() const override { return 30; }
  void firstShot() override;
  bool logsCount() const override { return true; }
};

}  // namespace qv::game
