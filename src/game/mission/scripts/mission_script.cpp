/*
 * Shared steps for the mission scripts: each one checks its scene reference, acts on the component
 * it finds, and hands anything missing to skip() instead of stopping. Outcomes travel through
 * shared(), where the score is read and the failed and completed flags are raised. LevelFailed
 * also runs the scene's handler, while completeAt only raises its flag.
 */
#include "game/mission/scripts/mission_script.h"

#include "game/actors/crowd.h"
#include "game/actors/gait.h"
#include "game/actors/route.h"
#include "game/shared_state.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

void MissionScript::describe(Describer& d) {
  Component::describe(d);
  d.method("LevelFailed", &MissionScript::LevelFailed);
}

void MissionScript::LevelFailed() {
  auto& s = shared();
  // The flag goes up before the handler runs, and stays up when the scene has no handler.
  s.GuiScript.failed = true;
  if (OutcomeComponent* gui = s.GuiScript.Instance.get())
    gui->FailFuction();
  else
    skip("the scene has no GuiScript; the failure is not handled");
}

void MissionScript::skip(const std::string& what) {
  // The whole text is the key, so one missing car can log twice: once for its clips and once for
  // its speed.
  if (!warned_.insert(what).second) return;
  logWarning(typeName(), " '", object()->name(), "': ", what);
}

std::optional<float> MissionScript::measure(SceneObject* a, SceneObject* b, const char* what) {
  if (!a || !b) {
    skip(std::string("no ") + what + " to measure; the distance stays as it was");
    // An empty result, unlike a distance of 0, can't pass a caller's "closer than" test.
    return std::nullopt;
  }
  return glm::distance(a->transform().position(), b->transform().position());
}

void MissionScript::play(SceneObject* o, const char* field, const char* clip) {
  if (!o) return skip(std::string("no ") + field + "; its clips are skipped");
  AnimationPlayer* anim = findAnimationPlayer(o);
  if (!anim) return skip(std::string(field) + " has no animation player; its clips are skipped");
  if (!anim->play(clip)) skip(std::string(field) + " has no clip \"" + clip + "\"");
}

void MissionScript::setSpeed(SceneObject* o, const char* field, float speed) {
  if (!o) return skip(std::string("no ") + field + "; its speed is left alone");
  BezierMover* m = findRouteFollower(o);
  if (!m) return skip(std::string(field) + " has no route follower; its speed is left alone");
  m->speed = speed;
}

void MissionScript::setFollowing(SceneObject* o, const char* field, bool on) {
  if (!o) return skip(std::string("no ") + field + "; its route follower is left alone");
  BezierMover* m = findRouteFollower(o);
  if (!m) return skip(std::string(field) + " has no route follower to switch");
  m->setEnabled(on);
}

void MissionScript::setShown(SceneObject* o, const char* field, bool on) {
  if (!o) return skip(std::string("no ") + field + " to " + (on ? "show" : "hide"));
  o->setActive(on);
}

void MissionScript::completeAt(int goal) {
  // Reaching the goal exactly counts: 10 of 10 completes. A lower score leaves the flag as it is.
  if (shared().General.score >= goal) shared().GuiScript.completed = true;
}

float MissionScript::frameTime() {
  return clocks().frameTime;
}

}  // namespace qv::game
