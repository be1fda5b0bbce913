// The menu's panels on a phone held in landscape (three sizes) and on a tablet: every button
// and text of each panel on screen, out of the outer 4 % at the sides, texts fitting their
// boxes, buttons at least 48 dp tall on a phone whose short side is 360 dp.
#include "frontend_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

struct ScreenCase {
  int w, h;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.w << "x" << c.h;
}

struct MenuLayoutTest : FrontendFixture, ::testing::WithParamInterface<ScreenCase> {
  // GoogleTest sets the parameter before it builds the fixture, so GetParam() can already choose
  // the screen size here.
  MenuLayoutTest() : FrontendFixture(GetParam().w, GetParam().h) {}

  /// Checks every shown button and text below `panel`; returns the number of buttons.
  int check(const std::string& panel) {
    const auto [w, h] = GetParam();
    // The frame lets the menu refresh what the caller has just changed, and the layout pass then
    // brings the rectangles up to date before they are measured.
    frames(1);
    engine().module<UISystem>()->layout();
    const float side = 0.04f * float(w);
    int buttons = 0;
    Transform* root = &find(panel)->transform();
    for (SceneObject* o : scene().allObjects()) {
      if (!o->activeInTree() || (o->transform().parent() && !o->transform().isChildOf(root))) continue;
      // The condition above lets objects without a parent through; this one drops those that are
      // not the panel itself.
      if (&o->transform() != root && !o->transform().isChildOf(root)) continue;
      UIRect* r = UIRect::of(o);
      if (!r) continue;
      auto* t = o->get<Text>();
      const bool button = o->get<Button>() != nullptr;
      if (!button && !(t && t->enabled() && !t->text.empty())) continue;
      if (o->transform().parent() && o->transform().parent()->object()->name().rfind("Seg", 0) == 0) continue;
      if (o->name().rfind("Seg", 0) == 0) continue;  // the wheel's turning labels
      Rect sr = r->screenRect();
      // The half pixel here and below absorbs rounding in the layout.
      EXPECT_GE(sr.x, side - 0.5f) << panel << ": " << o->name() << " in the left cut-out band";
      EXPECT_LE(sr.x + sr.w, float(w) - side + 0.5f) << panel << ": " << o->name() << " in the right band";
      EXPECT_GE(sr.y, -0.5f) << panel << ": " << o->name();
      EXPECT_LE(sr.y + sr.h, float(h) + 0.5f) << panel << ": " << o->name();
      if (button) {
        ++buttons;
        // The screen height stands for 360 dp, so 48 dp is 96 pixels at a height of 720 and 144 at
        // 1080.
        EXPECT_GE(sr.h, float(h) * 48 / 360 - 0.5f) << panel << ": " << o->name() << " shorter than 48 dp";
      }
      if (t && t->enabled() && !t->text.empty()) {
        // Wrapped text grows downwards, so its height at the box's width is the limit; unwrapped
        // text grows sideways, so its width is.
        if (t->wrap) {
          EXPECT_LE(t->preferredSize(r->rect().w).y, r->rect().h + 0.5f)
              << panel << ": " << o->name() << " '" << t->text << "' overflows";
        } else {
          EXPECT_LE(t->preferredSize().x, r->rect().w + 0.5f)
              << panel << ": " << o->name() << " '" << t->text << "' is clipped";
        }
      }
    }
    return buttons;
  }
};

TEST_P(MenuLayoutTest, EveryPanelReadableAndClearOfTheCutOuts) {
  // The values go in before the menu starts and are long on purpose, so that the labels are
  // measured with many digits.
  Prefs::writeInt("Level2", 1);
  Prefs::writeFloat("Timer", 8888.4f);
  Prefs::writeInt("FreeScore", 888888);
  Prefs::writeInt("cash", 88888888);
  startMenu(true);
  EXPECT_GT(check("Menu/SplashScreen"), -1);
  // Waits until the splash is over, so that the main panel can be measured.
  seconds(4.1f);
  EXPECT_EQ(check("Menu/MainUI"), 11);
  menu()->Settings();
  EXPECT_EQ(check("Menu/settingsui"), 1);
  menu()->Backtomain();
  menu()->QuitButton();
  EXPECT_EQ(check("Menu/QuitUI"), 2);
  menu()->QuitMenuNoButton();
  menu()->Play();
  for (int mode : {1, 2, 3}) {
    // The frame at the start of check() makes the panel show the mode set here.
    menu()->counter = mode;
    EXPECT_EQ(check("Menu/ModeUI"), 7) << mode;
  }
  // The loop leaves the counter at 3. ModeNext() acts on the counter, and 2 is the mode used here
  // to reach the mission briefings.
  menu()->counter = 2;
  menu()->ModeNext();
  for (int mission : {1, 5, 13, 17, 19}) {
    menu()->selectMission(mission);
    check("Menu/FG/LevelsUI/Safe/Briefing");
  }
  menu()->MainPLayButton();
  for (int rifle : {1, 2, 3, 4}) {
    game::shared().GunsUnlock.counter = rifle;
    check("Menu/gunsui/Safe");
  }
  // With no cash Buy() can't go through and opens the get-cash panel instead.
  Prefs::writeInt("cash", 0);
  shop()->Buy();
  EXPECT_EQ(check("Menu/gunsui/GetcashPanel"), 1);
  shop()->back();
  menu()->GunsBack();
  menu()->BackToMain();
  menu()->freepanel();
  Prefs::writeFloat("statictimer", 8888.0f);
  EXPECT_EQ(check("Menu/freecashpanel"), 4);
  // This panel and the next are switched on directly, without a spin, so the reward message has to
  // be filled in by hand.
  find("Menu/SPinPanel")->setActive(true);
  EXPECT_EQ(check("Menu/SPinPanel"), 2);
  find("Menu/CashReward_Panel")->setActive(true);
  find("Menu/CashReward_Panel/Card/Message")->get<Text>()->text = "You Have Been Rewarded 30$ Cash !!!";
  EXPECT_EQ(check("Menu/CashReward_Panel"), 1);
}

TEST_P(MenuLayoutTest, LoadingScreen) {
  engine().loadSceneNow(21);
  frames(1);
  // No buttons are expected here, but the texts still go through the same checks.
  EXPECT_EQ(check("Loading"), 0);
}

// Three wide phone screens and one 4:3 tablet; the size also serves as the test's name.
INSTANTIATE_TEST_SUITE_P(Screens, MenuLayoutTest,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{1920, 1080},
                                           ScreenCase{2400, 1080}, ScreenCase{2048, 1536}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
