// The bullet-distance readouts: 500 units a second of scaled time in slow motion (a 300-unit
// shot counted in 0.6 s), 10 otherwise; the soldiers raising their guns at the first shot; the
// goal each raises for the reward.
#include "game/mission/scripts/bullet_distance.h"
#include "platform/ui/widgets.h"
#include "unit/mission_scripts/scripts_fixture.h"

using namespace qv;
using namespace qv::game;
using qv::test::ScriptsFixture;

namespace {

class ReadoutTest : public ScriptsFixture {
 protected:
  /// The street with the target 300 from the "player".
  void street(int buildIndex) {
    // Destination plays the player here, and the target stands 300 from it along z. Everyone is
    // held before the placing, because the tests rely on that distance staying put.
    load("escape_street.json", buildIndex);
    holdEveryone();
    place("Walker", find("Destination")->transform().position() + Vec3(0, 0, 300));
    // The text object must exist before the script is added, since the script's JSON refers to it
    // by path.
    loadSceneText(engine, R"({"objects": [{"name": "Readout", "components": [{"type": "Text"}]}]})",
                  "readout");
  }
  std::string shown() { return find("Readout")->get<Text>()->text; }
};

TEST_F(ReadoutTest, InSlowMotionCountsFiveHundredASecondAndReachesThreeHundredInSixTenths) {
  street(4);
  auto* r = add<Leve1_part2>(R"({"name": "Mission", "components": [{"type": "Leve1_part2",
    "target": "/Walker", "player": "/Destination", "bulletdistance": "/Readout"}]})");
  EXPECT_FLOAT_EQ(engine.clocks().timeScale, 0.05f);
  EXPECT_NEAR(r->distance, 300.0f, 1e-3f);
  frames(10);
  EXPECT_EQ(r->initial, 0.0f) << "nothing counts before the shot";
  EXPECT_EQ(shown(), "0.00");

  shared().Gun.shot = true;
  // Time is taken from the game clock, which runs at 0.05 here. The shot needs 300 / 500 = 0.6 s
  // of it, about 720 frames, and the limit of 2 s ends the loop if counting stalls.
  const double from = engine.clocks().gameTime;
  while (r->initial < 300.0f && engine.clocks().gameTime - from < 2.0) frames(1);
  const double scaled = engine.clocks().gameTime - from;
  EXPECT_NEAR(scaled, 0.6, 2.0 / 1200.0) << "one frame is 1/1200 s of scaled time";
  frames(30);
  // One frame adds 500 / 1200 = 0.42 units, so the last step may overshoot by that much. The text
  // still begins with 300.
  EXPECT_LE(r->initial, 300.0f + 500.0f / 1200.0f + 1e-3f) << "it stops once past the distance";
  EXPECT_EQ(shown().substr(0, 4), "300.");
}

struct ReadoutCase {
  const char* type;
  // The string is spliced into the component's JSON, so it begins with its own comma. Empty means
  // the script has no soldiers, and the first character is what the test looks at.
  const char* soldiers;  ///< fields naming the soldiers
  int goal;
};
void PrintTo(const ReadoutCase& c, std::ostream* os) {
  *os << c.type;
}
class ReadoutGoalTest : public ReadoutTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutGoalTest, CountsTenASecondAtFullSpeedAndRaisesItsGoal) {
  const ReadoutCase& c = GetParam();
  street(7);
  auto* r = add<BulletDistanceReadout>(
      std::string(R"({"name": "Mission", "components": [{"type": ")") + c.type +
      R"(", "target": "/Walker", "player": "/Destination", "bulletdistance": "/Readout")" + c.soldiers +
      "}]}");
  const bool soldiers = *c.soldiers != 0;
  if (soldiers) {
    EXPECT_TRUE(anim("Walker")->isPlaying("Idle"));
  }
  // The scale is set after the script was created, because creation may have slowed it. At full
  // speed one second counts 10 units, and the tolerance of 0.2 is just over one frame's step of
  // 0.17.
  engine.clocks().timeScale = 1;  // Leve1_part2's slow start is over
  LogCapture log;
  shared().Gun.shot = true;
  runFor(1.0f);
  EXPECT_NEAR(r->initial, 10.0f, 0.2f);
  if (soldiers) {
    EXPECT_TRUE(anim("Walker")->isPlaying("IdleAim"));
    if (std::string(c.type) == "Level6_Part2") {
      EXPECT_TRUE(anim("Crowd")->isPlaying("IdleAim"));
    }
    // Steps of about 0.17 pass through several values from 9 up to 10, so at least one logged
    // count has to start with 9.
    EXPECT_TRUE(log.contains("9.")) << "the count goes to the log";
  }
  // One kill short must not complete: 0, 10 and 20 for goals of 10, 20 and 30.
  shared().General.score = c.goal - 10;
  frames(1);
  EXPECT_FALSE(shared().GuiScript.completed);
  shared().General.score = c.goal;
  frames(1);
  EXPECT_TRUE(shared().GuiScript.completed);
}

INSTANTIATE_TEST_SUITE_P(
    EveryReadout, ReadoutGoalTest,
    ::testing::Values(ReadoutCase{"Leve1_part2", "", 10},
                      ReadoutCase{"Level4_Part2", R"(, "soldier": "/Walker")", 20},
                      ReadoutCase{"Level6_Part2", R"(, "soldier": "/Crowd", "soldier2": "/Walker")", 30}),
    [](const auto& info) { return std::string(info.param.type); });

}  // namespace
