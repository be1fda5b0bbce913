// Mission 1, "Terrorist Attack", as the build table ships it (build index 3): the terrorist walks
// up the street toward the office door; a shot from the roof kills him, completes the mission
// and the complete panel counts the reward into the stored cash; left alone he reaches the door
// and the fail panel comes up.
// With GL, frames of the mission unscoped and through the scope at two zoom levels are written
// as PNG files to $QV_FRAMES_DIR, else the temp folder.
#include <cmath>

#include "game/actors/crowd.h"
#include "game/actors/route.h"
#include "game/ballistics/action_camera.h"
#include "game/ballistics/action_presets.h"
#include "game/mission/scripts/escape_watchers.h"
#include "game/targets/damage_manager.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/input_mapping.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/ui/widgets.h"
#include "support/frames_dir.h"
#include "unit/mission/mission_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kMission1 = 3;

struct Mission01 : MissionFixture {
  explicit Mission01(int w = 640, int h = 360, bool gl = false) : MissionFixture(w, h, gl) {}
  void SetUp() override {
    app::loadBuildTable(engine());  // the shipped table, as the game reads it
    engine().loadSceneNow(kMission1);
    frames(2);
  }
  SceneObject* terrorist() { return find("Terrorist"); }
  SceneObject* destination() { return find("TerroristDestination"); }
  game::Level1* script() { return scene().first<game::Level1>(true); }
  Camera* view() { return Camera::main(); }
  float toDestination() {
    return distance(terrorist()->transform().position(), destination()->transform().position());
  }
  float range() { return distance(view()->transform().position(), terrorist()->transform().position()); }

  /// Runs frames until `done` holds or `most` frames passed; true when it held.
  template <class F>
  bool until(F done, int most) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
};

TEST_F(Mission01, TheSceneHoldsTheMissionAndTheTerroristWalksToHisDoor) {
  ASSERT_NE(terrorist(), nullptr);
  ASSERT_NE(script(), nullptr);
  EXPECT_EQ(script()->target.get(), terrorist());
  EXPECT_EQ(script()->destination.get(), destination());
  EXPECT_NE(script()->object(), terrorist()) << "the script lives on an object no kill deactivates";
  ASSERT_NE(general(), nullptr);
  EXPECT_EQ(general()->Enemy.get(), terrorist()) << "the range readout follows the terrorist";
  ASSERT_NE(gui(), nullptr);
  EXPECT_EQ(gui()->currentlevelno, kMission1);
  EXPECT_EQ(game::GuiScript::completionScore(kMission1), 10);
  EXPECT_NE(levelTimer(), nullptr);
  auto* actionCam = scene().first<game::AS_ActionCamera>(true);
  ASSERT_NE(actionCam, nullptr);
  EXPECT_EQ(actionCam->ActionPresets.size(), 5u) << "the bullet camera carries all five presets";
  for (auto& p : actionCam->ActionPresets) EXPECT_TRUE(p) << "a preset reference is empty";

  const float r0 = range();
  EXPECT_GE(r0, 100.0f);
  EXPECT_LE(r0, 200.0f);
  const float d0 = toDestination();
  seconds(5);
  const float d1 = toDestination();
  EXPECT_LT(d1, d0 - 4.0f) << "he walks toward the door at about 1 unit a second";
  EXPECT_GT(d1, d0 - 7.0f);
  EXPECT_NEAR(script()->distance, d1, 1.0f) << "the script measures him";
  const float r1 = range();
  EXPECT_GE(r1, 100.0f);
  EXPECT_LE(r1, 200.0f);

  // Passers-by stroll their routes and bystanders stand until the first shot.
  int walking = 0, standing = 0;
  for (auto* crowd : scene().all<game::Crowd>()) {
    auto* mover = game::findRouteFollower(crowd->crowds.get());
    ASSERT_NE(mover, nullptr) << crowd->object()->name();
    EXPECT_FLOAT_EQ(mover->speed, game::Crowd::kWalkSpeed);
    ++walking;
  }
  for (auto* b : scene().all<game::AiChanger>()) {
    auto* mover = game::findRouteFollower(b->People.get());
    ASSERT_NE(mover, nullptr) << b->object()->name();
    EXPECT_FALSE(mover->enabled());
    ++standing;
  }
  EXPECT_GE(walking, 8);
  EXPECT_GE(standing, 4);
}

TEST_F(Mission01, AKillFromTheRoofCompletesAndTheCountUpPays) {
  holder()->Zoom();  // through the scope, as a sniper fires
  frames(40);        // the rifle is up and the view has closed in
  // The first rifle takes a few body hits: aim, fire, let the bullet land and the bolt cycle.
  auto dead = [&] { return !terrorist() || !terrorist()->selfActive(); };
  int shots = 0;
  for (; shots < 8 && !dead(); ++shots) {
    aimAt(terrorist());
    fire();
    ASSERT_TRUE(game::shared().Gun.shot);
    until(dead, 60 * 4);
  }
  ASSERT_TRUE(dead()) << "the shots struck and killed him";
  logInfo("mission 1: the terrorist died after ", shots, " shots");
  EXPECT_EQ(game::shared().General.score, 10);
  EXPECT_EQ(storedInt("Level2"), 1) << "mission 2 unlocked";

  // After the shot the crowd runs and the bystanders flee.
  frames(80);
  for (auto* crowd : scene().all<game::Crowd>())
    EXPECT_FLOAT_EQ(game::findRouteFollower(crowd->crowds.get())->speed, game::Crowd::kRunSpeed);
  for (auto* b : scene().all<game::AiChanger>())
    EXPECT_TRUE(game::findRouteFollower(b->People.get())->enabled()) << b->object()->name();

  // The complete panel, and the count-up to reward plus bonus, which then freezes the game.
  ASSERT_TRUE(until([&] { return find("MissionHUD/CompletePanel")->activeInTree(); }, 60 * 20));
  ASSERT_TRUE(until([&] { return engine().clocks().timeScale == 0; }, 60 * 20)) << "the count ended";
  const int total = 2900 + game::shared().LevelTimer.bonus;
  EXPECT_GT(game::shared().LevelTimer.bonus, 0);
  EXPECT_EQ(game::shared().LevelTimer.totalcash, total);
  EXPECT_GE(levelTimer()->temp, float(total));
  EXPECT_EQ(storedInt("cash"), total) << "the reward reached the stored cash once";
  EXPECT_FALSE(find("MissionHUD/FailPanel")->activeInTree());
  EXPECT_FALSE(game::shared().Level1.escape);
}

TEST_F(Mission01, LeftAloneHeReachesTheDoorAndTheMissionFails) {
  // Fast-forward: he walks his route at five times his pace.
  auto* mover = game::findRouteFollower(terrorist());
  ASSERT_NE(mover, nullptr);
  mover->speed = 5.5f;
  ASSERT_TRUE(until([&] { return game::shared().Level1.escape; }, 60 * 40)) << "he reached the door";
  EXPECT_LT(toDestination(), game::Level1::kRadius);
  EXPECT_FALSE(terrorist()->selfActive()) << "he went inside";
  ASSERT_TRUE(until([&] { return find("MissionHUD/FailPanel")->activeInTree(); }, 60 * 3));
  EXPECT_FALSE(find("MissionHUD/CompletePanel")->activeInTree());
  EXPECT_EQ(game::shared().General.score, 0);
  EXPECT_FALSE(stored("Level2"));
}

// ---- Frames ----------------------------------------------------------------------------------

fs::path framesDir() {
  return test::framesDir("quorvex_mission_01");
}

struct Mission01Frames : Mission01 {
  Mission01Frames() : Mission01(1920, 1080, true) {}
  void SetUp() override {
    if (!RenderSystem::get() || RenderSystem::get()->screenWidth() <= 0) GTEST_SKIP() << "no GL";
    RenderSystem::get()->keepPresentedFrame(true);
    Mission01::SetUp();
  }
  void write(const std::string& name) {
    RgbImage img = RenderSystem::get()->readFrame();
    fs::path p = framesDir() / name;
    EXPECT_TRUE(writePng(p.string(), img)) << p;
    logInfo("frame written: ", p.string(), " (view ", view()->fieldOfView, " degrees, range ", range(), ")");
  }
};

TEST_F(Mission01Frames, UnscopedAndThroughTheScopeAtTwoZoomLevels) {
  frames(10);
  write("mission_01_unscoped.png");
  holder()->Zoom();
  aimAt(terrorist());
  frames(40);  // the field of view settles on the first level
  aimAt(terrorist());
  write("mission_01_scope_level_1.png");
  auto* fpsInput = scene().first<game::FPSInputControllerMobile>(true);
  ASSERT_NE(fpsInput, nullptr);
  ASSERT_NE(fpsInput->zoom.get(), nullptr);
  fpsInput->zoom->setValue(0.5f);  // the third level
  frames(50);
  aimAt(terrorist());
  write("mission_01_scope_level_3.png");
  EXPECT_TRUE(terrorist()->selfActive());
}

}  // namespace
