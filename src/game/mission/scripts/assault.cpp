/*
 * Runs the missions in which enemies attack, each driven by a creation step and a per-frame step.
 * Creation resets the script's counters and shared flags; each frame then reads the score or the
 * shot flag from the shared state and writes its results back there. The wave and squad bases hold
 * the whole flow, and their subclasses supply only the goal, the shared record or the member list.
 * A missing scene object is reported through skip and the rest of the frame goes on.
 */
#include "game/mission/scripts/assault.h"

#include "game/actors/mover.h"
#include "game/shared_state.h"
#include "game/targets/attackers.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/nav/nav.h"

namespace qv::game {

namespace {
// The flags live in the shared state, not in the script, and nothing else here lowers them. One
// left raised would count as this mission's outcome from its first frame.
void lowerOutcome() {
  shared().GuiScript.failed = false;
  shared().GuiScript.completed = false;
}
/// T on `o`, else the first one below it.
template <class T>
T* onOrBelow(SceneObject* o) {
  if (T* c = o->get<T>()) return c;
  return o->findBelow<T>(true);
}
}  // namespace

// ---- Level5 ------------------------------------------------------------------------------------

int Level5::counterFor(int score) {
  // A score of 30 gives 10 - 3 = 7 and 90 gives 1. 35 and 210 give -1, which onFrame takes as
  // "keep the last counter".
  if (score < 0 || score > 200 || score % 10 != 0) return -1;
  return score >= 100 ? 0 : kStartCount - score / 10;
}

void Level5::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("levelcompletionscore", levelcompletionscore);
  d.field("GeneralScript", GeneralScript);
}

void Level5::onCreate() {
  shared().Level5.counter = kStartCount;
  levelcompletionscore = 100;
  lowerOutcome();
}

// The flags are only raised here, never lowered, so an outcome stays once reached. Both can go up
// in the same frame if the player dies as the score reaches the goal.
void Level5::onFrame() {
  auto& s = shared();
  // The player's health itself, not the bar as last drawn: a fatal hit counts this frame.
  if (s.PlayerHealth.health <= 0) s.GuiScript.failed = true;
  if (s.General.score >= levelcompletionscore) s.GuiScript.completed = true;
  if (const int c = counterFor(s.General.score); c >= 0) s.Level5.counter = c;
}

// ---- Level9, Level9b ---------------------------------------------------------------------------

void WaveSpawner::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("killers", killers);
  d.field("timer", timer);
  d.field("counter", counter);
  d.field("points", points);
}

void WaveSpawner::onCreate() {
  lowerOutcome();
  timer = kPeriod;
  counter = 0;
  // Only the kills are reset here; the remaining count is first written by onFrame.
  kills() = 0;
}

// Only the upper bound is tested, because onFrame keeps the counter between 0 and 6. The template
// is checked first, so without one no point is looked up.
void WaveSpawner::spawnAt(int index) {
  if (!killers) return skip("no killers template; no attacker is made");
  SceneObject* point = index < int(points.size()) ? points[size_t(index)].get() : nullptr;
  if (!point) {
    skip("spawn point " + std::to_string(index) + " is missing (the list has " +
         std::to_string(points.size()) + "); its attackers are skipped");
    return;
  }
  scene().spawn(killers.get(), point->transform().position(), point->transform().rotation());
}

void WaveSpawner::onFrame() {
  auto& s = shared();
  // Integer division: a score of 35 counts as 3 kills, which leaves 7 of a wave of 10.
  kills() = s.General.score / 10;
  remaining() = waveSize() - kills();
  timer -= frameTime();
  if (timer <= 0) {
    spawnAt(counter);
    // The points run 0, 1, 2 up to 6 and then 1 again, so point 0 is used once. The counter moves
    // on even when the spawn was skipped, so a missing point costs its turn and does not block the
    // wave.
    counter = counter + 1 > kLastPoint ? 1 : counter + 1;
    timer = kPeriod;
  }
  completeAt(goal());
}

// Each wave script returns references into its own shared record, so the base can write the counts
// without mixing those of Level9 and Level9b.
int& Level9::kills() {
  return shared().Level9.kills;
}
int& Level9::remaining() {
  return shared().Level9.remaining;
}
int& Level9b::kills() {
  return shared().Level9b.kills;
}
int& Level9b::remaining() {
  return shared().Level9b.remaining;
}

// ---- Level11, Level13 --------------------------------------------------------------------------

void Squad::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("delay", delay);
}

void Squad::onCreate() {
  lowerOutcome();
  delay = 0.5f;
}

// The three parts are looked up separately, so a member lacking one of them still gets the others.
// As this runs every frame after the delay, a part switched off elsewhere is switched on again.
void Squad::attack(const Member& m) {
  SceneObject* o = m.object;
  if (auto* a = onOrBelow<Attackers>(o))
    a->setEnabled(true);
  else
    skip(std::string(m.field) + " has no Attackers");
  if (auto* agent = onOrBelow<NavAgent>(o)) {
    agent->setEnabled(true);
    agent->speed = kAttackSpeed;
  } else {
    skip(std::string(m.field) + " has no navigation agent");
  }
  if (auto* mover = onOrBelow<Mover>(o))
    mover->setEnabled(true);
  else
    skip(std::string(m.field) + " has no Mover");
}

void Squad::onFrame() {
  // Tested before the early returns below, so the goal counts during the rest and the delay too.
  completeAt(goal());
  const std::vector<Member> squad = members();
  if (!shared().Gun.shot) {
    for (const Member& m : squad)
      if (m.object) play(m.object, m.field, m.restClip);
    return;
  }
  // The delay is never refilled: once at or below zero it keeps falling, and every later frame
  // with the shot flag up reaches the attack. With frames of 0.02 s the rest lasts about 25 frames
  // after the shot.
  delay -= frameTime();
  if (delay > 0) return;
  // Killed and removed members are skipped quietly: that is how a squad thins out.
  for (const Member& m : squad)
    if (m.object) attack(m);
}

void Level11::describe(Describer& d) {
  Squad::describe(d);
  d.field("enemy1", enemy1);
  d.field("enemy2", enemy2);
  d.field("enemy3", enemy3);
  d.field("enemy4", enemy4);
  d.field("enemy5", enemy5);
  d.field("enemy6", enemy6);
}

// Built anew on each call, so every frame sees the current objects. The names serve the skip
// messages and the clips are what each member plays at rest.
std::vector<Squad::Member> Level11::members() {
  return {{enemy1.get(), "enemy1", "Idle1"}, {enemy2.get(), "enemy2", "Idle2"},
          {enemy3.get(), "enemy3", "Idle"},  {enemy4.get(), "enemy4", "Idle1"},
          {enemy5.get(), "enemy5", "Idle"},  {enemy6.get(), "enemy6", "Idle2"}};
}

void Level13::describe(Describer& d) {
  Squad::describe(d);
  d.field("enemy1", enemy1);
  d.field("enemy2", enemy2);
  d.field("enemy3", enemy3);
  d.field("enemy4", enemy4);
  d.field("enemy5", enemy5);
  d.field("enemy6", enemy6);
  d.field("enemy7", enemy7);
  d.field("enemy8", enemy8);
  d.field("enemy9", enemy9);
  d.field("enemy10", enemy10);
}

std::vector<Squad::Member> Level13::members() {
  return {{enemy1.get(), "enemy1", "Idle1"}, {enemy2.get(), "enemy2", "Idle2"},
          {enemy3.get(), "enemy3", "Idle"},  {enemy4.get(), "enemy4", "Idle1"},
          {enemy5.get(), "enemy5", "Idle"},  {enemy6.get(), "enemy6", "Idle2"},
          {enemy7.get(), "enemy7", "Idle2"}, {enemy8.get(), "enemy8", "Idle2"},
          {enemy9.get(), "enemy9", "Idle2"}, {enemy10.get(), "enemy10", "Idle2"}};
}

// ---- LevelCharacters ---------------------------------------------------------------------------

void LevelCharacters::describe(Describer& d) {
  MissionScript::describe(d);
  d.field("characters", characters);
}

void LevelCharacters::onCreate() {
  clocks().timeScale = 1;
  shared().LevelCharacters.success = false;
}

// Tests the object's own active flag, not that of its parents. An empty reference does not count
// as success, and the flag stays up until the next creation.
void LevelCharacters::onFrame() {
  if (SceneObject* c = characters.get(); c && !c->selfActive()) shared().LevelCharacters.success = true;
}

}  // namespace qv::game
