/*
 * Counts a distance up on screen after the shot. Creation measures the distance; each frame with
 * the shot flag up first calls the firstShot hook and then advances the count, and every frame
 * redraws the text and tests the goal. The hook comes first so that a subclass can zero the count
 * before its first step.
 */
#include "game/mission/scripts/bullet_distance.h"

#include "game/mission/hud_text.h"
#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

namespace qv::game {

void BulletDistanceReadout::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("target", target);
  d.field("player", player);
  d.field("bulletdistance", bulletdistance);
  d.field("distance", distance);
  d.field("initial", initial);
}

void BulletDistanceReadout::onCreate() {
  // If either object is missing, the distance keeps the value it had.
  if (std::optional<float> d = measure(target.get(), player.get(), "target and player")) distance = *d;
}

void BulletDistanceReadout::onFrame() {
  if (shared().Gun.shot) {
    firstShot();
    // The count stops at the first value above the distance, so it can end up to one step too far:
    // a 0.1 s frame at rate 10 adds 1 unit.
    if (!(initial > distance)) {
      const float rate = clocks().timeScale < kSlowMotionBelow ? kSlowMotionRate : kNormalRate;
      initial += frameTime() * rate;
    }
  }
  if (Text* t = bulletdistance.get()) t->text = fixedText(initial, 2);
  // The count goes to the log while it changes (a line every frame after it stops says nothing).
  if (logsCount() && initial != logged_) {
    logInfo(initial);
    logged_ = initial;
  }
  completeAt(goal());
}

// A scale of 0.05 is under the slow-motion limit, so the count uses rate 500, about 25 units per
// real second.
void Leve1_part2::onCreate() {
  BulletDistanceReadout::onCreate();
  clocks().timeScale = kSlowMotion;
}

void Level4_Part2::describe(Describer& d) {
  BulletDistanceReadout::describe(d);
  d.field("soldier", soldier);
  d.field("once", once);
}
void Level4_Part2::onCreate() {
  BulletDistanceReadout::onCreate();
  play(soldier.get(), "soldier", "Idle");
  once = false;
}
void Level4_Part2::firstShot() {
  // The base calls this every frame while the shot flag is up; without this guard the count would
  // be zeroed each time.
  if (once) return;
  initial = 0;
  play(soldier.get(), "soldier", "IdleAim");
  once = true;
}

void Level6_Part2::describe(Describer& d) {
  BulletDistanceReadout::describe(d);
  d.field("soldier", soldier);
  d.field("soldier2", soldier2);
  d.field("once", once);
}
void Level6_Part2::onCreate() {
  BulletDistanceReadout::onCreate();
  play(soldier.get(), "soldier", "Idle");
  play(soldier2.get(), "soldier2", "Idle");
  once = false;
}
void Level6_Part2::firstShot() {
  if (once) return;
  initial = 0;
  play(soldier.get(), "soldier", "IdleAim");
  play(soldier2.get(), "soldier2", "IdleAim");
  once = true;
}

}  // namespace qv::game
