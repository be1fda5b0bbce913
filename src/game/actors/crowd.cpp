/*
 * Switches other objects between calm and running by the shared flag Gun.shot. Crowd and AiChanger
 * look up the route follower and animation player under their referenced object each time, then
 * set clip and speed together. Crowd follows the flag both ways, while AiChanger counts down under
 * the flag and has no way back to idle.
 */
#include "game/actors/crowd.h"

#include "game/actors/gait.h"
#include "game/actors/route.h"
#include "game/shared_state.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

BezierMover* findRouteFollower(SceneObject* o) {
  if (!o) return nullptr;
  if (auto* m = o->get<BezierMover>()) return m;
  return o->findBelow<BezierMover>(true);
}

void Crowd::describe(Describer& d) {
  Component::describe(d);
  d.field("crowds", crowds);
}

void Crowd::onFrame() {
  BezierMover* mover = findRouteFollower(crowds.get());
  AnimationPlayer* anim = findAnimationPlayer(crowds.get());
  if ((!mover || !anim) && !warned_) {
    logWarning("Crowd '", object()->name(), "': ",
               !crowds  ? "no crowd object"
               : !mover ? "no BezierMover on its crowd"
                        : "no animation player on its crowd",
               "; that part is skipped");
    warned_ = true;
  }
  // Without a mover the clip isn't played either, so the figures don't walk on the spot; a missing
  // player alone still lets them move.
  if (!mover) return;
  const bool running = shared().Gun.shot;
  if (anim) anim->play(running ? "run" : "walk");
  mover->speed = running ? kRunSpeed : kWalkSpeed;
}

void AiChanger::describe(Describer& d) {
  Component::describe(d);
  d.field("People", People);
  d.field("delaytimer", delaytimer);
}

void AiChanger::onCreate() {
  // Creation resets the wait, whatever the field held before.
  delaytimer = 1.0f;
  if (!People) {
    logWarning("AiChanger '", object()->name(), "': no People object; nothing to drive");
    return;
  }
  if (auto* anim = findAnimationPlayer(People.get())) anim->play("idle");
  if (auto* mover = findRouteFollower(People.get())) mover->setEnabled(false);
}

void AiChanger::onFrame() {
  if (!shared().Gun.shot) return;
  // Counts while the flag is up and holds its value if it drops. With frames of 0.25 s the fourth
  // one reaches 0 and starts the run in that same frame.
  if (delaytimer > 0.0f) delaytimer -= clocks().frameTime;
  if (delaytimer > 0.0f || !People) return;
  if (auto* mover = findRouteFollower(People.get())) {
    mover->setEnabled(true);
    mover->speed = kRunSpeed;
  }
  if (auto* anim = findAnimationPlayer(People.get())) anim->play("run");
}

}  // namespace qv::game
