#pragma once
// The shipped menu scene (index 0) and loading scene (21) booted headless, with every play
// index (1..20, 22, 23) an empty scene. The preference store is the real SQLite file in a temp
// data folder; the clock is fixed; the video-ad service is a fresh house-ad player; sharing goes
// to a recording double; web addresses are recorded instead of opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "game/ads/ads_manager.h"
#include "game/frontend/briefings.h"
#include "game/frontend/free_rewards.h"
#include "game/frontend/guns_unlock.h"
#include "game/frontend/loading.h"
#include "game/frontend/main_menu_script.h"
#include "game/shared_state.h"
#include "platform/audio/audio_system.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/services/clock.h"
#include "platform/services/services.h"
#include "platform/services/video_ads.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "unit/store/test_helpers.h"

namespace qv::test {

namespace fs = std::filesystem;

/// Records what the game hands to the share mechanism.
class RecordingShare : public services::ShareService {
 public:
  struct Image {
    std::string path, message;
  };
  bool shareImage(const std::string& path, const std::string& message) override {
    images.push_back({path, message});
    return true;
  }
  bool shareText(const std::string& text) override {
    texts.push_back(text);
    return true;
  }
  std::vector<Image> images;
  std::vector<std::string> texts;
};

/// The instant the tests' clock is fixed at.
inline LocalDateTime testNow() {
  return {2026, 12, 24, 18, 30, 0};
}

struct FrontendFixture : ::testing::Test {
  explicit FrontendFixture(int width = 1920, int height = 1080, bool window = false) {
    setLogToStderr(std::getenv("QV_VERBOSE") != nullptr);
    game::resetSharedStateForTests();
    clearTemplateCache();
    Clock::setNowForTests(testNow());
    services::installVideoAdService(nullptr);
    auto rec = std::make_unique<RecordingShare>();
    share = rec.get();
    previousShare_ = services::installShareService(std::move(rec));
    fs::path src = fs::path(QV_SOURCE_DIR) / "assets";
    for (auto& e : fs::directory_iterator(src))
      if (e.path().filename() != "scenes") fs::create_symlink(e.path(), assets_.path() / e.path().filename());
    fs::create_directories(assets_.path() / "scenes");
    for (auto& e : fs::directory_iterator(src / "scenes"))
      fs::create_symlink(e.path(), assets_.path() / "scenes" / e.path().filename());
    writeFile(assets_.file("scenes/empty.json"), R"({"objects": [{"name": "PlayScene"}]})");
    writeFile(assets_.file("scenes/ads_again.json"),
              R"({"objects": [{"name": "Ads", "components": [{"type": "Ads_Manager"}]}]})");
    app::GameConfig gc;
    gc.headless = true;
    gc.window = window;
    gc.screenWidth = width;
    gc.screenHeight = height;
    gc.recordAudio = true;
    gc.assetRoot = assets_.path().string();
    gc.dataDir = data_.path().string();
    game_ = std::make_unique<app::Game>(gc);
    engine().module<UISystem>()->setScreenSize(width, height);
    services::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    engine().setBuildScene(0, "scenes/menu.json");
    engine().setBuildScene(21, "scenes/loading.json");
    for (int i = 1; i <= 23; ++i)
      if (i != 21) engine().setBuildScene(i, "scenes/empty.json");
  }
  ~FrontendFixture() override {
    game_.reset();
    services::setUrlOpener(nullptr);
    services::installShareService(std::move(previousShare_));
    services::installVideoAdService(nullptr);
    Clock::setNowForTests(std::nullopt);
    clearTemplateCache();
    setLogToStderr(true);
  }

  /// Loads the menu now and runs one frame (the first refresh). Without `splash` the menu
  /// starts as on a return from a mission (no splash over the panels).
  void startMenu(bool splash = false) {
    game::shared().MainMenuScript.splashcheck = splash;
    engine().loadSceneNow(0);
    frames(1);
  }

  Engine& engine() { return game_->engine(); }
  Scene& scene() { return engine().scene(); }
  InputSystem& input() { return *engine().module<InputSystem>(); }
  void frames(int n) { engine().runFrames(n); }
  void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

  game::MainMenuScript* menu() { return scene().first<game::MainMenuScript>(true); }
  game::GunsUnlock* shop() { return scene().first<game::GunsUnlock>(true); }
  game::SpinningWheel* wheel() { return scene().first<game::SpinningWheel>(true); }
  SceneObject* find(const std::string& path) { return scene().findIncludingInactive(path); }
  /// Shown on screen (active in the tree).
  bool shown(const std::string& path) {
    SceneObject* o = find(path);
    return o && o->activeInTree();
  }
  std::string textOf(const std::string& path) {
    SceneObject* o = find(path);
    Text* t = o ? o->get<Text>() : nullptr;
    return t ? t->text : "<no label " + path + ">";
  }

  /// What the store file holds, read through a second connection to the SQLite file.
  int storedInt(std::string_view key) { return SqliteStore(storePath()).readInt(key); }
  float storedFloat(std::string_view key) { return SqliteStore(storePath()).readFloat(key); }
  std::string storedText(std::string_view key) { return SqliteStore(storePath()).getText(key); }
  bool stored(std::string_view key) { return SqliteStore(storePath()).hasKey(key); }
  std::string storePath() const { return (data_.path() / "prefs.sqlite").string(); }

  /// A press at the centre of the UI object at `path`: down, a frame, up, a frame (the click),
  /// and the frame after it (the menu's refresh of what the click changed).
  void tap(const std::string& path, int finger = 5) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInTree()) << path << " is not shown";
    engine().module<UISystem>()->layout();
    UIRect* r = UIRect::of(o);
    ASSERT_NE(r, nullptr) << path;
    Rect sr = r->screenRect();
    tapAt(Vec2(sr.x + sr.w / 2, sr.y + sr.h / 2), finger);
  }
  void tapAt(Vec2 p, int finger = 5) {
    input().inject(InputEvent::fingerDown(finger, p));
    frames(1);
    input().inject(InputEvent::fingerUp(finger));
    frames(2);
  }

  // Paths of the menu template's parts.
  static std::string missionButton(int n) {
    return "Menu/FG/LevelsUI/Safe/List/Content/Mission" + std::to_string(n);
  }
  static constexpr const char* kBriefing = "Menu/FG/LevelsUI/Safe/Briefing/";

  /// Main panel -> mode panel -> Contracts -> NEXT: the mission list.
  void openMissionList() {
    tap("Menu/MainUI/Safe/PlayButton");
    tap("Menu/ModeUI/Safe/LevelsButton");
    frames(1);
    tap("Menu/ModeUI/Safe/NextButton");
  }

  TempDir assets_;
  TempDir data_;
  std::vector<std::string> opened;
  RecordingShare* share = nullptr;
  std::unique_ptr<app::Game> game_;

 private:
  std::unique_ptr<services::ShareService> previousShare_;
};

}  // namespace qv::test
