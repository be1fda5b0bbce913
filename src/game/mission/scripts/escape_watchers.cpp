/*
 * Watches targets that try to get away, by a repeating check instead of a per-frame step. The base
 * lowers the mission's escape flag, schedules the check and calls the created hook; each subclass
 * supplies the check and the flag it writes. A check measures first, applies the reaction to the
 * shot, and then reports an escape or tests the goal, in an order that differs between missions.
 * Clips and speeds are set again at each check, so the reactions need no record of having run.
 */
#include "game/mission/scripts/escape_watchers.h"

#include "game/shared_state.h"
#include "game/targets/damage_manager.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/widgets.h"

namespace qv::game {

namespace {
bool tagged(Collider* other, std::string_view tag) {
  return other && other->object()->hasTag(tag);
}
// An empty reference counts as not shown, and so does an object hidden through a parent.
bool shown(SceneObject* o) {
  return o && o->activeInTree();
}
}  // namespace

// ---- EscapeWatcher ---------------------------------------------------------------------------

void EscapeWatcher::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("distance", distance);
  d.method("_Update", &EscapeWatcher::_Update);
}

void EscapeWatcher::onCreate() {
  escape() = false;
  // The check is scheduled by name, so the string has to match the one given to d.method in
  // describe.
  callEvery("_Update", kFirstCheck, kCheckPeriod);
  created();
}

void EscapeWatcher::reportEscape() {
  escape() = true;
  LevelFailed();
}

// On failure the distance keeps its old value, which may still lie inside the radius. Callers
// therefore have to test the result before they look at the distance.
bool EscapeWatcher::measureInto(SceneObject* a, SceneObject* b, const char* what) {
  std::optional<float> d = measure(a, b, what);
  if (d) distance = *d;
  return d.has_value();
}

// ---- Level1 ------------------------------------------------------------------------------------

void Level1::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("target", target);
  d.field("destination", destination);
}
// A reference into this mission's shared record lets the base lower and raise the flag without
// knowing which mission it serves. The other watchers do the same with their own records.
bool& Level1::escape() {
  return shared().Level1.escape;
}
void Level1::_Update() {
  // The test is strict: at exactly 2 units the target has not arrived yet.
  if (measureInto(target.get(), destination.get(), "target and destination") && distance < kRadius) {
    reportEscape();
    setShown(target.get(), "target", false);
  }
  completeAt(kGoal);
}

// ---- Level02Walk -------------------------------------------------------------------------------

void Level02Walk::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("Target", Target);
  d.field("Girl", Girl);
  d.field("timerdelay", timerdelay);
}
bool& Level02Walk::escape() {
  return shared().Level02Walk.escape;
}
void Level02Walk::_Update() {
  // This also skips the goal test, so a score made after a finished escape no longer completes the
  // mission. The check that finds the escape still runs to its end.
  if (escape()) return;  // she is gone: nothing more to watch
  if (measureInto(Target.get(), object(), "Target") && distance <= kRadius) {
    setShown(Girl.get(), "Girl", false);
    reportEscape();
  }
  if (!shared().Gun.shot) {
    setSpeed(Girl.get(), "Girl", kWalkSpeed);
    play(Girl.get(), "Girl", "walk");
  } else {
    // With frames of 0.02 s the 0.5 takes about 25 checks to run down, some 12.5 s of scaled time
    // at two checks a second. Until then she keeps the walk set by the earlier checks.
    timerdelay -= frameTime();
    if (timerdelay <= 0) {
      play(Girl.get(), "Girl", "run");
      setSpeed(Girl.get(), "Girl", kRunSpeed);
    }
  }
  completeAt(kGoal);
}
// The second way to escape, independent of the distance. It raises the same flag, so the next
// check returns at once.
void Level02Walk::onTriggerEntered(Collider* other) {
  if (!tagged(other, "stopper")) return;
  setShown(Girl.get(), "Girl", false);
  reportEscape();
}

// ---- Level3 ------------------------------------------------------------------------------------

void Level3::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("target", target);
  d.field("there", there);
  d.field("crowd1", crowd1);
}
bool& Level3::escape() {
  return shared().Level3.escape;
}
void Level3::created() {
  play(crowd1.get(), "crowd1", "idle");
  play(target.get(), "target", "walk");
}
// The distance is measured up front but judged only after the reaction. The escape step hides the
// target before the last test, which then no longer sees him as shown and leaves the failed flag
// alone.
void Level3::_Update() {
  const bool measured = measureInto(there.get(), object(), "there");
  if (shared().Gun.shot) {
    setFollowing(crowd1.get(), "crowd1", true);
    setSpeed(crowd1.get(), "crowd1", kRunSpeed);
    play(crowd1.get(), "crowd1", "run");
    setSpeed(target.get(), "target", kRunSpeed);
    play(target.get(), "target", "run");
  }
  completeAt(kGoal);
  if (measured && distance <= kRadius) {
    reportEscape();
    setShown(target.get(), "target", false);
  }
  // A score while the pickpocket still walks came from someone else: the mission is lost.
  if (shown(target.get()) && shared().General.score >= 1) shared().GuiScript.failed = true;
}

// ---- Level6 ------------------------------------------------------------------------------------

void Level6::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("destination", destination);
  d.field("person1", person1);
  d.field("delay", delay);
}
bool& Level6::escape() {
  return shared().Level6.escape;
}
void Level6::created() {
  play(person1.get(), "person1", "walk");
}
void Level6::_Update() {
  const bool measured = measureInto(destination.get(), object(), "destination");
  if (shared().Gun.shot) {
    // The delay comes from the scene and is not set at creation. With 0, the first check after the
    // shot already starts the run.
    delay -= frameTime();
    if (delay <= 0) {
      play(person1.get(), "person1", "run");
      setSpeed(person1.get(), "person1", kRunSpeed);
    }
  }
  if (measured && distance < kRadius) reportEscape();
  completeAt(kGoal);
}

// ---- Level8 ------------------------------------------------------------------------------------

void Level8::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("destination", destination);
  d.field("person1", person1);
  d.field("delay", delay);
}
bool& Level8::escape() {
  return shared().Level8.escape;
}
// The running clip plays from the start, so the reaction to the shot changes only the speed.
void Level8::created() {
  play(person1.get(), "person1", "run");
}
void Level8::_Update() {
  const bool measured = measureInto(destination.get(), object(), "destination");
  if (shared().Gun.shot) {
    delay -= frameTime();
    if (delay <= 0) setSpeed(person1.get(), "person1", kHurrySpeed);
  }
  if (measured && distance < kRadius) {
    logInfo("over");
    reportEscape();
  }
  completeAt(kGoal);
}

// ---- Level7 ------------------------------------------------------------------------------------

int Level7::goalIn(int buildIndex) {
  // Scene 12 needs 20 points and scene 15 needs 10; 0 tells the check that the scene has no goal.
  return buildIndex == 12 ? 20 : buildIndex == 15 ? 10 : 0;
}
void Level7::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("destination", destination);
  d.field("car", car);
  d.field("delay", delay);
}
bool& Level7::escape() {
  return shared().Level7.escape;
}
void Level7::_Update() {
  const bool measured = measureInto(destination.get(), object(), "destination");
  if (shared().Gun.shot) {
    delay -= frameTime();
    if (delay <= 0) setSpeed(car.get(), "car", kHurrySpeed);
  }
  const int level = scene().buildIndex();
  // Once the goal is met the targets are dead: the car driving on to its destination with
  // their bodies is no escape, and reporting one would put the fail panel over the complete one.
  const int goal = goalIn(level);
  // Without a goal this stays false, so there an arrival is an escape whatever the score.
  const bool done = goal > 0 && shared().General.score >= goal;
  // At a distance of 9 the convoy of scene 15 has escaped, while the car of scene 12 has to come
  // within 2.
  if (measured && !done && (distance < kRadius || (level == 15 && distance < kConvoyRadius))) reportEscape();
  // A goal of 0 would be met by a score of 0, so scenes without one skip the test.
  if (goal > 0) completeAt(goal);
}

// ---- Level9a -----------------------------------------------------------------------------------

void Level9a::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("target", target);
  d.field("destination", destination);
  d.field("bike", bike);
  d.field("timerdelay", timerdelay);
}
bool& Level9a::escape() {
  return shared().Level9a.escape;
}
void Level9a::_Update() {
  const bool measured = measureInto(target.get(), destination.get(), "target and destination");
  if (shared().Gun.shot) {
    timerdelay -= frameTime();
    // The bike speeds up only while its target is still shown; once he is hidden it keeps the
    // speed it had.
    if (timerdelay <= 0 && shown(target.get())) setSpeed(bike.get(), "bike", kHurrySpeed);
  }
  if (measured && distance < kRadius) {
    reportEscape();
    setShown(target.get(), "target", false);
    if (SceneObject* b = bike.get()) {
      // The body may sit on the bike itself or on an object below it; the bike's own one is
      // preferred.
      RigidBody* body = b->get<RigidBody>();
      if (!body) body = b->findBelow<RigidBody>(true);
      if (body)
        body->mass = kEscapeMass;
      else
        skip("bike has no rigid body; its mass is left alone");
    } else {
      skip("no bike; its mass is left alone");
    }
  }
  completeAt(kGoal);
}

// ---- Level12 -----------------------------------------------------------------------------------

void Level12::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("destination", destination);
  d.field("Target", Target);
  d.field("car", car);
  d.field("Dummy", Dummy);
}
bool& Level12::escape() {
  return shared().Level12.escape;
}
void Level12::_Update() {
  const bool measured = measureInto(destination.get(), object(), "destination");
  if (shared().Gun.shot) {
    // While the target is hidden, before he gets out or after he escaped, a shot changes nothing
    // and only writes the log line. Once he is out, the next check with the shot flag up turns his
    // walk into a run at the same speed.
    if (shown(Target.get())) {
      play(Target.get(), "Target", "run");
      setSpeed(Target.get(), "Target", kSpeed);
    } else {
      logInfo("over");
    }
  }
  if (measured && distance <= kRadius) {
    reportEscape();
    setShown(Target.get(), "Target", false);
  }
  completeAt(kGoal);
}
// Swaps the figure in the car for the walking target: the car stops following its route, the rider
// is hidden and the target appears.
void Level12::onTriggerEntered(Collider* other) {
  if (!tagged(other, "stop")) return;
  setFollowing(car.get(), "car", false);
  setShown(Dummy.get(), "Dummy", false);
  setShown(Target.get(), "Target", true);
  play(Target.get(), "Target", "walk");
  setSpeed(Target.get(), "Target", kSpeed);
}

// ---- Level15 and Enemies -----------------------------------------------------------------------

void ToughTargetWatcher::describe(Describer& d) {
  EscapeWatcher::describe(d);
  d.field("destination", destination);
  d.field("target", target);
  d.field("EnemyHealth", EnemyHealth);
  d.field("temp", temp);
}
void ToughTargetWatcher::created() {
  play(target.get(), "target", "run");
  setSpeed(target.get(), "target", kRunSpeed);
}
// The escape and the goal are tested before the target is looked up, so they still work after it
// has been removed.
void ToughTargetWatcher::_Update() {
  if (measureInto(destination.get(), object(), "destination") && distance < kRadius) reportEscape();
  completeAt(kGoal);
  // Hit points of the target: a killed and removed target leaves the bar as last drawn.
  DamageManagerBase* dm = nullptr;
  if (SceneObject* t = target.get()) {
    dm = t->get<DamageManagerBase>();
    // The damage manager is taken from the target itself, else from an object below it. It is
    // looked up at each check and not kept, so no pointer outlives the target.
    if (!dm) dm = t->findBelow<DamageManagerBase>(true);
    if (!dm) skip("target has no damage manager; its speed and health bar stay as they are");
  }
  if (dm) {
    // Both tests run and the later one wins: 400 hit points give speed 2.5, and 250 give first 2.5
    // and then 2.0. At exactly 500 the speed is left as it is.
    if (dm->hp < kHurtBelow) setSpeed(target.get(), "target", kHurtSpeed);
    if (dm->hp < kBadlyHurtBelow) setSpeed(target.get(), "target", kBadlyHurtSpeed);
  }
  // Called even when the target is gone, so a subclass's step goes on without it.
  beforeBar();
  if (dm) {
    temp = float(dm->hp);
    // 500 hit points fill the bar and 250 fill half of it.
    if (Image* bar = EnemyHealth.get()) bar->setFillAmount(temp / kFullBar);
  }
}

bool& Level15::escape() {
  return shared().Level15.escape;
}

void Enemies::describe(Describer& d) {
  ToughTargetWatcher::describe(d);
  d.field("TextObject", TextObject);
  d.field("textNumber", textNumber);
}
bool& Enemies::escape() {
  return shared().Enemies.escape;
}
void Enemies::beforeBar() {
  if (Text* t = TextObject.get()) {
    // Lowered before it is drawn, so a scene value of 30 first appears as 29. Without a text
    // object the number stands still.
    textNumber -= 1;
    t->text = std::to_string(textNumber);
  }
}

}  // namespace qv::game
