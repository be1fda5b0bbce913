// General: the score gifts, the mode clocks, the rifle chosen in the shop, the distance readout
// and the look pad's sensitivity behind the scope, on the shipped rig and HUD.
#include "game/mission/hud_text.h"
#include "game/weapon/fps_controller.h"
#include "mission_fixture.h"
#include "platform/ui/widgets.h"

using namespace qv;
using namespace qv::test;
using game::General;

namespace {

using GeneralTest = MissionFixture;

std::string textOf(SceneObject* o) {
  auto* t = o ? o->get<Text>() : nullptr;
  return t ? t->text : "<none>";
}

// ---- Score gifts ------------------------------------------------------------------------------

struct GiftCase {
  const char* name;
  int scene;
  float health;
  int cash;            // cash after the kill that passes 100
  float healthAfter;   // health after it
  const char* notice;  // the notice shown, or ""
  // Compared in scene 2 alone, so the zeros of the other cases claim nothing about their clocks.
  float timerGain;     // seconds added to the mode clock
};
// Found by googletest through the argument's type, so a failing case is printed by its name.
void PrintTo(const GiftCase& c, std::ostream* os) {
  *os << c.name;
}

class ScoreGift : public GeneralTest, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(ScoreGift, FallsAtEachHundredOnce) {
  const GiftCase& c = GetParam();
  start(c.scene);
  frames(2);
  auto& s = game::shared();
  s.PlayerHealth.health = c.health;
  // Just below the first hundred, to show that no cash is paid before the threshold.
  s.General.score = 90;
  frames(2);
  ASSERT_EQ(s.General.cash, 0);
  // Read before the paying frame, which also counts down by its own length. In free mode the clock
  // must therefore end at the old value + 60 - 1/60.
  const float clockBefore = general()->timer;
  s.General.score = 100;  // a kill worth 10
  frames(1);
  EXPECT_EQ(s.General.cash, c.cash);
  EXPECT_FLOAT_EQ(s.PlayerHealth.health, c.healthAfter);
  // Exactly the named notice may show. An empty `notice` equals neither name, so both must then be
  // hidden.
  for (const char* n : {"HealthGiven", "TimeGiven"})
    EXPECT_EQ(find(std::string("MissionHUD/Safe/") + n)->selfActive(), std::string(c.notice) == n) << n;
  if (c.scene == 2) {
    EXPECT_NEAR(general()->timer, clockBefore + c.timerGain - 1 / 60.0f, 1e-3f);
  }
  frames(1);  // the readout shows the gift from the next frame
  EXPECT_EQ(textOf(find("MissionHUD/Safe/CashPlate/Value")), std::to_string(c.cash));
  // The next gift needs a score above 199.
  s.General.score = 190;
  // Three frames at 190 stay within the hundred already paid for. The step to 200 then pays
  // another 100, which makes 200 in all.
  frames(3);
  EXPECT_EQ(s.General.cash, c.cash);
  s.General.score = 200;
  frames(1);
  EXPECT_EQ(s.General.cash, c.cash + 100);
  // A notice shows for 2 s.
  if (*c.notice) {
    seconds(2.2f);
    EXPECT_FALSE(find(std::string("MissionHUD/Safe/") + c.notice)->selfActive());
  }
}

INSTANTIATE_TEST_SUITE_P(Gifts, ScoreGift,
                         ::testing::Values(GiftCase{"survival_hurt_gets_health", 1, 60, 100, 85,
                                                    "HealthGiven", 0},
                                           GiftCase{"survival_at_80_cash_only", 1, 80, 100, 80, "", 0},
                                           GiftCase{"free_mode_adds_a_minute", 2, 0, 100, 0, "TimeGiven", 60},
                                           GiftCase{"mission_cash_only", 3, 100, 100, 100, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Clocks -----------------------------------------------------------------------------------

TEST_F(GeneralTest, SurvivalClockCountsUpAndStandsStillAfterDeath) {
  start(1);
  game::shared().PlayerHealth.health = 100;
  seconds(3);
  EXPECT_NEAR(general()->timer, 3, 0.05f);
  EXPECT_EQ(textOf(find("MissionHUD/Safe/ClockPlate/Value")), "3");
  EXPECT_TRUE(find("MissionHUD/Safe/ClockPlate/Value")->get<Text>()->enabled());
  // Health drops between frames and the clock is read before the next one. The exact comparison
  // below thus fails if even a single frame after death is counted.
  game::shared().PlayerHealth.health = 0;
  const float atDeath = general()->timer;
  seconds(5);
  EXPECT_FLOAT_EQ(general()->timer, atDeath) << "the fail panel's time is not survived time";
  EXPECT_FLOAT_EQ(general()->HealthBar->fillAmount(), 0);
}

TEST_F(GeneralTest, FreeModeCountsDownAndEndsOnceWithTheBestScoreKept) {
  start(2);
  EXPECT_FLOAT_EQ(general()->timer, General::kFreeModeSeconds);
  EXPECT_FALSE(general()->HealthBar->enabled()) << "free mode has no health";
  auto& s = game::shared();
  s.General.score = 40;
  // Half of the countdown: 60 s played leave about 60 on the clock, and no failure may be
  // scheduled yet.
  seconds(60);
  EXPECT_NEAR(general()->timer, 60, 0.05f);
  EXPECT_FALSE(gui()->hasPendingCall("FailActive"));
  // One second more than what is left, so the clock has to stop at exactly 0 and not run below it.
  seconds(61);
  EXPECT_FLOAT_EQ(general()->timer, 0);
  EXPECT_TRUE(general()->timeIsUp());
  EXPECT_EQ(storedInt("FreeScore"), 40);
  seconds(0.5f);
  ASSERT_TRUE(find("MissionHUD/FailPanel")->selfActive()) << "the time-up result";
  EXPECT_EQ(textOf(find("MissionHUD/FailPanel/Card/Title")), "TIME UP");
  EXPECT_EQ(textOf(find("MissionHUD/FailPanel/Card/Detail")), "Score 40   Best 40");
  // Once: later frames neither fail again nor add time.
  s.General.score = 120;
  frames(5);
  EXPECT_FLOAT_EQ(general()->timer, 0);
  EXPECT_EQ(storedInt("FreeScore"), 40) << "only the time-up path and Main Menu store it";
}

// ---- The rifle chosen in the shop -------------------------------------------------------------

TEST_F(GeneralTest, NoRifleChosenLeavesTheRiflesAsTheSceneHasThem) {
  // 0 stands for no choice. It is written before `start`, so the loading scene finds it in the
  // store.
  Prefs::writeInt("selectedgun", 0);
  start(3);
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(rifle(n)->object()->selfActive()) << n;
}

TEST_F(GeneralTest, ChosenRifleIsInHandAndTheOutcomeClosesItsScope) {
  Prefs::writeInt("selectedgun", 3);
  start(3);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(rifle(n)->object()->selfActive(), n == 3) << n;
  // After these frames the holder, General and GuiScript must all refer to the same rifle, since
  // each keeps its own way to it and the scope is closed through GuiScript.
  frames(2);
  game::Gun* third = rifle(3);
  EXPECT_EQ(holder()->CurrentGun.get(), third);
  EXPECT_EQ(general()->rifle(), third);
  EXPECT_EQ(gui()->rifle(), third);
  third->Zooming = true;
  // 10 points are enough to complete scene 3, so the direct call below takes the completion path.
  game::shared().General.score = 10;
  gui()->ComlpleteFuction();
  EXPECT_FALSE(third->Zooming) << "completion closes the scope of the rifle in hand";
}

// ---- Distance readout -------------------------------------------------------------------------

TEST_F(GeneralTest, DistanceReadoutKeepsTheLastValueOnceTheTargetIsGone) {
  // The override names the scene's "Target" object as General's `Enemy`, which gives the readout
  // something to measure.
  start(3, R"({"": {"General": {"Enemy": "Target"}}})");
  frames(30);
  SceneObject* target = find("Target");
  float d = distance(find("Player")->transform().position(), target->transform().position());
  EXPECT_NEAR(general()->DtoTarget, d, 1e-3f);
  // The label shows three times the scene distance without decimals: about 30 units between player
  // and target read as about 90.
  EXPECT_EQ(textOf(find("MissionHUD/Safe/RangePlate/Value")), game::fixedText(d * 3, 0));
  scene().remove(target);
  frames(1);
  const std::string shown = textOf(find("MissionHUD/Safe/RangePlate/Value"));
  // Twenty units further back the readout would be near 150 if it were still computed from the
  // target's old place, so an unchanged label shows that it is frozen.
  find("Player")->transform().setPosition(Vec3(0, 1, -20));
  frames(5);
  EXPECT_EQ(textOf(find("MissionHUD/Safe/RangePlate/Value")), shown);
}

TEST_F(GeneralTest, CounterIsWrittenOnlyInItsTwoScenes) {
  // Both counters are filled for every scene, with different values. A scene that read the other
  // one's counter would show the wrong digit, and scene 10 must leave the label empty although
  // both are set.
  for (int level : {9, 14, 10}) {
    game::shared().Level5.counter = 7;
    game::shared().Level9.remaining = 4;
    start(level);
    frames(2);
    const char* want = level == 9 ? "7" : level == 14 ? "4" : "";
    EXPECT_EQ(textOf(find("MissionHUD/Safe/EnemyPlate/Value")), want) << "scene " << level;
  }
}

// ---- Look pad sensitivity ---------------------------------------------------------------------

struct SliderCase {
  // The cases sit on both sides of the switch: 0.17 still gives the full 5, 0.18 already gives
  // 0.5, and the ends of the slider agree with their side.
  float value;
  float sensitivity;
};
void PrintTo(const SliderCase& c, std::ostream* os) {
  *os << "slider " << c.value << " -> " << c.sensitivity;
}
class ZoomSensitivity : public GeneralTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(ZoomSensitivity, FollowsTheSliderWhileScoped) {
  start(3);
  frames(2);
  EXPECT_FLOAT_EQ(TouchControls::sensitivity("MouseLook"), 5) << "reset at creation";
  game::Gun* g = holder()->CurrentGun.get();
  ASSERT_NE(g, nullptr);
  g->Zooming = true;
  frames(2);
  Scrollbar* bar = general()->zoomBar();
  ASSERT_NE(bar, nullptr);
  // Takes effect at once, with no frame between the change and the check.
  bar->setValue(GetParam().value);
  EXPECT_FLOAT_EQ(TouchControls::sensitivity("MouseLook"), GetParam().sensitivity);
  // The slider stays where it was, so the return to 5 comes from leaving the scope alone.
  g->Zooming = false;
  frames(1);
  EXPECT_FLOAT_EQ(TouchControls::sensitivity("MouseLook"), 5) << "unscoped again";
}

INSTANTIATE_TEST_SUITE_P(Slider, ZoomSensitivity,
                         ::testing::Values(SliderCase{0.18f, 0.5f}, SliderCase{0.17f, 5},
                                           SliderCase{1.0f, 0.5f}, SliderCase{0.0f, 5}),
                         [](const auto& info) {
                           // Test names allow no decimal point, so the value becomes a whole
                           // percentage: 0.18 gives "at_18". Adding 0.5 rounds, so a product
                           // slightly under 17 is not cut to 16.
                           return "at_" + std::to_string(int(info.param.value * 100 + 0.5f));
                         });

// A drag on the shipped rig's look pad turns the view a tenth as fast at the top zoom.
TEST_F(GeneralTest, ScopedDragAtTopZoomTurnsATenthAsFast) {
  start(3);
  frames(30);
  auto* fps = scene().first<game::FPSController>(true);
  ASSERT_NE(fps, nullptr);
  // Drags 40 pixels to the right from the middle of the screen, in four steps with a frame after
  // each, and returns the yaw it caused. Both calls make the same movement, so their results
  // differ by sensitivity only.
  auto drag = [&](int finger) {
    const float before = fps->rotationX;
    Vec2 p(960, 540);
    input().inject(InputEvent::fingerDown(finger, p));
    frames(1);
    for (int i = 1; i <= 4; ++i) {
      input().inject(InputEvent::fingerMove(finger, p + Vec2(10.0f * i, 0)));
      frames(1);
    }
    input().inject(InputEvent::fingerUp(finger));
    frames(1);
    return fps->rotationX - before;
  };
  const float unscoped = drag(1);
  // Makes sure that the drag reached the look pad and turned the view, since this value is the
  // divisor below.
  ASSERT_GT(std::abs(unscoped), 1.0f);
  game::Gun* g = holder()->CurrentGun.get();
  g->Zooming = true;
  frames(2);
  general()->zoomBar()->setValue(1.0f);
  frames(2);
  const float scoped = drag(2);
  // The ratio of the two sensitivities: 0.5 / 5 = 0.1.
  EXPECT_NEAR(scoped / unscoped, 0.1f, 0.01f);
}

}  // namespace
