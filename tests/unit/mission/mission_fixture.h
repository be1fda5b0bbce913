#pragma once
// A play scene booted headless: the shipped player rig, the mission HUD template (General,
// GuiScript, LevelTimer, HUD and panels), a floor and a target, loaded under any build index.
// The preference store is the real SQLite file in a temp data folder; the asset root is a temp
// folder that mirrors the shipped assets and adds the test's scene files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game.h"
#include "game/mission/general.h"
#include "game/mission/gui_script.h"
#include "game/mission/level_timer.h"
#include "game/shared_state.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"
#include "platform/ui/ui_system.h"
#include "unit/store/test_helpers.h"

namespace qv::test {

namespace fs = std::filesystem;

/// The scene of the tests: `overrides` go on the HUD template's entry.
inline std::string missionScene(const std::string& overrides = "{}") {
  return R"({"objects": [
    {"template": "templates/surface.json", "name": "Ground", "position": [0, -0.1, 0], "scale": [200, 0.2, 200]},
    {"name": "Target", "position": [0, 0, 30]},
    {"template": "templates/action_camera.json", "name": "ActionCamera"},
    {"template": "templates/player_rig.json", "name": "Player", "position": [0, 1, 0]},
    {"template": "templates/mission_hud.json", "name": "MissionHUD", "overrides": )" +
         overrides + R"(}
  ]})";
}

struct MissionFixture : ::testing::Test {
  explicit MissionFixture(int width = 1920, int height = 1080, bool window = false) {
    setLogToStderr(std::getenv("QV_VERBOSE") != nullptr);
    game::resetSharedStateForTests();
    clearTemplateCache();
    // The asset root: every shipped folder linked, scenes of our own.
    fs::path src = fs::path(QV_SOURCE_DIR) / "assets";
    for (auto& e : fs::directory_iterator(src))
      if (e.path().filename() != "scenes") fs::create_symlink(e.path(), assets_.path() / e.path().filename());
    fs::create_directories(assets_.path() / "scenes");
    for (auto& e : fs::directory_iterator(src / "scenes"))
      fs::create_symlink(e.path(), assets_.path() / "scenes" / e.path().filename());
    writeFile(assets_.file("scenes/empty.json"), R"({"objects": []})");
    app::GameConfig gc;
    gc.headless = true;
    gc.screenWidth = width;
    gc.screenHeight = height;
    gc.window = window;  // offscreen under SDL_VIDEODRIVER=offscreen
    gc.recordAudio = true;
    gc.assetRoot = assets_.path().string();
    gc.dataDir = data_.path().string();
    game_ = std::make_unique<app::Game>(gc);
    engine().module<UISystem>()->setScreenSize(width, height);
    services::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~MissionFixture() override {
    game_.reset();
    services::setUrlOpener(nullptr);
    clearTemplateCache();
    setLogToStderr(true);
  }

  /// Loads the test scene under `buildIndex` (and the menu and loading scenes as empty ones).
  void start(int buildIndex, const std::string& overrides = "{}") {
    startWith(buildIndex, missionScene(overrides));
  }
  /// The same with a scene file's text of the test's own.
  void startWith(int buildIndex, const std::string& sceneText) {
    writeFile(assets_.file("scenes/mission.json"), sceneText);
    engine().setBuildScene(0, "scenes/empty.json");
    engine().setBuildScene(21, "scenes/empty.json");
    engine().setBuildScene(buildIndex, "scenes/mission.json");
    engine().loadSceneNow(buildIndex);
  }

  Engine& engine() { return game_->engine(); }
  Scene& scene() { return engine().scene(); }
  InputSystem& input() { return *engine().module<InputSystem>(); }
  RecordingAudioBackend& sound() {
    return *engine().module<AudioSystem>()->backendAs<RecordingAudioBackend>();
  }
  void frames(int n) { engine().runFrames(n); }
  /// Runs frames until `seconds` of game time passed at time scale 1.
  void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

  game::General* general() { return scene().first<game::General>(true); }
  game::GuiScript* gui() { return scene().first<game::GuiScript>(true); }
  game::LevelTimer* levelTimer() { return scene().first<game::LevelTimer>(true); }
  game::GunHanddle* holder() { return scene().first<game::GunHanddle>(true); }
  SceneObject* find(const std::string& path) { return scene().findIncludingInactive(path); }
  /// Rifle `n` (1..4) of the rig, in the order of the shop.
  game::Gun* rifle(int n) {
    static const char* names[] = {"Rifle_Scout", "Rifle_Marksman", "Rifle_Hunter", "Rifle_Magnum"};
    SceneObject* o = find(std::string("Player/Head/FPSCamera/Guns/") + names[n - 1]);
    return o ? o->get<game::Gun>() : nullptr;
  }

  /// What the store file holds, read through a second connection to the SQLite file.
  int storedInt(std::string_view key) { return SqliteStore(storePath()).readInt(key); }
  float storedFloat(std::string_view key) { return SqliteStore(storePath()).readFloat(key); }
  bool stored(std::string_view key) { return SqliteStore(storePath()).hasKey(key); }
  std::string storePath() const { return (data_.path() / "prefs.sqlite").string(); }

  /// Turns the rig's view onto `o`'s chest (the look pad's yaw and pitch, set directly,
  /// corrected from where the view really points).
  void aimAt(SceneObject* o) {
    auto* fps = scene().first<game::FPSController>(true);
    ASSERT_NE(fps, nullptr);
    for (int i = 0; i < 4; ++i) {
      Vec3 chest = o->transform().position() + Vec3(0, 1.3f, 0);
      Vec3 want = glm::normalize(chest - Camera::main()->transform().position());
      Vec3 have = Camera::main()->transform().forward();
      auto yaw = [](Vec3 v) { return std::atan2(v.x, v.z) * kRad2Deg; };
      auto pitch = [](Vec3 v) { return std::asin(std::clamp(v.y, -1.0f, 1.0f)) * kRad2Deg; };
      fps->rotationX += yaw(want) - yaw(have);
      fps->rotationY += pitch(want) - pitch(have);
      frames(1);
    }
  }
  /// A touch on "Fire", lifted a frame later: the shot goes on the lift.
  void fire() {
    TouchControl* c = TouchControls::find("Fire");
    ASSERT_NE(c, nullptr);
    Rect r = c->screenRect();
    input().inject(InputEvent::fingerDown(7, Vec2(r.x + r.w / 2, r.y + r.h / 2)));
    frames(1);
    input().inject(InputEvent::fingerUp(7));
    frames(1);
  }

  /// A tap (down and up a frame later) at the centre of the UI object at `path`.
  void tap(const std::string& path, int finger = 5) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInTree()) << path << " is not shown";
    UIRect* r = UIRect::of(o);
    ASSERT_NE(r, nullptr) << path;
    Rect sr = r->screenRect();
    input().inject(InputEvent::fingerDown(finger, Vec2(sr.x + sr.w / 2, sr.y + sr.h / 2)));
    frames(1);
    input().inject(InputEvent::fingerUp(finger));
    frames(1);
  }

  TempDir assets_;
  TempDir data_;
  std::vector<std::string> opened;
  std::unique_ptr<app::Game> game_;
};

}  // namespace qv::test
