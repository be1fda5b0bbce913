/*
 * Counts a timer down on frame time and, when it runs out, draws an index and puts a copy of the
 * template at that point with its rotation. The same hook then asks the template's own animation
 * player for its run clip, spawn or no spawn.
 */
#include "game/actors/spawner.h"

#include "game/actors/gait.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace qv::game {

void SpawnerBase::describe(Describer& d) {
  Component::describe(d);
  d.field("enemyspawn", enemyspawn);
  d.field("points", points);
  d.field("timer", timer);
  d.field("i", i);
}

void SpawnerBase::onCreate() {
  timer = kPeriod;
}

void SpawnerBase::onFrame() {
  if (timer > 0.0f) timer -= clocks().frameTime;
  if (timer <= 0.0f) {
    // Draws 0 to 4 whatever the list's length: with three points, a 3 or 4 spawns nothing.
    i = random().range(0, kPoints);
    SceneObject* at = size_t(i) < points.size() ? points[size_t(i)].get() : nullptr;
    if (!at)
      logWarning(typeName(), " '", object()->name(), "': spawn point ", i, " is ",
                 size_t(i) < points.size()
                     ? "empty"
                     : "past the end of its " + std::to_string(points.size()) + " points",
                 "; this spawn is skipped");
    else if (!enemyspawn)
      logWarning(typeName(), " '", object()->name(), "': no enemy template; this spawn is skipped");
    else
      scene().spawn(enemyspawn.get(), at->transform().position(), at->transform().rotation());
    // Restarted in full after a skipped spawn too, and a long frame's overshoot is dropped.
    timer = kPeriod;
  }
  // The template's clip, as the wave scenes set it: its copies take their own settings.
  if (AnimationPlayer* anim = findAnimationPlayer(enemyspawn.get()); anim && anim->hasClip("RunForward"))
    anim->play("RunForward");
}

}  // namespace qv::game
