// The free rewards: the wheel's segments and what each stop pays and writes, the lock clock
// against "timeHr" (whole time elapsed), the hour label, the daily check, and the timed and
// video rewards pressed on the free-cash panel.
#include "frontend_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

// The uses wrap this in std::string because two character pointers can't be joined with +.
constexpr const char* kFree = "Menu/freecashpanel/Card/";

// Gives a stored date relative to the fixed clock: ago(3600) is 17:30:00 on the test day, and a
// negative argument lies in the future.
std::string ago(int64_t seconds) {
  return Clock::format(testNow().plusSeconds(-seconds));
}

struct FreeRewardTest : FrontendFixture {
  // A failed ASSERT in a helper leaves just the helper, not the test that called it, so the steps
  // after the call still run.
  void openFreePanel() {
    tap("Menu/MainUI/Safe/FreeCashButton");
    ASSERT_TRUE(shown("Menu/freecashpanel"));
  }
  /// Opens the wheel (with the lock lifted) and stops it at `degrees` on the next physics step.
  void stopWheelAt(float degrees) {
    // Twelve hours is past the eleven-hour lock. The menu must already be running, since the frame
    // that follows is what lets the lock check and the button refresh see the new date.
    Prefs::setText("timeHr", ago(12 * 3600));
    frames(1);
    openFreePanel();
    tap(std::string(kFree) + "Wheel/SpinButton");
    ASSERT_TRUE(shown("Menu/SPinPanel"));
    auto* w = wheel();
    // Angle and timer are set before the press, because tap() itself runs frames in which the
    // wheel could already turn.
    w->object()->transform().setLocalEuler(Vec3(0, 0, degrees));
    w->timer = 0;  // stops at this angle without turning
    tap("Menu/SPinPanel/Card/SpinButton");
    frames(1);  // the physics step after the press
  }
};

TEST(WheelSegmentTest, EveryRangeAndGap) {
  using K = game::WheelOutcome::Kind;
  struct Case {
    float z;
    K kind;
    int cash;
  };
  // The first cash segment lies across zero: 350, 359.9, 0 and 13.9 all pay 5, and 14 is already
  // in a gap. Angles outside one turn wrap, so -10 is read as 350 and 370 as 10.
  const Case cases[] = {
      {0, K::Cash, 5},       {10, K::Cash, 5},       {350, K::Cash, 5},   {359.9f, K::Cash, 5},
      {13.9f, K::Cash, 5},   {14, K::None, 0},       {14.5f, K::None, 0}, {15, K::None, 0},
      {25, K::SpinAgain, 0}, {35.5f, K::None, 0},    {50, K::Cash, 10},   {80, K::EmptyLock, 0},
      {110, K::Cash, 15},    {140, K::SpinAgain, 0}, {175, K::Cash, 20},  {200, K::EmptyPlayDate, 0},
      {237, K::Cash, 25},    {270, K::SpinAgain, 0}, {300, K::Cash, 30},  {330, K::EmptyLock, 0},
      {343.5f, K::None, 0},  {344, K::None, 0},      {-10, K::Cash, 5},   {370, K::Cash, 5},
      {97.5f, K::None, 0},   {314.5f, K::None, 0}};
  for (const Case& c : cases) {
    const auto out = game::wheelOutcomeAt(c.z);
    EXPECT_EQ(out.kind, c.kind) << c.z;
    EXPECT_EQ(out.cash, c.cash) << c.z;
  }
}

struct StopCase {
  const char* name;
  float z;
  int cash;            // added to "cash"
  bool panel;          // the reward panel opens
  bool stillSpinning;  // spin again or a gap
  bool timeHrRestarted;
  bool playDateWritten;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}
// WithParamInterface adds the parameter without a second ::testing::Test base, which
// FreeRewardTest already brings.
struct WheelStopTest : FreeRewardTest, ::testing::WithParamInterface<StopCase> {};

TEST_P(WheelStopTest, OutcomeOfAStop) {
  const StopCase& c = GetParam();
  Prefs::writeInt("firsttimer", 1);
  Prefs::writeInt("cash", 100);
  // One hour is too recent for the daily check to rewrite the date, so a later change can be put
  // down to the stop.
  Prefs::setText("PlayDate", ago(3600));
  startMenu();
  // Read after the menu has started, so that a write made during start-up isn't blamed on the
  // stop.
  const std::string playDate = storedText("PlayDate");
  stopWheelAt(c.z);
  EXPECT_EQ(storedInt("cash"), 100 + c.cash);
  EXPECT_EQ(shown("Menu/CashReward_Panel"), c.panel);
  EXPECT_EQ(wheel()->spin, c.stillSpinning);
  // stillSpinning is true for both spin-again and gaps, so the kind is looked up to tell them
  // apart: at 25 the button is hidden, at 35.5 it stays.
  const bool gap = game::wheelOutcomeAt(c.z).kind == game::WheelOutcome::Kind::None;
  EXPECT_EQ(find("Menu/SPinPanel/Card/SpinButton")->selfActive(), gap)
      << "hidden unless the stop fell in a gap";
  EXPECT_GE(wheel()->timer, c.stillSpinning ? 3.0f : 4.0f) << "the next spin's length";
  EXPECT_LE(wheel()->timer, 6.0f);
  // The clock stands still, so a date written during the test formats to exactly this text.
  // stopWheelAt() put "timeHr" twelve hours back, so equality means the stop rewrote it.
  const std::string now = Clock::format(testNow());
  EXPECT_EQ(storedText("timeHr") == now, c.timeHrRestarted);
  EXPECT_EQ(storedText("PlayDate") == now, c.playDateWritten);
  if (!c.playDateWritten) {
    EXPECT_EQ(storedText("PlayDate"), playDate);
  }
  const bool ended = !c.stillSpinning;
  // A lower bound rather than an exact value, because the restarted countdown loses time in the
  // frames after the stop.
  EXPECT_EQ(stored("spintimer") && storedFloat("spintimer") > 249.0f, ended);
  if (c.panel) {
    const std::string amount = std::to_string(c.cash) + "$";
    EXPECT_EQ(textOf("Menu/SPinPanel/Card/LastWin/Value"), amount);
    EXPECT_EQ(textOf("Menu/CashReward_Panel/Card/Message"), "You Have Been Rewarded " + amount + " Cash !!!");
    tap("Menu/CashReward_Panel/Card/OkButton");
    EXPECT_FALSE(shown("Menu/CashReward_Panel"));
    EXPECT_FALSE(shown("Menu/SPinPanel"));
    EXPECT_TRUE(shown("Menu/freecashpanel"));
  }
}

// The flags follow the order of StopCase: panel, still spinning, "timeHr" restarted, "PlayDate"
// written. Cash5At10 thus takes cash from 100 to 105, opens the panel and restarts the lock. Names
// may hold just letters, digits and underscores, hence GapAt35_5.
INSTANTIATE_TEST_SUITE_P(
    Table, WheelStopTest,
    ::testing::Values(StopCase{"Cash5At10", 10, 5, true, false, true, false},
                      StopCase{"Cash5At350", 350, 5, true, false, true, false},
                      StopCase{"Cash30At300", 300, 30, true, false, true, false},
                      StopCase{"SpinAgainAt25", 25, 0, false, true, false, false},
                      StopCase{"EmptyAt80RestartsTheLock", 80, 0, false, false, true, false},
                      StopCase{"EmptyAt200WritesPlayDate", 200, 0, false, false, false, true},
                      StopCase{"GapAt35_5", 35.5f, 0, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeRewardTest, SpinAgainTurnsAndSlowsToANewStop) {
  startMenu();
  stopWheelAt(25);
  ASSERT_TRUE(wheel()->spin);
  // Timer and angle are read before more frames run, so the comparisons below measure the turn
  // that follows the stop.
  const float timer = wheel()->timer;
  const float z0 = wheel()->angle();
  frames(2);
  EXPECT_NE(wheel()->angle(), z0) << "turning again";
  EXPECT_LT(wheel()->timer, timer);
  seconds(timer + 0.5f);
  // It came to rest on some outcome, or turns on after another spin-again or gap.
  EXPECT_TRUE(!wheel()->spin || wheel()->timer > 3.0f);
}

// A stop at 200 writes "PlayDate" but not "timeHr", so the twelve-hour-old date from stopWheelAt()
// still satisfies the eleven-hour lock.
TEST_F(FreeRewardTest, EmptyAt200LeavesTheLockOpen) {
  startMenu();
  stopWheelAt(200);
  // The stop lowered it on its physics step; the frame's lock check raised it again, since the
  // older timeHr still counts.
  EXPECT_TRUE(game::shared().DailyBonus.LetsSpin);
  EXPECT_TRUE(find(std::string(kFree) + "Wheel/SpinButton")->get<Button>()->interactable);
}

struct LockCase {
  const char* name;
  int64_t age;  // seconds since "timeHr"; negative: in the future
  bool unlocked;
  const char* label;  // "" : not checked
};
void PrintTo(const LockCase& c, std::ostream* os) {
  *os << c.name;
}
struct LockClockTest : FreeRewardTest, ::testing::WithParamInterface<LockCase> {};

TEST_P(LockClockTest, WheelUnlocksElevenHoursAfterTimeHr) {
  const LockCase& c = GetParam();
  Prefs::writeInt("firsttimer", 1);
  Prefs::setText("timeHr", ago(c.age));
  startMenu();
  EXPECT_EQ(game::shared().DailyBonus.LetsSpin, c.unlocked) << "on the first menu frame";
  frames(1);  // the menu's refresh of the button, which may run before the lock clock
  auto* spin = find(std::string(kFree) + "Wheel/SpinButton")->get<Button>();
  EXPECT_EQ(spin->interactable, c.unlocked);
  EXPECT_EQ(find(std::string(kFree) + "Wheel/SpinTimer")->selfActive(), !c.unlocked);
  if (*c.label) {
    EXPECT_EQ(textOf(std::string(kFree) + "Wheel/SpinTimer"), c.label);
  }
}

// The label is eleven hours minus the age, without leading zeros: 2:10:05 leaves 8 : 49 : 55, and
// a date two hours ahead gives 13 hours. The limit is inclusive, so 10:59:59 is locked and
// 11:00:00 is open. ADay needs the whole elapsed time, since the hours part of 24 hours is 0 and
// would keep the wheel locked.
INSTANTIATE_TEST_SUITE_P(
    Table, LockClockTest,
    ::testing::Values(LockCase{"JustSpun", 0, false, "11 : 0 : 0"},
                      LockCase{"TwoHoursTenMinutesFive", 2 * 3600 + 10 * 60 + 5, false, "8 : 49 : 55"},
                      LockCase{"OneSecondShort", 11 * 3600 - 1, false, "0 : 0 : 1"},
                      LockCase{"ElevenHours", 11 * 3600, true, ""}, LockCase{"ADay", 24 * 3600, true, ""},
                      LockCase{"ThirtyFiveHours", 35 * 3600, true, ""},
                      LockCase{"TwoHoursInTheFuture", -2 * 3600, false, "13 : 0 : 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeRewardTest, UnreadableTimeHrLeavesTheLockAlone) {
  Prefs::writeInt("firsttimer", 1);
  Prefs::setText("timeHr", "not a date");
  startMenu();
  EXPECT_FALSE(game::shared().DailyBonus.LetsSpin);
  // The flag is raised by hand to test the other direction: a date that can't be read must neither
  // open the lock nor close it.
  game::shared().DailyBonus.LetsSpin = true;
  frames(1);
  EXPECT_TRUE(game::shared().DailyBonus.LetsSpin);
}

TEST_F(FreeRewardTest, HourLabelRepeatsEveryHour) {
  Prefs::writeInt("firsttimer", 1);
  // The label shows 59 minus the minutes and 60 minus the seconds: 10:05 into the hour gives 49 :
  // 55.
  Prefs::setText("time", ago(10 * 60 + 5));
  startMenu();
  EXPECT_EQ(textOf(std::string(kFree) + "HourTimer"), "49 : 55");
  // Whole hours drop out of 3:01:00, leaving one minute and no seconds, which gives 58 : 60.
  Prefs::setText("time", ago(3 * 3600 + 60));
  frames(1);
  EXPECT_EQ(textOf(std::string(kFree) + "HourTimer"), "58 : 60");
}

TEST_F(FreeRewardTest, DailyCheck) {
  struct Case {
    int64_t age;
    bool rewritten;
    bool dWritten;
  };
  // An hour changes nothing, 26 hours rewrite "PlayDate", and 50 hours also turn "d" from 7 to 0.
  // The preferences are written before each startMenu(), whose reload runs the check again.
  for (Case c : {Case{3600, false, false}, Case{26 * 3600, true, false}, Case{50 * 3600, true, true}}) {
    Prefs::writeInt("firsttimer", 1);
    Prefs::setText("PlayDate", ago(c.age));
    Prefs::writeInt("d", 7);
    startMenu();
    EXPECT_EQ(storedText("PlayDate") == Clock::format(testNow()), c.rewritten) << c.age;
    EXPECT_EQ(storedInt("d"), c.dWritten ? 0 : 7) << c.age;
    EXPECT_EQ(storedInt("first"), 1);
  }
}

TEST_F(FreeRewardTest, TimedRewardPaysTenAndRestartsItsCountdown) {
  Prefs::writeInt("firsttimer", 1);
  Prefs::writeInt("cash", 40);
  // Less than one frame (about 0.017 s), so the single frame in startMenu() runs it out and the
  // button is ready.
  Prefs::writeFloat("statictimer", 0.01f);
  startMenu();
  openFreePanel();
  auto* button = find(std::string(kFree) + "Timed/StaticButton")->get<Button>();
  ASSERT_TRUE(button->interactable);
  EXPECT_FALSE(find(std::string(kFree) + "Timed/StaticTimer")->selfActive());
  tap(std::string(kFree) + "Timed/StaticButton");
  EXPECT_EQ(storedInt("cash"), 50);
  // The tolerance covers the frames that tap() runs after the click, in which the new countdown is
  // already falling.
  EXPECT_NEAR(storedFloat("statictimer"), 60.0f, 0.05f);
  EXPECT_TRUE(shown("Menu/CashReward_Panel"));
  EXPECT_EQ(textOf("Menu/CashReward_Panel/Card/Message"), "You Have Been Rewarded 10$ Cash !!!");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(textOf(std::string(kFree) + "Timed/StaticTimer"), "60");
  tap("Menu/CashReward_Panel/Card/OkButton");
  tap(std::string(kFree) + "Timed/StaticButton");
  EXPECT_EQ(storedInt("cash"), 50) << "not clickable while counting down";
  seconds(60.1f);
  EXPECT_TRUE(button->interactable);
}

TEST_F(FreeRewardTest, VideoRewardPaysAtThePressAndGivesBackTime) {
  Prefs::writeInt("firsttimer", 1);
  // A countdown below zero has run out, so the video button can be pressed as soon as the panel
  // opens.
  Prefs::writeFloat("rewardedtimer", -1.0f);
  startMenu();
  openFreePanel();
  // Time is stopped by hand so that the later check for 1 can pass just when the press has
  // restored it.
  engine().clocks().timeScale = 0;
  tap(std::string(kFree) + "Video/RewardedButton");
  // The cash is stored while the video is still playing, so it doesn't wait for the result.
  EXPECT_EQ(storedInt("cash"), 30);
  EXPECT_NEAR(storedFloat("rewardedtimer"), 150.0f, 0.05f);
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1.0f);
  EXPECT_EQ(textOf("Menu/CashReward_Panel/Card/Message"), "You Have Been Rewarded 30$ Cash !!!");
  ASSERT_NE(services::houseAds(), nullptr);
  EXPECT_TRUE(services::houseAds()->playing()) << "the rewarded video plays";
  EXPECT_EQ(services::houseAds()->placement(), "rewardedVideo");
}

TEST_F(FreeRewardTest, CountdownsRunOnMenuTime) {
  Prefs::writeInt("firsttimer", 1);
  Prefs::writeFloat("statictimer", 60.0f);
  Prefs::writeFloat("rewardedtimer", 150.0f);
  Prefs::writeFloat("spintimer", 250.0f);
  startMenu();
  // startMenu() has already run one frame, so 599 more make 600, exactly ten seconds at 60 frames
  // per second.
  seconds(10.0f - 1 / 60.0f);
  EXPECT_NEAR(storedFloat("statictimer"), 50.0f, 0.01f);
  EXPECT_NEAR(storedFloat("rewardedtimer"), 140.0f, 0.01f);
  EXPECT_NEAR(storedFloat("spintimer"), 240.0f, 0.01f);
  openFreePanel();
  // Opening the panel takes three more frames, which leaves about 49.95, and the label must still
  // read 50 rather than be cut down to 49.
  EXPECT_EQ(textOf(std::string(kFree) + "Timed/StaticTimer"), "50");
}

}  // namespace
