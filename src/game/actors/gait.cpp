/*
 * Paces the walk and run clips by measured movement. At each frame's end the Gait compares its
 * position with the last one, smooths the speed, picks a clip if asked to, and then sets the
 * playback rates.
 */
#include "game/actors/gait.h"

#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

AnimationPlayer* findAnimationPlayer(SceneObject* o) {
  if (!o) return nullptr;
  if (auto* p = o->get<AnimationPlayer>()) return p;
  return o->findBelow<AnimationPlayer>(true);
}

void Gait::describe(Describer& d) {
  Component::describe(d);
  d.field("animator", animator);
  d.field("walkClip", walkClip);
  d.field("runClip", runClip);
  d.field("idleClip", idleClip);
  d.field("walkStride", walkStride);
  d.field("runStride", runStride);
  d.field("runFrom", runFrom);
  d.field("stopBelow", stopBelow);
  d.field("choosesClip", choosesClip);
}

AnimationPlayer* Gait::player() {
  AnimationPlayer* p = findAnimationPlayer(animator ? animator.get() : object());
  if (!p && !warned_) {
    logWarning("Gait '", object()->name(), "': no animation player to pace");
    warned_ = true;
  }
  return p;
}

// Without this starting point the first measurement would run from the world origin.
void Gait::onStart() {
  last_ = transform().position();
  placed_ = true;
}

void Gait::onFrameEnd() {
  const float dt = clocks().frameTime;
  const Vec3 here = transform().position();
  if (!placed_) {
    last_ = here;
    placed_ = true;
  }
  // Leaving here also avoids a division by zero and keeps `last_`, so movement in a paused frame
  // counts in the next one.
  if (dt <= 0.0f) return;  // paused: the legs hold their pose
  Vec3 moved = here - last_;
  moved.y = 0.0f;
  last_ = here;
  const float v = length(moved) / dt;
  // A jump of more than a sprinter's pace is a placement (spawn, warp), not a stride.
  if (v < 15.0f) speed_ += (v - speed_) * clamp01(dt * 15.0f);
  AnimationPlayer* anim = player();
  if (!anim) return;
  if (choosesClip) {
    const std::string& want = speed_ < stopBelow ? idleClip : speed_ < runFrom ? walkClip : runClip;
    if (!anim->isPlaying(want) || (anim->state(want) && anim->state(want)->weight() < 1.0f))
      anim->crossFade(want, 0.25f);
  }
  auto pace = [&](const std::string& clip, float stride) {
    AnimationState* s = anim->state(clip);
    // At 0.6 units/s, a 1 s clip with stride 1.2 plays at rate 0.5. Both clips are paced, so they
    // keep step while one fades into the other.
    if (s && s->enabled() && stride > 0.0f) s->setSpeed(speed_ * s->length() / stride);
  };
  pace(walkClip, walkStride);
  pace(runClip, runStride);
}

}  // namespace qv::game
