/*
 * Watches vehicles approach a destination and raises the shared outcome flags directly, without
 * calling LevelFailed. Each frame a watcher measures its distance, applies the speed-up that
 * follows a shot, and tests its radius or score where it has one. Creation lowers both flags, so a
 * watcher starts from a clean outcome.
 */
#include "game/mission/scripts/reach_watchers.h"

#include "game/shared_state.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

namespace {
void lowerOutcome() {
  shared().GuiScript.failed = false;
  shared().GuiScript.completed = false;
}
}  // namespace

void CarReachWatcher::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("destination", destination);
  d.field("car", car);
  d.field("delay", delay);
  d.field("distance", distance);
}

void CarReachWatcher::onCreate() {
  lowerOutcome();
  delay = 0.5f;
}

void CarReachWatcher::onFrame() {
  // A goal of 0 has to be filtered out here, since completeAt(0) would complete the mission at a
  // score of 0.
  if (const int g = goal(); g > 0) completeAt(g);
  std::optional<float> d = measure(destination.get(), object(), "destination");
  if (d) distance = *d;
  if (shared().Gun.shot) {
    // Runs only while the shot flag is up. With frames of 0.25 s, 0.5 drops to 0.25 and then 0, so
    // the second frame sets the speed; later frames set it again.
    delay -= frameTime();
    if (delay <= 0) setSpeed(car.get(), "car", hurrySpeed());
  }
  if (d && distance < kRadius) shared().GuiScript.failed = true;
}

void ConvoyWatcher::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("Destinaton", Destinaton);
  d.field("car1", car1);
  d.field("car2", car2);
  d.field("car3", car3);
}

void ConvoyWatcher::onCreate() {
  lowerOutcome();
}

void ConvoyWatcher::hurry() {
  if (!shared().Gun.shot) return;
  setSpeed(car1.get(), "car1", kHurrySpeed);
  setSpeed(car2.get(), "car2", kHurrySpeed);
  setSpeed(car3.get(), "car3", kHurrySpeed);
}

void Level10::describe(Describer& d) {
  ConvoyWatcher::describe(d);
  d.field("Distance", Distance);
}

void Level10::onFrame() {
  if (std::optional<float> d = measure(Destinaton.get(), car1.get(), "Destinaton and car1")) Distance = *d;
  hurry();
}

void Level20::describe(Describer& d) {
  ConvoyWatcher::describe(d);
  d.field("distance", distance);
}

void Level20::onFrame() {
  std::optional<float> d = measure(Destinaton.get(), car1.get(), "Destinaton and car1");
  if (d) distance = *d;
  hurry();
  // Testing `d` keeps the last stored distance, or the initial 0, from counting as an arrival when
  // a reference is gone.
  if (d && distance < kRadius) {
    setShown(car1.get(), "car1", false);
    setShown(car2.get(), "car2", false);
    setShown(car3.get(), "car3", false);
    shared().GuiScript.failed = true;
    logInfo("over");
  }
  completeAt(kGoal);
}

}  // namespace qv::game
