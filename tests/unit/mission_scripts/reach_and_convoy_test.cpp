// The reach watchers (every frame: the car speeding up after its countdown, the failure flag
// raised at the destination without a call of the handler, the convoy's leading car) and the
// pick-up convoy (the stop, the walk out, boarding, the shot's speeds, the escape at the end).
#include "game/mission/scripts/pickup_convoy.h"
#include "game/mission/scripts/reach_watchers.h"
#include "platform/physics/collider.h"
#include "unit/mission_scripts/scripts_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ScriptsFixture;

namespace {

class ReachWatcherTest : public ScriptsFixture {};

struct HurryCase {
  const char* type;
  // The speed the car must have once the countdown after the shot has run out; before that the
  // test expects 1.
  float speed;
  // Whether a score of 10 makes this script raise `completed`: true for Level4, false for Level7a.
  bool hasGoal;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of HurryCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const HurryCase& c, std::ostream* os) {
  *os << c.type;
}
class CarReachTest : public ScriptsFixture, public ::testing::WithParamInterface<HurryCase> {};

TEST_P(CarReachTest, SpeedsUpHalfASecondAfterTheShotAndFlagsTheReachEveryFrame) {
  const HurryCase& c = GetParam();
  load("reach_road.json", 7);
  // Both flags start raised, so the two checks after the script is added prove that its start-up
  // lowers them.
  shared().GuiScript.failed = shared().GuiScript.completed = true;
  add<Component>(std::string(R"({"name": "Mission", "position": [0, 0, 50], "components": [{"type": ")") +
                 c.type + R"(", "destination": "/Destination", "car": "/Car1"}]})");
  EXPECT_FALSE(shared().GuiScript.failed);
  EXPECT_FALSE(shared().GuiScript.completed);
  BezierMover* car = follower("Car1");
  runFor(2.0f);
  EXPECT_FLOAT_EQ(car->speed, 1.0f) << "no shot, no hurry";
  shared().Gun.shot = true;
  // The two runs straddle the half second: 0.45 s after the shot the speed must be unchanged, and
  // at 0.55 s it must be raised. The margin is about three frames on either side, which absorbs
  // frame rounding.
  runFor(0.45f);
  EXPECT_FLOAT_EQ(car->speed, 1.0f);
  runFor(0.1f);
  EXPECT_FLOAT_EQ(car->speed, c.speed);

  // The script's own object is moved here, not the car: Mission is put 1.9 short of the
  // destination.
  place("Mission", find("Destination")->transform().position() - Vec3(0, 0, 1.9f));
  frames(1);
  EXPECT_TRUE(shared().GuiScript.failed);
  EXPECT_EQ(outcome()->fails, 0) << "the handler is left to whoever calls it next";
  // Lowered by hand, as RecordingOutcome::FailFuction would do it, so that the next frame has to
  // raise it afresh.
  shared().GuiScript.failed = false;
  frames(1);
  EXPECT_TRUE(shared().GuiScript.failed) << "raised again every frame";

  shared().General.score = 10;
  frames(1);
  EXPECT_EQ(shared().GuiScript.completed, c.hasGoal);
}

INSTANTIATE_TEST_SUITE_P(Cars, CarReachTest,
                         ::testing::Values(HurryCase{"Level4", 3.0f, true},
                                           HurryCase{"Level7a", 2.5f, false}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST_F(ReachWatcherTest, Level20ConvoyHurriesAtOnceAndVanishesWithinFive) {
  load("reach_road.json", 19);
  auto* script = add<Level20>(R"({"name": "Mission", "components": [{"type": "Level20",
    "Destinaton": "/Destination", "car1": "/Car1", "car2": "/Car2", "car3": "/Car3"}]})");
  // The shot is raised before the first frame, so one frame has to be enough for the new speed; a
  // countdown like the one in CarReachTest would fail here.
  shared().Gun.shot = true;
  frames(1);
  for (const char* c : {"Car1", "Car2", "Car3"}) EXPECT_FLOAT_EQ(follower(c)->speed, 4.0f) << c;
  // With the followers disabled nothing drives Car1 off the spot where `place` puts it, so the
  // distances below are exact.
  holdEveryone();
  // Exactly on the limit: the comparison is strict, so 5.0 changes nothing and 4.9 below sets it
  // off.
  place("Car1", find("Destination")->transform().position() - Vec3(0, 0, 5.0f));
  frames(1);
  EXPECT_TRUE(find("Car1")->selfActive()) << "5 is not under 5";
  LogCapture log;
  place("Car1", find("Destination")->transform().position() - Vec3(0, 0, 4.9f));
  frames(1);
  EXPECT_NEAR(script->distance, 4.9f, 1e-4f);
  // Car1 alone came near, yet all three cars are hidden.
  for (const char* c : {"Car1", "Car2", "Car3"}) EXPECT_FALSE(find(c)->selfActive()) << c;
  EXPECT_TRUE(shared().GuiScript.failed);
  EXPECT_TRUE(log.contains("over"));
}

TEST_F(ReachWatcherTest, Level10OnlyMeasuresAndHurries) {
  load("reach_road.json", 15);
  auto* script = add<Level10>(R"({"name": "Mission", "components": [{"type": "Level10",
    "Destinaton": "/Destination", "car1": "/Car1", "car2": "/Car2", "car3": "/Car3"}]})");
  holdEveryone();
  // Distance 0 would trip any limit, so `failed` staying down shows that this script does not
  // report the reach.
  place("Car1", find("Destination")->transform().position());
  frames(2);
  EXPECT_FLOAT_EQ(script->Distance, 0.0f);
  EXPECT_FALSE(shared().GuiScript.failed);
  EXPECT_FLOAT_EQ(follower("Car2")->speed, 1.0f);
  shared().Gun.shot = true;
  frames(1);
  // The follower is still disabled from holdEveryone; the script sets its speed all the same.
  EXPECT_FLOAT_EQ(follower("Car2")->speed, 4.0f);
}

// ---- The pick-up convoy ----------------------------------------------------------------------

struct ConvoyCase {
  const char* type;
  // `boardWithin` is the distance from CarPoint under which the target boards. The other two are
  // the speeds expected of the target and the car after the shot.
  float boardWithin, targetRun, carHurry;
  // JSON text pasted in right after the `carpoint` value, so it must begin with a comma, or be
  // empty when the script needs nothing more.
  const char* extraFields;
};
void PrintTo(const ConvoyCase& c, std::ostream* os) {
  *os << c.type;
}
class PickupConvoyTest : public ScriptsFixture, public ::testing::WithParamInterface<ConvoyCase> {
 protected:
  // Loads the warehouse and adds the script named by the case. It is fetched as a PickupCar, so
  // one test body serves the three script types.
  PickupCar* start(const ConvoyCase& c) {
    load("pickup_warehouse.json", 19);
    return add<PickupCar>(
        std::string(R"({"name": "Mission", "components": [{"type": ")") + c.type +
        R"(", "car": "/Car", "target": "/Terrorist", "dummy": "/Car/Dummy", "carpoint": "/CarPoint")" +
        c.extraFields + "}]}");
  }
};

TEST_P(PickupConvoyTest, StopsLetsTheTargetWalkOutBoardsAndDrivesOnFaster) {
  const ConvoyCase& c = GetParam();
  PickupCar* script = start(c);
  BezierMover* car = follower("Car");
  BezierMover* target = follower("Terrorist");
  EXPECT_FLOAT_EQ(car->speed, 3.0f);
  runFor(1.1f);
  EXPECT_GT(find("Car")->transform().position().z, 2.0f) << "the car drives to the warehouse";

  // The trigger is reported by hand, so the stop does not depend on when the car would reach the
  // marker.
  script->onTriggerEntered(find("StopMarker")->get<Collider>());
  EXPECT_FALSE(car->enabled());
  EXPECT_TRUE(find("Terrorist")->selfActive());
  EXPECT_FLOAT_EQ(target->speed, 1.0f);
  EXPECT_TRUE(anim("Terrorist")->isPlaying("walk"));

  // The target's own follower is switched off, or it would walk on from the places set below.
  target->setEnabled(false);
  const Vec3 point = find("CarPoint")->transform().position();
  // Just outside the limit: 4.55 from CarPoint for Level14First, whose limit is 4.5. Further down
  // 4.45 makes it board.
  place("Terrorist", point - Vec3(c.boardWithin + 0.05f, 0, 0));
  runFor(0.55f);
  EXPECT_TRUE(find("Terrorist")->selfActive()) << "not yet within " << c.boardWithin;

  shared().Gun.shot = true;  // before boarding: the target runs, the stopped car waits
  runFor(0.55f);
  EXPECT_FLOAT_EQ(target->speed, c.targetRun);
  // The stopped car already has its higher speed, but it stays disabled until the target has
  // boarded.
  EXPECT_FLOAT_EQ(car->speed, c.carHurry);
  EXPECT_FALSE(car->enabled());

  place("Terrorist", point - Vec3(c.boardWithin - 0.05f, 0, 0));
  runFor(0.55f);
  EXPECT_FALSE(find("Terrorist")->selfActive());
  EXPECT_TRUE(find("Car/Dummy")->selfActive());
  EXPECT_TRUE(car->enabled()) << "boarded: the convoy leaves";
  EXPECT_FLOAT_EQ(car->speed, c.carHurry);
  EXPECT_TRUE(script->once);
}

INSTANTIATE_TEST_SUITE_P(EveryCar, PickupConvoyTest,
                         ::testing::Values(ConvoyCase{"Level14First", 4.5f, 4.0f, 4.0f,
                                                      R"(, "endpoint": "/EndPoint")"},
                                           ConvoyCase{"Level14Second", 5.0f, 6.0f, 7.0f, ""},
                                           ConvoyCase{"Level14Third", 5.0f, 6.0f, 7.0f, ""}),
                         [](const auto& info) { return std::string(info.param.type); });

class LeadCarTest : public ScriptsFixture {};

TEST_F(LeadCarTest, Level14FirstReportsTheEscapeNearTheEndAndAtOver) {
  load("pickup_warehouse.json", 19);
  // Raised beforehand to prove that adding the script clears what an earlier run left in the
  // shared state.
  shared().Level14First.escape = true;
  auto* script =
      add<Level14First>(R"({"name": "Mission", "components": [{"type": "Level14First", "car": "/Car",
    "target": "/Terrorist", "dummy": "/Car/Dummy", "carpoint": "/CarPoint", "endpoint": "/EndPoint"}]})");
  EXPECT_FALSE(shared().Level14First.escape);
  holdEveryone();
  place("Car", find("EndPoint")->transform().position() - Vec3(0, 0, 4.5f));
  runFor(1.05f);
  EXPECT_FALSE(shared().Level14First.escape) << "4.5 is not under 4.5";
  place("Car", find("EndPoint")->transform().position() - Vec3(0, 0, 4.4f));
  runFor(0.5f);
  EXPECT_TRUE(shared().Level14First.escape);
  // Unlike the reach watchers, this script calls the handler itself. The count rises only if
  // `failed` was up at the time of the call.
  EXPECT_EQ(outcome()->fails, 1);

  LogCapture log;
  script->onTriggerEntered(find("OverMarker")->get<Collider>());
  EXPECT_FALSE(find("Car")->selfActive());
  EXPECT_TRUE(log.contains("over"));
  // The first report lowered `failed`, so a second count means that the marker raised it again and
  // reported once more.
  EXPECT_EQ(outcome()->fails, 2);
}

}  // namespace
