// The assault scripts: the kill counter from the score and the failure at no health; the waves
// (remaining, the spawn points in turn, a short list skipping its spawns); the squad at rest
// until 0.5 s after the first shot; the watched characters.
#include "game/mission/scripts/assault.h"
#include "game/actors/mover.h"
#include "game/targets/attackers.h"
#include "game/targets/damage_manager.h"
#include "unit/mission_scripts/scripts_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ScriptsFixture;

namespace {

class AssaultTest : public ScriptsFixture {};

TEST_F(AssaultTest, Level5CountsTheEnemiesLeftFromTheScore) {
  load("assault_yard.json", 9);
  // Health is set first because the script also raises the failure at zero health, which would mix
  // a second outcome into this test.
  shared().PlayerHealth.health = 100;
  add<Level5>(R"({"name": "Mission", "components": [{"type": "Level5", "GeneralScript": "/Gui"}]})");
  EXPECT_EQ(shared().Level5.counter, 10);
  struct Step {
    int score, counter;
    bool completed;
  };
  // In order: a score off the tens (105, 210) leaves the counter as it was.
  for (Step s : {Step{0, 10, false}, Step{40, 6, false}, Step{45, 6, false}, Step{90, 1, false},
                 Step{100, 0, true}, Step{105, 0, true}, Step{200, 0, true}, Step{210, 0, true}}) {
    // The flag is lowered before each step, so a true value can only come from the frame just run.
    shared().GuiScript.completed = false;
    shared().General.score = s.score;
    frames(1);
    EXPECT_EQ(shared().Level5.counter, s.counter) << "score " << s.score;
    EXPECT_EQ(shared().GuiScript.completed, s.completed) << "score " << s.score;
  }
  // In the list above 105 follows 100, where keeping the old counter and stopping at zero both
  // give 0. Coming from 40 tells them apart: the counter stays at 6, so the odd score was ignored.
  shared().General.score = 40;
  frames(1);
  shared().General.score = 105;
  frames(1);
  EXPECT_EQ(shared().Level5.counter, 6);
}

TEST_F(AssaultTest, Level5FailsWhenTheHealthItselfIsGone) {
  load("assault_yard.json", 9);
  add<Level5>(R"({"name": "Mission", "components": [{"type": "Level5"}]})");
  // Zero already counts as gone, and a hit that takes health below zero counts the same way. The
  // flag is reset each time, so every row stands alone.
  for (auto [health, fails] : {std::pair{1.0f, false}, {0.0f, true}, {-5.0f, true}}) {
    shared().GuiScript.failed = false;
    shared().PlayerHealth.health = health;
    frames(1);
    EXPECT_EQ(shared().GuiScript.failed, fails) << "health " << health;
  }
  EXPECT_EQ(outcome()->fails, 0) << "the player's health calls the handler, not Level5";
}

struct WaveCase {
  const char* type;
  int waveSize, goal;
  // This is a function and not a stored reference, so the shared state is looked up when the test
  // asks. The two wave types keep their counters in separate places.
  int& (*remaining)();
};
void PrintTo(const WaveCase& c, std::ostream* os) {
  *os << c.type;
}
class WaveTest : public ScriptsFixture, public ::testing::WithParamInterface<WaveCase> {
 protected:
  // Builds the spawner's JSON with the first so many spawn points. For 3 the list is "/Spawns/P0",
  // "/Spawns/P1", "/Spawns/P2", which leaves the later points of the cycle without an entry.
  WaveSpawner* start(const char* type, int points) {
    load("assault_yard.json", 14);
    std::string list;
    for (int i = 0; i < points; ++i)
      list += std::string(i ? ", " : "") + "\"/Spawns/P" + std::to_string(i) + "\"";
    return add<WaveSpawner>(std::string(R"({"name": "Mission", "components": [{"type": ")") + type +
                            R"(", "killers": "template:templates/target_humanoid.json", "points": [)" + list +
                            "]}]}");
  }
  /// Positions of the attackers made so far, in the order made.
  std::vector<Vec3> made() {
    std::vector<Vec3> out;
    // Only damage managers on objects without a parent are taken, so any that sit deeper in a
    // hierarchy do not enter the count.
    for (auto* dm : scene().all<DamageManagerBase>(true))
      if (!dm->transform().parent()) out.push_back(dm->transform().position());
    return out;
  }
  // All seven points of the scene are searched, not just those handed to the spawner, so a spawn
  // at an unlisted point would be recognised too. The result is -1 when no point lies within a
  // thousandth of a unit.
  int pointOf(const Vec3& p) {
    for (int i = 0; i < 7; ++i)
      if (distance(find("Spawns/P" + std::to_string(i))->transform().position(), p) < 1e-3f) return i;
    return -1;
  }
};

TEST_P(WaveTest, RemainingFollowsTheKillsPastZeroAndTheGoalCompletes) {
  const WaveCase& c = GetParam();
  start(c.type, 7);
  // A score of 30 is three kills, leaving 7 of 10 for Level9 and 17 of 20 for Level9b. The goal is
  // a separate number: Level9b completes here with 17 still to come, Level9 does not.
  shared().General.score = 30;
  frames(1);
  EXPECT_EQ(c.remaining(), c.waveSize - 3);
  EXPECT_EQ(shared().GuiScript.completed, 30 >= c.goal);
  // Two kills more than the wave holds, 120 or 220 points, must give -2. The remainder is not held
  // at zero.
  shared().General.score = (c.waveSize + 2) * 10;
  frames(1);
  EXPECT_EQ(c.remaining(), -2);
  EXPECT_TRUE(shared().GuiScript.completed);
}

INSTANTIATE_TEST_SUITE_P(
    BothWaves, WaveTest,
    ::testing::Values(WaveCase{"Level9", 10, 100, []() -> int& { return shared().Level9.remaining; }},
                      WaveCase{"Level9b", 20, 30, []() -> int& { return shared().Level9b.remaining; }}),
    [](const auto& info) { return std::string(info.param.type); });

TEST_F(WaveTest, AnAttackerEveryFiveSecondsAtPointsZeroToSixThenFromOne) {
  start("Level9", 7);
  // Spawns fall due at 5, 10, 15 s and so on. Each check stands 0.1 s before or after one of them,
  // so a late or an extra spawn shows.
  runFor(4.9f);
  EXPECT_TRUE(made().empty());
  runFor(30.2f);  // 35.1 s
  std::vector<int> at;
  for (const Vec3& p : made()) at.push_back(pointOf(p));
  EXPECT_EQ(at, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  runFor(4.8f);  // 39.9 s
  EXPECT_EQ(made().size(), 7u);
  runFor(0.2f);  // 40.1 s
  ASSERT_EQ(made().size(), 8u);
  // The eighth attacker, due at 40 s, appears at point 1. Point 0 is used once and the cycle then
  // runs from 1 to 6.
  EXPECT_EQ(pointOf(made().back()), 1);
}

TEST_F(WaveTest, AShortListSkipsTheSpawnsItLacksWithOneLine) {
  LogCapture log;
  start("Level9", 3);
  runFor(20.1f);  // spawns due at points 0, 1, 2 and 3
  EXPECT_EQ(made().size(), 3u);
  EXPECT_EQ(log.count("spawn point 3"), 1) << log.text();
  // From 25 to 45 s the points due are 4, 5, 6, 1 and 2. The list holds just the last two of
  // these, which brings the total from 3 to 5; a skipped spawn still uses up its turn.
  runFor(25.0f);  // 3 again after the wrap round to 1: no second line
  EXPECT_EQ(made().size(), 5u);
  EXPECT_EQ(log.count("spawn point 3"), 1);
}

class SquadTest : public ScriptsFixture {
 protected:
  Level11* squad() {
    load("assault_yard.json", 16);
    return add<Level11>(R"({"name": "Mission", "components": [{"type": "Level11", "enemy1": "/Guard1",
      "enemy2": "/Guard2", "enemy3": "/Guard3", "enemy4": "/Guard4", "enemy5": "/Guard5", "enemy6": "/Guard6"}]})");
  }
  // Counts the guards that have been handed over to their attack components. A removed guard is
  // passed over, and the three components must agree on each guard, or the check inside fails.
  int attacking() {
    int n = 0;
    for (int i = 1; i <= 6; ++i) {
      SceneObject* g = find("Guard" + std::to_string(i));
      if (!g) continue;
      const bool a = g->get<Attackers>()->enabled(), nav = g->get<NavAgent>()->enabled(),
                 m = g->get<Mover>()->enabled();
      EXPECT_TRUE(a == nav && nav == m) << "Guard" << i << " half handed over";
      n += a ? 1 : 0;
    }
    return n;
  }
};

TEST_F(SquadTest, RestsHoweverLongThePlayerWaits) {
  squad();
  runFor(20.0f);
  EXPECT_EQ(attacking(), 0);
  EXPECT_TRUE(anim("Guard1")->isPlaying("Idle1"));
  EXPECT_TRUE(anim("Guard2")->isPlaying("Idle2"));
  EXPECT_TRUE(anim("Guard3")->isPlaying("Idle"));
  EXPECT_LT(distance(find("Guard1")->transform().position(), Vec3(-10, 0, 10)), 1e-3f);
}

TEST_F(SquadTest, AttacksHalfASecondAfterTheShotAndStaysHandedOver) {
  squad();
  runFor(10.0f);
  // The shot comes 10 s into the scene, so the half second has to run from the shot and not from
  // the start. At 0.45 s nobody may move, and at 0.55 s all six must.
  shared().Gun.shot = true;
  runFor(0.45f);
  EXPECT_EQ(attacking(), 0);
  runFor(0.1f);
  EXPECT_EQ(attacking(), 6);
  EXPECT_FLOAT_EQ(find("Guard4")->get<NavAgent>()->speed, 1.0f);

  // All three components are switched off together, because attacking() reports a guard with only
  // some of them enabled. One frame must bring them back, so the handover is renewed after it
  // first happens.
  find("Guard5")->get<Attackers>()->setEnabled(false);
  find("Guard5")->get<NavAgent>()->setEnabled(false);
  find("Guard5")->get<Mover>()->setEnabled(false);
  LogCapture log;
  scene().removeNow(find("Guard2"));
  frames(1);
  EXPECT_EQ(attacking(), 5) << "re-enabled the next frame; the removed one skipped";
  EXPECT_EQ(log.warnings(), 0) << log.text();

  // 60 is ten points for each of the six guards. One of them was removed without scoring, so the
  // goal follows the score and not the guards left in the scene.
  shared().General.score = 60;
  frames(1);
  EXPECT_TRUE(shared().GuiScript.completed);
}

TEST_F(AssaultTest, LevelCharactersSeesTheGroupGone) {
  load("assault_yard.json", 23);
  // Success and a slowed clock are set up as if left by an earlier scene. Creating the script must
  // clear both before any frame runs.
  shared().LevelCharacters.success = true;
  engine.clocks().timeScale = 0.3f;
  add<LevelCharacters>(
      R"({"name": "Mission", "components": [{"type": "LevelCharacters", "characters": "/Guard1"}]})");
  EXPECT_FALSE(shared().LevelCharacters.success);
  EXPECT_FLOAT_EQ(engine.clocks().timeScale, 1.0f);
  frames(2);
  EXPECT_FALSE(shared().LevelCharacters.success);
  // Switching the object off is enough for the group to count as gone; it need not be destroyed.
  find("Guard1")->setActive(false);
  frames(1);
  EXPECT_TRUE(shared().LevelCharacters.success);
}

}  // namespace
