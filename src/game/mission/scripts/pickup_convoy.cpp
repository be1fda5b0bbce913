/*
 * Takes a car through its stop, the boarding and the drive away, split between trigger events and
 * repeated checks. The stop trigger halts the car and sends the target walking; the checks then
 * measure the gap to carpoint until board() starts the car again. The latch `once` limits boarding
 * to a single time, and the shared shot flag speeds up whoever is still moving.
 */
#include "game/mission/scripts/pickup_convoy.h"

#include "game/shared_state.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"

namespace qv::game {

void PickupCar::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("car", car);
  d.field("target", target);
  d.field("dummy", dummy);
  d.field("carpoint", carpoint);
  d.field("distance", distance);
  d.field("once", once);
}

void PickupCar::onCreate() {
  setSpeed(car.get(), "car", kStartSpeed);
}

void PickupCar::onTriggerEntered(Collider* other) {
  if (!other) return;
  SceneObject* o = other->object();
  if (o->hasTag("stop")) {
    setFollowing(car.get(), "car", false);
    setShown(target.get(), "target", true);
    play(target.get(), "target", "walk");
    setSpeed(target.get(), "target", kWalkSpeed);
  } else if (o->hasTag("over")) {
    carGone();
    setShown(car.get(), "car", false);
  }
}

bool PickupCar::measureToPoint() {
  std::optional<float> d = measure(target.get(), carpoint.get(), "target and carpoint");
  if (d) distance = *d;
  return d.has_value();
}

void PickupCar::board(bool measured, float within) {
  // Strictly under: with a limit of 4.5, a gap of 4.5 waits and 4.4 boards. `measured` matters
  // because `distance` starts at 0, which would pass the test with no target at all.
  if (measured && distance < within && !once) {
    setShown(target.get(), "target", false);
    setShown(dummy.get(), "dummy", true);
    setFollowing(car.get(), "car", true);
    once = true;
  }
}

void PickupCar::hurry(float targetSpeed, const char* runClip, float carSpeed) {
  if (!shared().Gun.shot) return;
  // A target hidden by boarding is left alone, but the car still speeds up. Speeds are written
  // again on each check, so a walk speed set at a stop after the shot lasts only until the next
  // one.
  if (SceneObject* t = target.get(); t && t->activeInTree()) {
    setSpeed(t, "target", targetSpeed);
    if (runClip) play(t, "target", runClip);
  }
  setSpeed(car.get(), "car", carSpeed);
}

// ---- Level14First ------------------------------------------------------------------------------

void Level14First::describe(Describer& d) {
  PickupCar::describe(d);
  d.field("endpoint", endpoint);
  d.field("distanceover", distanceover);
  // This name must match the string that onCreate gives to callEvery.
  d.method("_Update", &Level14First::_Update);
}

void Level14First::onCreate() {
  PickupCar::onCreate();
  shared().Level14First.escape = false;
  callEvery("_Update", kFirstCheck, kCheckPeriod);
}

void Level14First::_Update() {
  // Measured first, boarded after the escape and goal tests.
  const bool measured = measureToPoint();
  if (std::optional<float> d = measure(car.get(), endpoint.get(), "car and endpoint")) {
    distanceover = *d;
    if (distanceover < kEscapeRadius) {
      shared().Level14First.escape = true;
      LevelFailed();
    }
  }
  completeAt(kGoal);
  board(measured, kBoardWithin);
  hurry(kTargetRun, "run", kCarHurry);
}

void Level14First::carGone() {
  logInfo("over");
  LevelFailed();
}

// ---- Level14Second, Level14Third ---------------------------------------------------------------

void FollowingPickupCar::onFrame() {
  board(measureToPoint(), kBoardWithin);
  // With no clip given, the target moves faster but keeps its current animation. Boarding comes
  // first, so a target taken in during this frame is already hidden here.
  hurry(kTargetRun, nullptr, kCarHurry);
}

}  // namespace qv::game
