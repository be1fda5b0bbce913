// The HUD and panel template: buttons pressed through injected touches on their drawn
// rectangles, and the layout on a phone held in landscape (three sizes) and on a tablet.
#include "mission_fixture.h"
#include "platform/services/config.h"
#include "platform/ui/widgets.h"

using namespace qv;
using namespace qv::test;

namespace {

using PanelTest = MissionFixture;

TEST_F(PanelTest, PauseButtonFreezesAndResumeGivesItBack) {
  start(3);
  frames(5);
  tap("MissionHUD/Safe/PauseButton");
  // The clock is read with the panel already open, so the 30 frames below must leave exactly this
  // value. A reading taken before the tap could differ by whatever time the tap itself lets pass.
  const float clock = levelTimer()->timer;
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 0);
  EXPECT_TRUE(find("MissionHUD/PausePanel")->selfActive());
  EXPECT_TRUE(engine().module<AudioSystem>()->paused());
  EXPECT_FALSE(find("Player/Controls")->selfActive()) << "no fire button over the panel";
  EXPECT_FALSE(holder()->CurrentGun->Active) << "no crosshair, no shot behind the panel";
  frames(30);
  EXPECT_FLOAT_EQ(levelTimer()->timer, clock);
  tap("MissionHUD/PausePanel/Card/ResumeButton");
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1);
  EXPECT_FALSE(find("MissionHUD/PausePanel")->selfActive());
  EXPECT_FALSE(engine().module<AudioSystem>()->paused());
  EXPECT_TRUE(find("Player/Controls")->selfActive());
  EXPECT_TRUE(holder()->CurrentGun->Active);
  // The bound is at least one play, since two buttons were tapped and the test asks only that
  // pressing them is heard.
  EXPECT_GE(sound().playsOf(find("MissionHUD/ButtonSound")->get<AudioSource>()->instanceId()).size(), 1u);
}

TEST_F(PanelTest, CompletePanelNextOpensTheMissionList) {
  start(3);
  frames(2);
  game::shared().General.score = 10;
  // The handler is called directly, so no mission script has to meet its goal first. The tap comes
  // 2.6 s later, by which time the panel must accept touches.
  gui()->ComlpleteFuction();
  seconds(2.6f);
  tap("MissionHUD/CompletePanel/Card/NextButton");
  // The flags tell the menu which page to show. They are read when the build index is already 0,
  // so they have to outlive the scene change.
  EXPECT_TRUE(game::shared().GuiScript.nextbool);
  EXPECT_TRUE(game::shared().MainMenuScript.levelsMenu);
  EXPECT_FALSE(game::shared().MainMenuScript.splashcheck);
  EXPECT_EQ(scene().buildIndex(), 0) << "the menu";
}

TEST_F(PanelTest, FailPanelRetryReloadsTheScene) {
  start(3);
  frames(2);
  // Escape and failed are both up while the handler runs. Escape is lowered straight after it, so
  // the 0.3 s that follow run without that flag.
  game::shared().Level1.escape = true;
  game::shared().GuiScript.failed = true;
  gui()->FailFuction();
  game::shared().Level1.escape = false;
  seconds(0.3f);
  ASSERT_TRUE(find("MissionHUD/FailPanel")->selfActive());
  // The amount is put only into the shared state. Finding 100 in the store afterwards shows that
  // it was written out on the way through the retry.
  game::shared().General.cash = 100;
  tap("MissionHUD/FailPanel/Card/RestartButton");
  EXPECT_EQ(scene().buildIndex(), 3);
  // The build index is 3 both before and after the tap, so it cannot show a reload by itself. The
  // hidden panel can, since it was asserted to be active just before.
  EXPECT_FALSE(find("MissionHUD/FailPanel")->selfActive()) << "a fresh visit";
  EXPECT_EQ(storedInt("cash"), 100);
}

TEST_F(PanelTest, MoreGamesOpensTheConfiguredAddress) {
  start(3);
  frames(2);
  game::shared().General.score = 10;
  gui()->ComlpleteFuction();
  seconds(2.6f);
  tap("MissionHUD/CompletePanel/Card/MoreGamesButton");
  // This is an assertion because the next line indexes the first element. Exactly one address also
  // means that one tap does not open the page twice.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Config::get().text("urls.moreGames"));
}

TEST_F(PanelTest, QuitNoClosesTheQuitPanel) {
  start(3);
  frames(2);
  // The paused state is built by hand, panel shown and time scale 0, so the test depends on the No
  // button alone and not on the key that normally opens the panel.
  find("MissionHUD/QuitPanel")->setActive(true);
  engine().clocks().timeScale = 0;
  frames(1);
  tap("MissionHUD/QuitPanel/Card/QuitNoButton");
  EXPECT_FALSE(find("MissionHUD/QuitPanel")->selfActive());
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1);
}

TEST_F(PanelTest, BackKeyOpensTheQuitPanelAndClosesIt) {
  start(3);
  frames(2);
  // Press and release get a frame each, and the panel must still be open after the release. A
  // toggle that also reacted to key up would have closed it again.
  engine().module<InputSystem>()->inject(InputEvent::keyDown(Key::Back));
  frames(1);
  engine().module<InputSystem>()->inject(InputEvent::keyUp(Key::Back));
  frames(1);
  EXPECT_TRUE(find("MissionHUD/QuitPanel")->selfActive());
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 0);
  EXPECT_FALSE(holder()->CurrentGun->Active) << "no shot behind the panel";
  // The closing press uses the other key, so Back and Escape are both shown to drive the same
  // toggle.
  engine().module<InputSystem>()->inject(InputEvent::keyDown(Key::Escape));
  frames(1);
  EXPECT_FALSE(find("MissionHUD/QuitPanel")->selfActive());
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1);
  EXPECT_TRUE(holder()->CurrentGun->Active);
}

// ---- Layout -----------------------------------------------------------------------------------

struct ScreenCase {
  int w, h;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.w << "x" << c.h;
}

struct LayoutTest : MissionFixture, ::testing::WithParamInterface<ScreenCase> {
  // GetParam() is static and is set before the fixture is built, so the base class can take its
  // size from it even though WithParamInterface is constructed later.
  LayoutTest() : MissionFixture(GetParam().w, GetParam().h) {}
};

// Every button and text of the HUD and the four panels lies on screen, out of the outer 4 % at
// the sides, texts fit their boxes, and buttons are at least 48 dp tall on a phone whose short
// side is 360 dp (13.3 % of the height).
TEST_P(LayoutTest, ReadableUnclippedAndClearOfTheCutOuts) {
  const auto [w, h] = GetParam();
  start(3);
  // All four panels are switched on together so that one walk over the tree covers them. Overlap
  // between panels is not checked here.
  for (const char* panel : {"PausePanel", "CompletePanel", "FailPanel", "QuitPanel"})
    find(std::string("MissionHUD/") + panel)->setActive(true);
  for (const char* value : {"ClockPlate/Value", "RangePlate/Value", "EnemyPlate/Value"}) {
    auto* t = find(std::string("MissionHUD/Safe/") + value)->get<Text>();
    t->setEnabled(true);
    t->text = "8888";
  }
  find("MissionHUD/CompletePanel/Card/RewardValue")->get<Text>()->text = "21900.0";
  find("MissionHUD/FailPanel/Card/Detail")->get<Text>()->text = "Survived 8888 s   Best 8888 s";
  frames(2);
  // Layout runs once more after the texts were changed, so the rectangles read below belong to
  // these wide values.
  engine().module<UISystem>()->layout();
  // The band scales with the width: 51.2 pixels at 1280 and 96 at 2400.
  const float side = 0.04f * float(w);
  int buttons = 0;
  Transform* hud = &find("MissionHUD")->transform();
  for (SceneObject* o : scene().allObjects()) {
    if (!o->activeInTree() || !o->transform().isChildOf(hud)) continue;
    UIRect* r = UIRect::of(o);
    if (!r) continue;
    Rect sr = r->screenRect();
    // Plain images and empty texts are exempt, so backgrounds may reach into the side bands. The
    // half pixel in the checks below absorbs rounding.
    const bool essential = o->get<Button>() || (o->get<Text>() && !o->get<Text>()->text.empty());
    if (!essential) continue;
    EXPECT_GE(sr.x, side - 0.5f) << o->name() << " in the left cut-out band";
    EXPECT_LE(sr.x + sr.w, float(w) - side + 0.5f) << o->name() << " in the right cut-out band";
    EXPECT_GE(sr.y, 0) << o->name();
    EXPECT_LE(sr.y + sr.h, float(h)) << o->name();
    if (o->get<Button>()) {
      ++buttons;
      // At a height of 720 the minimum is 720 * 48 / 360 = 96 pixels, and at 1080 it is 144.
      EXPECT_GE(sr.h, float(h) * 48 / 360 - 0.5f) << o->name() << " shorter than 48 dp";
    }
    if (auto* t = o->get<Text>(); t && t->enabled()) {
      // The text's preferred size is compared with the rectangle's own size, not with the screen
      // rectangle. Width must fit to half a unit, while height may exceed the box by 35 %, so a
      // box 40 high accepts 54.
      Vec2 need = t->preferredSize();
      EXPECT_LE(need.x, r->rect().w + 0.5f) << o->name() << " '" << t->text << "' is clipped";
      EXPECT_LE(need.y, r->rect().h * 1.35f) << o->name() << " '" << t->text << "' overflows";
    }
  }
  // The loop skips inactive objects, so a missing or hidden button would pass unnoticed. The total
  // of 13 catches it and has to change whenever a panel gains or loses a button.
  EXPECT_EQ(buttons, 1 + 4 + 3 + 3 + 2) << "the pause button and the panels' buttons";
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{1920, 1080},
                                           ScreenCase{2400, 1080}, ScreenCase{2048, 1536}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, hence a
                           // form such as 1280x720.
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
