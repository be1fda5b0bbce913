#pragma once
/// What every mission script shares: the failure report, distances between scene objects, and
/// the clips, speeds and visibility of the people and vehicles the scripts drive.
///
/// A missing reference, a removed target or a missing clip never stops a script: the step that
/// needs it is skipped and one log line (once per script and kind) says so; the other steps of
/// the check still run.
#include <optional>
#include <set>
#include <string>

#include "platform/core/object.h"

namespace qv::game {

class MissionScript : public Component {
 public:
  /// Raises GuiScript.failed, then runs the scene's failure handler.
  void LevelFailed();

  void describe(Describer& d) override;

 protected:
  /// World distance between `a` and `b` (inactive objects count). nullopt when either is
  /// gone; `what` names the pair in the one log line.
  std::optional<float> measure(SceneObject* a, SceneObject* b, const char* what);
  /// Plays `clip` on the animation player of `o` (its own, else the first one below it).
  void play(SceneObject* o, const char* field, const char* clip);
  /// Sets the speed of the route follower of `o` (its own, else the first one below it).
  void setSpeed(SceneObject* o, const char* field, float speed);
  /// Enables or disables the route follower of `o`.
  void setFollowing(SceneObject* o, const char* field, bool on);
  /// Activates or deactivates `o`.
  void setShown(SceneObject* o, const char* field, bool on);
  /// Raises GuiScript.completed when General.score is at least `goal`.
  static void completeAt(int goal);
  /// Scaled seconds of the current frame.
  static float frameTime();
  /// Says once per `what` that a step was skipped.
  void skip(const std::string& what);

 private:
  std::set<std::string> warned_;
};

}  // namespace qv::game
