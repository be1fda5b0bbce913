// LevelTimer: the time bonus, the reward paid once into the SQLite store, the count-up with its
// ticking sound, the freeze at the end, and pause stopping the count and the sound.
#include "mission_fixture.h"
#include "platform/ui/widgets.h"

using namespace qv;
using namespace qv::test;
using game::LevelTimer;

namespace {

struct BonusCase {
  float seconds;
  int bonus;
};
void PrintTo(const BonusCase& c, std::ostream* os) {
  *os << c.seconds << " s";
}
class TimeBonus : public ::testing::TestWithParam<BonusCase> {};

TEST_P(TimeBonus, ByTheTimeTheMissionTook) {
  // The upper edge belongs to the better bonus: 15 s still earns 100 and 15.01 s earns 50, while
  // 30 s earns 50 and 30.2 s earns 25. However long the mission took, 25 is left, as the 300 s row
  // shows.
  EXPECT_EQ(LevelTimer::bonusFor(GetParam().seconds), GetParam().bonus);
}
INSTANTIATE_TEST_SUITE_P(Table, TimeBonus,
                         ::testing::Values(BonusCase{12, 100}, BonusCase{15, 100}, BonusCase{15.01f, 50},
                                           BonusCase{30, 50}, BonusCase{30.2f, 25}, BonusCase{300, 25}),
                         [](const auto& info) {
                           // Hundredths keep neighbouring rows apart, at_1500_cs and at_1501_cs,
                           // without a decimal point, which a test name may not contain.
                           return "at_" + std::to_string(int(info.param.seconds * 100)) + "_cs";
                         });

TEST(RewardTable, MissionsPayByScene) {
  EXPECT_EQ(LevelTimer::rewardFor(3)->amount, 2900);
  EXPECT_EQ(LevelTimer::rewardFor(3)->countRate, 500);
  EXPECT_EQ(LevelTimer::rewardFor(10)->amount, 9900);
  EXPECT_EQ(LevelTimer::rewardFor(11)->countRate, 1100);
  EXPECT_EQ(LevelTimer::rewardFor(19)->amount, 18900);
  EXPECT_EQ(LevelTimer::rewardFor(20)->amount, 19900);
  EXPECT_EQ(LevelTimer::rewardFor(20)->countRate, 1200);
  EXPECT_EQ(LevelTimer::rewardFor(22)->amount, 20900);
  EXPECT_EQ(LevelTimer::rewardFor(23)->countRate, 1400);
  // Scenes without a reward give an empty result, so a caller has to test it before reading the
  // amount.
  for (int scene : {0, 1, 2, 21, 24}) EXPECT_FALSE(LevelTimer::rewardFor(scene)) << scene;
}

struct CountUpTest : MissionFixture {
  Text* reward() { return find("MissionHUD/CompletePanel/Card/RewardValue")->get<Text>(); }
  AudioSource* tick() { return find("MissionHUD/CountSound")->get<AudioSource>(); }
  /// What a mission script does every frame once its goal is met.
  void framesCompleted(int n) {
    for (int i = 0; i < n; ++i) {
      // The flag is raised again before each frame, so the count does not depend on it staying up
      // by itself.
      game::shared().GuiScript.completed = true;
      frames(1);
    }
  }
};

TEST_F(CountUpTest, MissionOneAtTwelveSecondsPaysThreeThousandCountsUpAndFreezes) {
  // The balance is stored before the scene starts, so the mission has to add to it: 50 + 3000 =
  // 3050.
  Prefs::writeInt("cash", 50);
  start(3);
  seconds(12);
  // A single completed frame must already pay in full, 2900 for scene 3 plus the bonus of 100 for
  // 12 s. The count-up that follows is display only.
  framesCompleted(1);
  EXPECT_EQ(game::shared().LevelTimer.bonus, 100);
  EXPECT_EQ(game::shared().LevelTimer.totalcash, 3000);
  EXPECT_EQ(storedInt("cash"), 3050);
  EXPECT_NE(reward()->text.find('.'), std::string::npos) << "one decimal while counting: " << reward()->text;
  // Counting starts at 1 because one completed frame has already run. The limit of 1000 ends the
  // loop if the freeze never comes; 3000 / 500 = 6 s is expected after about 360 frames.
  int framesToFreeze = 1;
  while (engine().clocks().timeScale > 0 && framesToFreeze < 1000) {
    framesCompleted(1);
    ++framesToFreeze;
  }
  EXPECT_NEAR(framesToFreeze / 60.0f, 6.0f, 0.05f) << "3000 at 500 a second";
  EXPECT_EQ(reward()->text, "3000");
  EXPECT_EQ(storedInt("cash"), 3050) << "paid once";
  EXPECT_GE(sound().playsOf(tick()->instanceId()).size(), 1u) << "the tick started at 2.5 s";
  framesCompleted(2);
  EXPECT_FALSE(tick()->isPlaying()) << "silent once frozen";
  EXPECT_EQ(find("MissionHUD/CompletePanel/Card/BonusValue")->get<Text>()->text, "100");
}

TEST_F(CountUpTest, PauseStopsTheCountAndTheTickResumeDoesNotRestartIt) {
  start(3);
  seconds(2);
  // 200 frames are 3.33 s, which puts the count near 1667 of 3000: past the start of the tick and
  // well short of the freeze.
  framesCompleted(200);  // the tick has started at 2.5 s
  ASSERT_TRUE(tick()->isPlaying());
  const float counted = levelTimer()->temp;
  const float missionClock = levelTimer()->timer;
  gui()->PauseButton();
  // The goal stays raised during the pause, so it is the pause that holds the count and not a
  // missing flag.
  framesCompleted(60);
  EXPECT_FLOAT_EQ(levelTimer()->temp, counted);
  EXPECT_FLOAT_EQ(levelTimer()->timer, missionClock);
  EXPECT_FALSE(tick()->isPlaying());
  EXPECT_TRUE(engine().module<AudioSystem>()->paused());
  gui()->ResumeButton();
  // Half a second more adds about 250, so the count is still running when the tick is checked. Its
  // silence therefore cannot come from the freeze.
  framesCompleted(30);
  EXPECT_GT(levelTimer()->temp, counted) << "the count goes on";
  EXPECT_FALSE(tick()->isPlaying()) << "the tick stays off";
  EXPECT_FALSE(engine().module<AudioSystem>()->paused());
}

TEST_F(CountUpTest, WithFailureAlsoRaisedTheTimerStandsStill) {
  start(3);
  seconds(1);
  const float t = levelTimer()->timer;
  // Both flags go up before each of the 30 frames. Half a second passes at a time scale the test
  // leaves alone, and the clock must not move.
  for (int i = 0; i < 30; ++i) {
    game::shared().GuiScript.completed = true;
    game::shared().GuiScript.failed = true;
    frames(1);
  }
  EXPECT_FLOAT_EQ(levelTimer()->timer, t);
}

TEST_F(CountUpTest, ModesPayNothingHere) {
  Prefs::writeInt("cash", 10);
  start(1);
  // Scene 1 has no entry in the reward table, so completion neither pays nor ends in the freeze,
  // and the time scale stays at 1.
  framesCompleted(30);
  EXPECT_EQ(storedInt("cash"), 10);
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1);
}

}  // namespace
