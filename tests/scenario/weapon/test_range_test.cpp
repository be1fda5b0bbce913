// The test range with the shipped rig, offscreen, driven by fingers as a player would: raise the
// scope with "Zoom", pick a level on the slider, fire at the wall with "Fire", watch the bolt
// cycle; then the third rifle, as chosen in the shop. Frames of each moment are written as PNG
// (QV_FRAMES_DIR, else the temp folder's quorvex_weapon/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/game.h"
#include "game/ballistics/bullet.h"
#include "game/shared_state.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "support/frames_dir.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

fs::path framesDir() {
  return test::framesDir("quorvex_weapon");
}

class TestRange : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetSharedStateForTests();
    app::GameConfig cfg;
    cfg.window = true;  // offscreen under SDL_VIDEODRIVER=offscreen
    cfg.memoryStore = true;
    cfg.recordAudio = true;
    cfg.screenWidth = 1280;
    cfg.screenHeight = 720;
    game_ = std::make_unique<app::Game>(cfg);
    engine().loadSceneFileNow("scenes/test_range.json", -1);
    RenderSystem::get()->keepPresentedFrame(true);
    holder = engine().scene().first<game::GunHanddle>();
    ASSERT_NE(holder, nullptr);
    view = Camera::main();
    ASSERT_NE(view, nullptr) << "the view camera is tagged MainCamera";
    gunView = engine().scene().find("GunCamera")->get<Camera>();
    ASSERT_NE(gunView, nullptr);
  }
  void TearDown() override { game_.reset(); }

  Engine& engine() { return game_->engine(); }
  InputSystem& input() { return *engine().module<InputSystem>(); }
  RecordingAudioBackend& sound() {
    return *engine().module<AudioSystem>()->backendAs<RecordingAudioBackend>();
  }
  void frames(int n) { engine().runFrames(n); }
  game::Gun* gun() { return holder->CurrentGun.get(); }
  int plays(const std::string& clip) {
    int n = 0;
    for (auto& p : sound().plays()) n += p.clip == clip;
    return n;
  }
  Vec2 centre(const char* control) {
    TouchControl* c = TouchControls::find(control);
    EXPECT_NE(c, nullptr) << control;
    Rect r = c ? c->screenRect() : Rect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
  void tap(Vec2 at, int finger = 1) {
    input().inject(InputEvent::fingerDown(finger, at));
    frames(2);
    input().inject(InputEvent::fingerUp(finger));
    frames(1);
  }
  /// Drags the zoom slider's handle to `value` (0 bottom .. 1 top).
  void slide(float value) {
    auto* bar = engine().scene().find("ZoomSlider")->get<Scrollbar>();
    Rect track = bar->get<UIRect>()->screenRect();
    Rect knob = bar->handleRect->screenRect();
    Vec2 from{knob.x + knob.w / 2, knob.y + knob.h / 2};
    float travel = track.h - 16 - knob.h;  // the sliding area is 16 units shorter than the track
    Vec2 to{from.x, from.y - (value - bar->value()) * travel};
    input().inject(InputEvent::fingerDown(3, from));
    frames(1);
    for (int i = 1; i <= 6; ++i) {
      input().inject(InputEvent::fingerMove(3, from + (to - from) * (float(i) / 6)));
      frames(1);
    }
    input().inject(InputEvent::fingerUp(3));
    frames(1);
  }
  void writeFrame(const std::string& name) {
    RgbImage img = RenderSystem::get()->readFrame();
    fs::path p = framesDir() / name;
    if (writePng(p.string(), img)) logInfo("frame written: ", p.string());
  }

  std::unique_ptr<app::Game> game_;
  game::GunHanddle* holder = nullptr;
  Camera* view = nullptr;
  Camera* gunView = nullptr;
};

TEST_F(TestRange, AimZoomFireAndCycleAtTheWall) {
  frames(90);
  ASSERT_NE(gun(), nullptr);
  EXPECT_EQ(gun()->object()->name(), "Rifle_Scout");
  EXPECT_EQ(RenderSystem::get()->stats().cameras, 2) << "the weapon camera draws over the view";
  EXPECT_FLOAT_EQ(view->fieldOfView, 60);
  writeFrame("weapon_scope_down.png");

  // Scope up with the "Zoom" button: the slider shows, the weapon camera hides, the view closes
  // on the rifle's first level.
  tap(centre("Zoom"));
  ASSERT_TRUE(gun()->Zooming);
  frames(60);
  EXPECT_NEAR(view->fieldOfView, gun()->ZoomFOVLists[0], 0.1f);
  EXPECT_FALSE(gunView->enabled());
  EXPECT_EQ(RenderSystem::get()->stats().cameras, 1);
  EXPECT_TRUE(engine().scene().find("ZoomSlider")->get<Image>()->enabled());
  writeFrame("weapon_scope_level0.png");

  // The slider at the top: the last of the five levels.
  slide(1.0f);
  frames(60);
  EXPECT_EQ(gun()->IndexZoom, 4);
  EXPECT_NEAR(view->fieldOfView, gun()->ZoomFOVLists[4], 0.1f);
  writeFrame("weapon_scope_level4.png");

  // Fire on the lift: the shot sounds, a bullet flies and strikes the wall at 100 units.
  const int clip = gun()->Clip;
  input().inject(InputEvent::fingerDown(2, centre("Fire")));
  frames(2);
  EXPECT_EQ(plays("sounds/shot.wav"), 0);
  input().inject(InputEvent::fingerUp(2));
  frames(1);
  EXPECT_EQ(plays("sounds/shot.wav"), 1);
  EXPECT_TRUE(game::shared().Gun.shot);
  EXPECT_EQ(gun()->gunState, 1);
  EXPECT_NE(engine().scene().first<game::AS_Bullet>(), nullptr);
  frames(20);
  SceneObject* dust = engine().scene().find("DustHit");
  ASSERT_NE(dust, nullptr) << "the bullet struck something";
  EXPECT_NEAR(dust->transform().position().z, 99.4f, 0.2f) << "on the wall's face";

  // The bolt cycle, behind the scope: bolt sounds, one case out, a fresh cartridge chambered.
  for (int i = 0; i < 240 && !(gun()->gunState == 0 && gun()->AmmoIn == 1); ++i) frames(1);
  EXPECT_EQ(gun()->gunState, 0);
  EXPECT_EQ(gun()->AmmoIn, 1);
  EXPECT_EQ(gun()->Clip, clip - 1);
  EXPECT_EQ(plays("sounds/bolt_start.wav"), 1);
  EXPECT_EQ(plays("sounds/bolt_end.wav"), 1);
  EXPECT_NE(engine().scene().find("Shell"), nullptr);

  // Scope down, fire again, and catch the bolt halfway.
  tap(centre("Zoom"));
  frames(40);
  EXPECT_TRUE(gunView->enabled());
  tap(centre("Fire"), 2);
  for (int i = 0; i < 120 && gun()->gunState != 2; ++i) frames(1);
  ASSERT_EQ(gun()->gunState, 2);
  frames(12);
  writeFrame("weapon_mid_bolt.png");
}

// The player took the third rifle from the shop: the touch mapping's configured rifle is the first,
// yet the slider and the Z key work on the one in hand.
TEST_F(TestRange, TheThirdRifleTakesTheSlider) {
  frames(30);
  holder->SwitchGun(2);
  game::Gun* third = gun();
  ASSERT_EQ(third->object()->name(), "Rifle_Hunter");
  frames(30);
  input().inject(InputEvent::keyDown(Key::Z));
  frames(1);
  input().inject(InputEvent::keyUp(Key::Z));
  frames(2);
  ASSERT_TRUE(third->Zooming);
  EXPECT_TRUE(engine().scene().find("ZoomSlider")->get<Image>()->enabled());
  slide(0.5f);
  frames(60);
  EXPECT_EQ(third->IndexZoom, 2);
  EXPECT_NEAR(view->fieldOfView, third->ZoomFOVLists[2], 0.1f);
}

}  // namespace
