#pragma once
/// Damage managers: a target's hit points, its death, the posed dead body that replaces it and
/// the score of the kill. Three variants share the fields and operations and differ only in
/// what a kill adds to General.score: DamageManager 10, DamageManager2 0 (and a "Total Score"
/// log line), DamageManager3 20. Each kill then runs the completion check of
/// GuiScript.Instance. Hit receivers reach DamageManager only.
///
/// A target is alive while hp >= 1. The first damage taking hp to 0 or below makes it dead;
/// later damage changes nothing. The four-argument ApplyDamage kills at once with the given
/// dead body; the three-argument form leaves it to the next frame, which draws a body at random.
#include <vector>

#include "platform/core/object.h"

namespace qv::game {

class DamageManagerBase : public Component {
 public:
  // ---- Fields, in declared order --------------------------------------------------------------
  /// Dead-body templates (same named bones as the living model) to choose from at death.
  std::vector<Ref<SceneObject>> deadbody;
  /// Hit points; dead at 0 or less. Default 100.
  int hp = 100;
  /// Distance of the last damaging shot, as handed in by the receiver.
  float distancedamage = 0;
  /// The vehicle the target rides in scenes 8, 12, 15 and 19; the dead body rides it too.
  Ref<SceneObject> car;
  /// The dead body of the last death in a vehicle scene.
  Ref<SceneObject> ragdog;

  // ---- Operations -------------------------------------------------------------------------------
  /// While alive: records `distance` and subtracts `damage`. Death follows at the next frame.
  /// `velosity` is ignored.
  void ApplyDamage(int damage, Vec3 velosity, float distance);
  /// As above, and a subtraction that leaves hp at 0 or less calls Dead(suffix) at once.
  void ApplyDamage(int damage, Vec3 velosity, float distance, int suffix);
  /// Replaces the target by a copy of deadbody[suffix] posed like it and scores the kill. An
  /// index outside the list takes a random valid body; with no body at all the target is
  /// removed without one. The kill scores once either way.
  void Dead(int suffix);
  /// Scores the kill (by variant) and runs GuiScript.Instance's completion check.
  void AfterDead(int suffix);
  /// Poses `dst` and its parts like `src`: world pose of dst from src, then each child of dst
  /// from src's direct child of the same name. Children without a namesake keep their pose.
  static void CopyTransformsRecurse(const Transform& src, SceneObject* dst);
  /// Whether dead bodies ride the vehicle in the scene of `buildIndex` (8, 12, 15, 19).
  static bool vehicleScene(int buildIndex);

  void describe(Describer& d) override;
  /// Kills a target left at hp <= 0 by the three-argument form, with a random body.
  void onFrame() override;

 protected:
  /// What the kill adds to the score, and any log line of the variant.
  virtual void scoreKill() = 0;
};

class DamageManager : public DamageManagerBase {
  QV_COMPONENT(DamageManager)
 protected:
  void scoreKill() override;
};

/// Counts for completion checks, raises no score.
class DamageManager2 : public DamageManagerBase {
  QV_COMPONENT(DamageManager2)
 protected:
  void scoreKill() override;
};

/// A kill is worth 20.
class DamageManager3 : public DamageManagerBase {
  QV_COMPONENT(DamageManager3)
 protected:
  void scoreKill() override;
};

}  // namespace qv::game
