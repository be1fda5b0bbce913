// The road of one shot, end to end, in a mission scene (build index 3): the player aims with the
// look pad and fires by lifting a finger from "Fire"; the bullet-time camera takes the view in
// slow motion, the walking target is struck and replaced by a posed dead body, the kill scores
// 10, and the view and the time scale come back. Frames of the bullet camera mid-flight and of
// the dead body are written as PNG files (to $QV_FRAMES_DIR, else the temp folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game.h"
#include "game/ballistics/action_camera.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/register.h"
#include "game/mission/register.h"
#include "game/shared_state.h"
#include "game/targets/damage_manager.h"
#include "game/targets/register.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/store/prefs.h"
#include "support/frames_dir.h"

using namespace qv;
using namespace qv::game;
namespace fs = std::filesystem;

namespace {

fs::path framesDir() {
  return test::framesDir("quorvex_one_shot");
}

class OneShot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(QV_SOURCE_DIR) / "assets/templates/player_rig.json"))
      GTEST_SKIP() << "the player's rig template is not there yet";
    resetSharedStateForTests();
    app::GameConfig cfg;
    cfg.window = true;  // offscreen under SDL_VIDEODRIVER=offscreen
    cfg.memoryStore = true;
    cfg.recordAudio = true;
    cfg.screenWidth = 960;
    cfg.screenHeight = 540;
    game_ = std::make_unique<app::Game>(cfg);
    registerBallisticsTypes();
    registerTargetTypes();
    registerMissionTypes();
    engine().loadSceneFileNow("scenes/one_shot.json", 3);
    RenderSystem::get()->keepPresentedFrame(true);
  }
  void TearDown() override { game_.reset(); }
  Engine& engine() { return game_->engine(); }
  InputSystem& input() { return *engine().module<InputSystem>(); }
  void frames(int n) { engine().runFrames(n); }
  Vec2 centre(const char* control) {
    TouchControl* c = TouchControls::find(control);
    EXPECT_NE(c, nullptr) << control;
    Rect r = c ? c->screenRect() : Rect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
  bool writeFrame(const std::string& name) {
    RgbImage img = RenderSystem::get()->readFrame();
    fs::path p = framesDir() / name;
    bool ok = writePng(p.string(), img);
    if (ok) logInfo("frame written: ", p.string());
    return ok;
  }

  std::unique_ptr<app::Game> game_;
};

TEST_F(OneShot, AimFireSlowMotionKillScoreAndBack) {
  Scene& scene = engine().scene();
  frames(30);
  AS_ActionCamera* actionCam = scene.first<AS_ActionCamera>();
  ASSERT_NE(actionCam, nullptr);
  Camera* bulletView = actionCam->get<Camera>();
  Camera* view = Camera::main();
  ASSERT_NE(view, nullptr) << "the rig's view camera is tagged MainCamera";
  SceneObject* target = scene.find("Walker/Target");
  ASSERT_NE(target, nullptr);
  auto* dm = target->get<DamageManager>();
  ASSERT_NE(dm, nullptr);
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 1.0f);

  // Aim: drag on the look pad until the view points at the target's chest, as a player would.
  Vec2 pad{300.0f, 200.0f};  // on the look pad, away from the buttons
  auto aimError = [&](Vec3* toTarget) {
    Vec3 chest = target->transform().position() + Vec3(0, 1.35f, 0);
    *toTarget = glm::normalize(chest - view->transform().position());
    return angleBetween(view->transform().forward(), *toTarget);
  };
  Vec3 want;
  for (int i = 0; i < 40 && aimError(&want) > 0.15f; ++i) {
    Vec3 local = glm::inverse(view->transform().rotation()) * want;
    Vec2 step{std::clamp(local.x * 900.0f, -40.0f, 40.0f), std::clamp(-local.y * 900.0f, -40.0f, 40.0f)};
    input().inject(InputEvent::fingerDown(1, pad));
    frames(1);
    input().inject(InputEvent::fingerMove(1, pad + step));
    frames(1);
    input().inject(InputEvent::fingerUp(1));
    frames(1);
  }
  ASSERT_LT(aimError(&want), 0.5f) << "the look pad turned the view onto the target";
  EXPECT_TRUE(view->enabled());
  EXPECT_FALSE(bulletView->enabled());

  // Fire: a finger down on "Fire", then lifted.
  Vec2 fire = centre("Fire");
  input().inject(InputEvent::fingerDown(2, fire));
  frames(1);
  EXPECT_EQ(scene.first<AS_Bullet>(), nullptr) << "the shot goes on the lift";
  input().inject(InputEvent::fingerUp(2));
  frames(1);
  AS_Bullet* bullet = scene.first<AS_Bullet>();
  ASSERT_NE(bullet, nullptr);
  frames(1);  // the bullet launches before its first step: the look-ahead finds the target
  EXPECT_TRUE(bulletView->enabled()) << "the view switched to the bullet-time camera";
  EXPECT_FALSE(view->enabled());
  EXPECT_FLOAT_EQ(engine().clocks().timeScale, 0.4f);

  // Early in the flight, at 0.4.
  frames(4);
  EXPECT_TRUE(bulletView->enabled());
  EXPECT_TRUE(writeFrame("bullet_camera_early_flight.png"));

  // Mid-flight frame, then on to the strike.
  bool wroteFlight = false;
  bool struck = false;
  for (int i = 0; i < 3000 && !struck; ++i) {
    frames(1);
    AS_Bullet* b = scene.first<AS_Bullet>();
    // In the deep slow motion near the target the camera rides beside the bullet.
    if (!wroteFlight && b && engine().clocks().timeScale < 0.02f &&
        distance(b->transform().position(), target->transform().position()) < 12) {
      EXPECT_TRUE(bulletView->enabled());
      wroteFlight = writeFrame("bullet_camera_mid_flight.png");
    }
    struck = !target->selfActive();
  }
  ASSERT_TRUE(struck) << "the target was struck and died";
  EXPECT_TRUE(wroteFlight);
  SceneObject* body = scene.find("DeadBody");
  ASSERT_NE(body, nullptr) << "a dead body replaced the target";
  EXPECT_EQ(shared().General.score, 10);
  EXPECT_EQ(Prefs::readInt("Level2"), 1) << "the kill completed mission 1 and unlocked mission 2";

  // The view and the time scale come back.
  EXPECT_TRUE(view->enabled());
  EXPECT_FALSE(bulletView->enabled());
  frames(20);
  EXPECT_NEAR(engine().clocks().timeScale, 1.0f, 1e-3f);

  // A look at the dead body from close by, through a camera of the test's own.
  frames(40);  // the fall has played
  SceneObject* eye = scene.createObject("TestEye");
  Vec3 at = body->transform().position();
  eye->transform().setPosition(at + Vec3(2.5f, 1.6f, -2.5f));
  eye->transform().lookAt(at + Vec3(0, 0.2f, 0));
  auto* eyeCam = eye->add<Camera>();
  eyeCam->depth = 50;
  eyeCam->fieldOfView = 50;
  frames(1);
  EXPECT_TRUE(writeFrame("dead_body.png"));
  Transform* hips = body->transform().find("Hips");
  ASSERT_NE(hips, nullptr);
  EXPECT_LT(hips->position().y - at.y, 0.4f) << "the body lies on the ground";
}

}  // namespace
