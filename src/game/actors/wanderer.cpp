/*
 * Each frame counts down to the next decision, probes the ground, turns the object toward its
 * goal, picks the clip and finally moves the body. The order matters: the move uses the direction,
 * fall speed and ground state settled earlier in the same frame. Turning goes on in both states,
 * so a standing wanderer still faces its goal.
 */
#include "game/actors/wanderer.h"

#include "game/actors/gait.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace qv::game {

void Wanderer::describe(Describer& d) {
  Component::describe(d);
  d.field("Myself", Myself);
  d.field("RunPose", RunPose);
  d.field("IdlePose", IdlePose);
  d.field("timethink", timethink);
  d.field("targetPosition", targetPosition);
  d.field("state", state);
  d.field("Slip", Slip);
  d.field("moveDirection", moveDirection);
  d.field("fallvelocity", fallvelocity);
  d.field("GravityMult", GravityMult);
  d.field("Speed", Speed);
  d.field("DistanceToGround", DistanceToGround);
  d.field("isGrounded", isGrounded);
  d.field("characterController", characterController);
  d.field("footstepSound", footstepSound);
}

void Wanderer::onCreate() {
  if (!Myself) Myself = object();
  characterController = get<CharacterController>();
  if (auto* anim = findAnimationPlayer(Myself.get())) anim->playQueued(IdlePose);
}

bool Wanderer::probeGround() const {
  const Collider* col = get<Collider>();
  if (!col) return false;
  // The controller's own contact settles it without a ray; the ray decides when there is no
  // controller or it reports no contact.
  if (characterController && characterController->isGrounded()) return true;
  RayHit hit;
  return raycast(col->bounds().center, -kUp, DistanceToGround + 0.1f, kDefaultRayMask, &hit);
}

void Wanderer::onFrame() {
  const float dt = clocks().frameTime;
  Random& rnd = random();
  if (timethink <= 0) {
    // The goal is a world position, each axis from -200 to 199, not an offset from the object.
    const int x = rnd.range(-200, 200), z = rnd.range(-200, 200);
    targetPosition = Vec3(float(x), 0.0f, float(z));
    timethink = rnd.range(100, 500);
    state = rnd.range(0, 2);
  } else {
    --timethink;
  }
  isGrounded = probeGround();

  Transform& tr = transform();
  const Vec3 here = tr.position();
  // Level with the object, so it turns without tilting. Exactly at the goal the direction is zero
  // and the rotation is kept.
  targetPosition.y = here.y;
  const Vec3 toGoal = normalizeOrZero(targetPosition - here);
  // At 60 frames a second this covers about 0.083 of the turn per frame; the clamp stops a frame
  // longer than 0.2 s from overshooting.
  if (glm::dot(toGoal, toGoal) > 0.0f)
    tr.setRotation(nlerp(tr.rotation(), lookRotation(toGoal, kUp), clamp01(dt * 5.0f)));

  AnimationPlayer* anim = findAnimationPlayer(Myself.get());
  if (state == 0) {
    if (anim) anim->crossFade(RunPose, 0.3f);
    moveDirection = lerp(moveDirection, toGoal, dt * Slip);
  } else {
    if (anim) anim->crossFade(IdlePose, 0.3f);
    moveDirection = Vec3(0.0f);
  }
  moveDirection.y = fallvelocity;
  if (!isGrounded) fallvelocity += -90.0f * GravityMult * dt;

  // The body walks with the controller: along the smoothed direction at Speed, and down at the
  // fall speed (a grounded controller stays on the ground).
  if (CharacterController* cc = characterController.get(); cc && cc->enabledAndActive() && dt > 0.0f) {
    // y carries the fall speed, so it is taken out before scaling by Speed and added back
    // unscaled.
    const Vec3 flat(moveDirection.x, 0.0f, moveDirection.z);
    cc->move((flat * Speed + Vec3(0.0f, isGrounded ? -1.0f : fallvelocity, 0.0f)) * dt);
  }
}

}  // namespace qv::game
