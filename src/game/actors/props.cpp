/*
 * Small components that turn, aim, show or hide objects. Most set their state at creation and
 * advance it by frame time; the rotor moves by physics step instead. CameraMover and TouchGuiDelay
 * work as a pair of phases: hide or wait first, then activate what they refer to.
 */
#include "game/actors/props.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

void Rotate::describe(Describer& d) {
  Component::describe(d);
  d.field("angle", angle);
}

void Rotate::onCreate() {
  angle = transform().euler();
}

void Rotate::onFrame() {
  // The angle is kept here and written back whole, so a turn made by other code is overwritten.
  // From 350, a 0.2 s frame adds 20 and wraps to 10.
  angle.y = wrapAngle360(angle.y + clocks().frameTime * kDegreesPerSecond);
  transform().setEuler(angle);
}

void Rotate_helicoptor::onPhysicsStep() {
  // A fixed angle per step, so changing the physics rate changes the rotor's speed.
  transform().rotate(kForward, kDegreesPerStep);
}

void CameraMover::describe(Describer& d) {
  Component::describe(d);
  d.field("cameraa", cameraa);
  d.field("player", player);
  d.field("playergun", playergun);
  d.field("target", target);
  d.field("canvas1", canvas1);
  d.field("canvas2", canvas2);
  d.field("speed", speed);
  d.field("distance", distance);
}

void CameraMover::onCreate() {
  speed = 12.0f;
  // The player is inactive during the flight, but its transform still serves as the goal.
  for (SceneObject* o : {player.get(), playergun.get(), canvas1.get(), canvas2.get()})
    if (o) o->setActive(false);
}

void CameraMover::onFrame() {
  if (!cameraa || !player) {
    if (!warned_)
      logWarning("CameraMover '", object()->name(), "': no ", !cameraa ? "cameraa" : "player", "; no fly-in");
    warned_ = true;
    return;
  }
  Transform& cam = cameraa->transform();
  if (target) cam.lookAt(target->transform().position());
  const Vec3 from = transform().position(), to = player->transform().position();
  const Vec3 gap = to - from;
  const float len = length(gap), step = speed * clocks().frameTime;
  // At speed 12 a 0.05 s frame gives a step of 0.6, a tenth of a gap of 6. A gap no longer than
  // the step lands exactly on the player, so the camera can't overshoot.
  cam.setPosition(len <= step || len <= 0.0f ? to : from + gap * (step / len));
  distance = glm::distance(cam.position(), to);
  if (distance < 1.0f) {
    for (SceneObject* o : {canvas1.get(), canvas2.get(), player.get(), playergun.get()})
      if (o) o->setActive(true);
    cameraa->setActive(false);
  }
}

void PlayerView::describe(Describer& d) {
  Component::describe(d);
  d.field("Target", Target);
}

void PlayerView::onCreate() {
  if (Target)
    transform().lookAt(Target->transform().position());
  else
    logWarning("PlayerView '", object()->name(), "': no Target to face");
}

void TouchGuiDelay::describe(Describer& d) {
  Component::describe(d);
  d.field("touchSystem", touchSystem);
  d.field("timer", timer);
}

void TouchGuiDelay::onCreate() {
  // With a time scale of 0 the frame time would be 0 and the wait below would never end.
  clocks().timeScale = 1.0f;
  timer = 0.5f;
}

void TouchGuiDelay::onFrame() {
  if (timer > 0.0f) timer -= clocks().frameTime;
  // The timer stays at or below 0, so controls hidden later are shown again on the next frame.
  if (timer <= 0.0f && touchSystem && !touchSystem->selfActive()) touchSystem->setActive(true);
}

}  // namespace qv::game
