// The escape watchers: each script's radius at its edge (the escape flag, the failure report
// repeated at the next check, the escape steps), the woman who runs about 15 s after the shot
// at 60 frames a second, the tough target slowing as its hit points drop, the hitman leaving
// the car at its stop.
#include "game/mission/scripts/escape_watchers.h"
#include "game/targets/damage_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/widgets.h"
#include "unit/mission_scripts/scripts_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ScriptsFixture;

namespace {

// One script held at one distance. Two scripts with the same radius still get rows of their own,
// since each raises its own flag and has its own escape steps.
struct RadiusCase {
  const char* name;
  int buildIndex;
  // One JSON object without the surrounding list; the test puts it into the Mission object. That
  // is why the row needs no C++ type for the script.
  const char* script;  ///< the Mission object's components
  // Some scripts measure from the Mission object itself and others between two characters. The row
  // therefore says which object has to be moved to set the distance.
  const char* moved;   ///< placed `at` along -z from `anchor`
  const char* anchor;
  float at;
  bool escapes;
  // The function returns a reference, because the test both raises the flag beforehand and reads
  // it later.
  bool& (*flag)();
  const char* hiddenOnEscape;  ///< "" when the escape hides nothing
  // 0 for a row that stays outside, 2 where the second check reports again, and 1 for Level02Walk,
  // whose checks stop once the escape has happened.
  int reportsAfterTwoChecks;
};

void PrintTo(const RadiusCase& c, std::ostream* os) {
  *os << c.name;
}

// Most scripts appear twice, just inside and just outside their radius, so a changed limit or
// comparison breaks one of the pair. Level1 escapes at 1.9 and not at 2.0, while Level02Walk still
// escapes at 3.0. Level7 takes its radius from the scene: 14.9 stays in scene 12, where the edge
// is 2, and escapes in scene 15, where it is 15.
const RadiusCase kRadiusCases[] = {
    {"Level1_at_1_9_escapes", 3, R"({"type": "Level1", "target": "/Walker", "destination": "/Destination"})",
     "Walker", "Destination", 1.9f, true, []() -> bool& { return shared().Level1.escape; }, "Walker", 2},
    {"Level1_at_2_0_stays", 3, R"({"type": "Level1", "target": "/Walker", "destination": "/Destination"})",
     "Walker", "Destination", 2.0f, false, []() -> bool& { return shared().Level1.escape; }, "Walker", 0},
    {"Level02Walk_at_3_0_escapes_once", 5,
     R"({"type": "Level02Walk", "Target": "/Walker", "Girl": "/Walker"})", "Mission", "Walker", 3.0f, true,
     []() -> bool& { return shared().Level02Walk.escape; }, "Walker", 1},
    {"Level02Walk_at_3_05_stays", 5, R"({"type": "Level02Walk", "Target": "/Walker", "Girl": "/Walker"})",
     "Mission", "Walker", 3.05f, false, []() -> bool& { return shared().Level02Walk.escape; }, "Walker", 0},
    {"Level3_at_3_0_escapes", 6,
     R"({"type": "Level3", "target": "/Walker", "there": "/Destination", "crowd1": "/Crowd"})", "Mission",
     "Destination", 3.0f, true, []() -> bool& { return shared().Level3.escape; }, "Walker", 2},
    {"Level3_at_3_05_stays", 6,
     R"({"type": "Level3", "target": "/Walker", "there": "/Destination", "crowd1": "/Crowd"})", "Mission",
     "Destination", 3.05f, false, []() -> bool& { return shared().Level3.escape; }, "Walker", 0},
    {"Level6_at_2_95_escapes", 10,
     R"({"type": "Level6", "destination": "/Destination", "person1": "/Walker"})", "Mission", "Destination",
     2.95f, true, []() -> bool& { return shared().Level6.escape; }, "", 2},
    {"Level6_at_3_0_stays", 10, R"({"type": "Level6", "destination": "/Destination", "person1": "/Walker"})",
     "Mission", "Destination", 3.0f, false, []() -> bool& { return shared().Level6.escape; }, "", 0},
    {"Level8_at_2_95_escapes", 13,
     R"({"type": "Level8", "destination": "/Destination", "person1": "/Walker"})", "Mission", "Destination",
     2.95f, true, []() -> bool& { return shared().Level8.escape; }, "", 2},
    {"Level8_at_3_0_stays", 13, R"({"type": "Level8", "destination": "/Destination", "person1": "/Walker"})",
     "Mission", "Destination", 3.0f, false, []() -> bool& { return shared().Level8.escape; }, "", 0},
    {"Level7_scene12_at_1_9_escapes", 12,
     R"({"type": "Level7", "destination": "/Destination", "car": "/Bike"})", "Mission", "Destination", 1.9f,
     true, []() -> bool& { return shared().Level7.escape; }, "", 2},
    {"Level7_scene12_at_2_0_stays", 12,
     R"({"type": "Level7", "destination": "/Destination", "car": "/Bike"})", "Mission", "Destination", 2.0f,
     false, []() -> bool& { return shared().Level7.escape; }, "", 0},
    {"Level7_scene12_at_14_9_stays", 12,
     R"({"type": "Level7", "destination": "/Destination", "car": "/Bike"})", "Mission", "Destination", 14.9f,
     false, []() -> bool& { return shared().Level7.escape; }, "", 0},
    {"Level7_scene15_at_14_9_escapes", 15,
     R"({"type": "Level7", "destination": "/Destination", "car": "/Bike"})", "Mission", "Destination", 14.9f,
     true, []() -> bool& { return shared().Level7.escape; }, "", 2},
    {"Level7_scene15_at_15_0_stays", 15,
     R"({"type": "Level7", "destination": "/Destination", "car": "/Bike"})", "Mission", "Destination", 15.0f,
     false, []() -> bool& { return shared().Level7.escape; }, "", 0},
    {"Level9a_at_9_9_escapes", 8,
     R"({"type": "Level9a", "target": "/Walker", "destination": "/Destination", "bike": "/Bike"})", "Walker",
     "Destination", 9.9f, true, []() -> bool& { return shared().Level9a.escape; }, "Walker", 2},
    {"Level9a_at_10_0_stays", 8,
     R"({"type": "Level9a", "target": "/Walker", "destination": "/Destination", "bike": "/Bike"})", "Walker",
     "Destination", 10.0f, false, []() -> bool& { return shared().Level9a.escape; }, "Walker", 0},
    {"Level12_at_1_0_escapes", 17,
     R"({"type": "Level12", "destination": "/Destination", "Target": "/Walker", "car": "/Bike", "Dummy": "/Dummy"})",
     "Mission", "Destination", 1.0f, true, []() -> bool& { return shared().Level12.escape; }, "Walker", 2},
    {"Level12_at_1_05_stays", 17,
     R"({"type": "Level12", "destination": "/Destination", "Target": "/Walker", "car": "/Bike", "Dummy": "/Dummy"})",
     "Mission", "Destination", 1.05f, false, []() -> bool& { return shared().Level12.escape; }, "Walker", 0},
    {"Level15_at_1_9_escapes", 20,
     R"({"type": "Level15", "destination": "/Destination", "target": "/Walker"})", "Mission", "Destination",
     1.9f, true, []() -> bool& { return shared().Level15.escape; }, "", 2},
    {"Level15_at_2_0_stays", 20, R"({"type": "Level15", "destination": "/Destination", "target": "/Walker"})",
     "Mission", "Destination", 2.0f, false, []() -> bool& { return shared().Level15.escape; }, "", 0},
    {"Enemies_at_1_9_escapes", 20,
     R"({"type": "Enemies", "destination": "/Destination", "target": "/Walker"})", "Mission", "Destination",
     1.9f, true, []() -> bool& { return shared().Enemies.escape; }, "", 2},
};

class EscapeRadiusTest : public ScriptsFixture, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(EscapeRadiusTest, EscapesJustInsideItsRadiusAndReportsAtEveryCheck) {
  const RadiusCase& c = GetParam();
  load("escape_street.json", c.buildIndex);
  c.flag() = true;  // left up by an earlier scene: the script lowers it at its creation
  // The script is added through the base type, as the row's JSON decides which one is made.
  // Mission starts at x = 30 and is moved afterwards when the row asks for it.
  add<Component>(std::string(R"({"name": "Mission", "position": [30, 0, 0], "components": [)") + c.script +
                 "]}");
  EXPECT_FALSE(c.flag());
  holdEveryone();
  // Placing comes last, after everyone is held, so the distance is exactly the row's value when
  // the first check runs. For 1.9 the moved object stands at the anchor's z minus 1.9.
  place(c.moved, find(c.anchor)->transform().position() - Vec3(0, 0, c.at));

  runFor(0.9f);
  EXPECT_EQ(outcome()->fails, 0) << "the first check comes 1 s after creation";
  // Now at 1.1 s, just past the first check at 1 s, so an escape must have been reported exactly
  // once.
  runFor(0.2f);
  EXPECT_EQ(c.flag(), c.escapes);
  EXPECT_EQ(outcome()->fails, c.escapes ? 1 : 0);
  // The same object must remain visible in the rows that stay outside, so hiding it too early
  // fails as well.
  if (*c.hiddenOnEscape) {
    EXPECT_EQ(find(c.hiddenOnEscape)->selfActive(), !c.escapes);
  }
  // At 1.6 s exactly one more check has passed, the one at 1.5 s. The object has not moved, so
  // most scripts report a second time.
  runFor(0.5f);
  EXPECT_EQ(outcome()->fails, c.reportsAfterTwoChecks) << "each check reports the escape again";
}

INSTANTIATE_TEST_SUITE_P(EveryWatcher, EscapeRadiusTest, ::testing::ValuesIn(kRadiusCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EscapeWatcherTest : public ScriptsFixture {};

TEST_F(EscapeWatcherTest, Level02WalkRunsAboutFifteenSecondsAfterTheShotAtSixtyFramesASecond) {
  load("escape_street.json", 5);
  add<Level02Walk>(R"({"name": "Mission", "position": [30, 0, 30],
    "components": [{"type": "Level02Walk", "Target": "/Walker", "Girl": "/Walker"}]})");
  BezierMover* girl = follower("Walker");
  // Runs just past the first check at 1 s, so the walking speed seen is one the script has kept
  // through a check.
  runFor(1.05f);
  EXPECT_FLOAT_EQ(girl->speed, 1.0f) << "she walks at 1 until the first shot";
  EXPECT_TRUE(anim("Walker")->isPlaying("walk"));

  shared().Gun.shot = true;
  const double shotAt = engine.clocks().gameTime;
  // A negative time means she has not run yet. The 20 s limit ends the loop if she never does.
  double ranAt = -1;
  while (ranAt < 0 && engine.clocks().gameTime - shotAt < 20.0) {
    frames(1);
    // The speed is read after every frame and must be exactly 1 until it is exactly 2, so a
    // gradual change would fail the assertion below.
    if (girl->speed == 2.0f) ranAt = engine.clocks().gameTime;
    if (ranAt < 0) {
      ASSERT_FLOAT_EQ(girl->speed, 1.0f);
    }
  }
  // 30 checks of one frame time (1/60 s) each use up the 0.5 s: the 30th check, 15 s on.
  ASSERT_GT(ranAt, 0) << "she never ran";
  // The shot falls between two checks. Fired at about 1.05 s, it is first seen at 1.5 s, and the
  // 30th check from there is at 16 s, close to 15 s after the shot. The tolerance is one interval
  // between checks.
  EXPECT_NEAR(ranAt - shotAt, 15.0, 0.5);
  EXPECT_TRUE(anim("Walker")->isPlaying("run"));
}

TEST_F(EscapeWatcherTest, Level02WalkStopperEscapeEndsEveryLaterCheck) {
  load("escape_street.json", 5);
  auto* script = add<Level02Walk>(R"({"name": "Mission", "position": [30, 0, 30],
    "components": [{"type": "Level02Walk", "Target": "/Walker", "Girl": "/Walker"}]})");
  // The trigger is called by hand with two different colliders. The first shows that touching just
  // anything does not count as an escape.
  script->onTriggerEntered(find("StopMarker")->get<Collider>());  // not a stopper
  EXPECT_FALSE(shared().Level02Walk.escape);
  script->onTriggerEntered(find("Stopper")->get<Collider>());
  EXPECT_TRUE(shared().Level02Walk.escape);
  EXPECT_FALSE(find("Walker")->selfActive());
  // No time has passed since the script was created, so the trigger reports at once and does not
  // wait for the first check.
  EXPECT_EQ(outcome()->fails, 1);
  // Three seconds cover several checks, and none of them may add a second report.
  runFor(3.0f);
  EXPECT_EQ(outcome()->fails, 1) << "after the escape the checks do nothing";
}

TEST_F(EscapeWatcherTest, Level15SlowsAsHitPointsDropAndDrawsItsBar) {
  load("escape_street.json", 20);
  auto* script = add<Level15>(R"({"name": "Mission", "position": [30, 0, 0], "components": [
    {"type": "Level15", "destination": "/Destination", "target": "/Walker", "EnemyHealth": "/HealthBar"}]})");
  BezierMover* target = follower("Walker");
  EXPECT_FLOAT_EQ(target->speed, 4.0f) << "runs at 4 from the start";
  EXPECT_TRUE(anim("Walker")->isPlaying("run"));
  auto* dm = find("Walker/Body")->get<DamageManagerBase>();
  Image* bar = find("HealthBar")->get<Image>();
  // 520 is above the 500 that fills the bar, so the bar has to stop at 1 and not show 1.04. The
  // target also keeps its full speed here.
  dm->hp = 520;
  runFor(1.05f);
  EXPECT_FLOAT_EQ(target->speed, 4.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);

  struct Step {
    int hp;
    float speed, bar;
  };
  // The bar is the hit points over 500: 480 gives 0.96 and 290 gives 0.58. Speed drops in steps,
  // with 300 still at 2.5 and 290 at 2.
  for (Step s : {Step{480, 2.5f, 0.96f}, Step{300, 2.5f, 0.6f}, Step{290, 2.0f, 0.58f}}) {
    dm->hp = s.hp;
    // Half a second is one interval between checks, so each new value is seen once before it is
    // compared.
    runFor(0.5f);
    EXPECT_FLOAT_EQ(target->speed, s.speed) << "hp " << s.hp;
    EXPECT_NEAR(bar->fillAmount(), s.bar, 1e-6f) << "hp " << s.hp;
    EXPECT_FLOAT_EQ(script->temp, float(s.hp));
  }
  EXPECT_FALSE(shared().Level15.escape);
}

TEST_F(EscapeWatcherTest, Level12HitmanLeavesTheCarAtItsStopAndWalks) {
  load("escape_street.json", 17);
  // Start of the ride: the dummy sits in the car and the real target is hidden. Reaching the stop
  // has to swap the two.
  find("Dummy")->setActive(true);
  find("Walker")->setActive(false);
  auto* script = add<Level12>(R"({"name": "Mission", "position": [30, 0, 0], "components": [
    {"type": "Level12", "destination": "/Destination", "Target": "/Walker", "car": "/Bike", "Dummy": "/Dummy"}]})");
  LogCapture log;
  // The shot is fired before the first check, while the target is still in the car. It must be
  // remembered, because it decides how he moves once he is out.
  shared().Gun.shot = true;
  runFor(1.05f);
  EXPECT_EQ(log.count("over"), 1) << "a shot while he is still in the car";
  script->onTriggerEntered(find("StopMarker")->get<Collider>());
  EXPECT_FALSE(follower("Bike")->enabled()) << "the car halts";
  EXPECT_FALSE(find("Dummy")->selfActive());
  EXPECT_TRUE(find("Walker")->selfActive());
  // He leaves at speed 2 as soon as the trigger fires. The run animation is looked for half a
  // second later, after the next check has seen the shot.
  EXPECT_FLOAT_EQ(follower("Walker")->speed, 2.0f);
  runFor(0.5f);
  EXPECT_TRUE(anim("Walker")->isPlaying("run")) << "shot at: he runs";
}

TEST_F(EscapeWatcherTest, Level7ReportsNoEscapeOnceItsGoalIsMetButStillCompletes) {
  for (int level : {12, 15}) {
    SCOPED_TRACE(level);
    load("escape_street.json", level);
    add<Level7>(R"({"name": "Mission", "position": [30, 0, 0], "components": [
      {"type": "Level7", "destination": "/Destination", "car": "/Bike"}]})");
    holdEveryone();
    // A distance of 1 lies inside both radii, 2 in scene 12 and 15 in scene 15. Only the met goal
    // can keep the escape from being reported.
    place("Mission", find("Destination")->transform().position() - Vec3(0, 0, 1.0f));
    shared().General.score = Level7::goalIn(level);  // every target dead, the car drives on
    // Long enough for the checks at 1, 1.5 and 2 s, so the escape is held back repeatedly and not
    // just once.
    runFor(2.1f);
    EXPECT_FALSE(shared().Level7.escape);
    EXPECT_EQ(outcome()->fails, 0);
    EXPECT_TRUE(shared().GuiScript.completed) << "the count-up still sees the goal";
    // Taking ten points away must bring the escape back at the next check. The goal is therefore
    // compared each time and not remembered as met.
    shared().General.score = Level7::goalIn(level) - 10;  // one still alive: the escape counts
    runFor(0.5f);
    EXPECT_TRUE(shared().Level7.escape);
  }
}

TEST_F(EscapeWatcherTest, Level9aSpeedsTheBikeAfterTheShotAndWeighsItDownAtTheEscape) {
  load("escape_street.json", 8);
  add<Level9a>(R"({"name": "Mission", "components": [
    {"type": "Level9a", "target": "/Walker", "destination": "/Destination", "bike": "/Bike"}]})");
  holdEveryone();
  shared().Gun.shot = true;
  // The first check at 1 s takes one frame time, 1/60 s, off the 0.5 s, so the bike is still at
  // its old speed.
  runFor(1.05f);
  EXPECT_FLOAT_EQ(follower("Bike")->speed, 1.0f) << "one frame time a check off the 0.5 s";
  // The 30th check comes at 1 + 29 * 0.5 = 15.5 s, so by 16.05 s the wait is used up and the speed
  // has gone from 1 to 4.
  runFor(15.0f);
  EXPECT_FLOAT_EQ(follower("Bike")->speed, 4.0f);
  // Standing on the destination is a distance of 0, well inside the radius of 10. The next check
  // hides the target and raises the bike's mass.
  place("Walker", find("Destination")->transform().position());
  runFor(0.5f);
  EXPECT_FLOAT_EQ(find("Bike")->get<RigidBody>()->mass, 100.0f);
  EXPECT_FALSE(find("Walker")->selfActive());
}

TEST_F(EscapeWatcherTest, MissingReferencesSkipTheirStepsWithOneLineAndTheGoalStillCounts) {
  load("escape_street.json", 3);
  LogCapture log;
  // The target is left out on purpose, so there is no distance to measure and the escape flag must
  // stay down.
  add<Level1>(R"({"name": "Mission", "components": [{"type": "Level1", "destination": "/Destination"}]})");
  shared().General.score = 10;
  // Several checks run in 3 s and each one lacks the target, yet only one warning may be logged.
  // The goal does not need the target, so a score of 10 still completes the mission.
  runFor(3.0f);
  EXPECT_EQ(log.warnings(), 1) << log.text();
  EXPECT_TRUE(shared().GuiScript.completed);
  EXPECT_FALSE(shared().Level1.escape);
}

}  // namespace
