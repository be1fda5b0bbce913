#include "app/game.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "game/register.h"
#include "platform/anim/system.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/assets.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/read_ahead.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/services/config.h"
#include "platform/services/services.h"
#include "platform/store/memory_store.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_module.h"
#include "platform/ui/ui_system.h"

#ifndef QV_ASSET_DIR
#define QV_ASSET_DIR "assets"
#endif

namespace qv::app {

std::string defaultAssetRoot() {
  if (const char* env = std::getenv("QUORVEX_ASSETS")) return env;
  return QV_ASSET_DIR;
}

void registerAllTypes() {
  registerPhysicsTypes();
  registerNavTypes();
  registerAnimTypes();
  registerInputTypes();
  registerAudioTypes();
  registerRenderTypes();
  registerUiTypes();
  game::registerGameTypes();
}

namespace {
std::string& startScene() {
  static std::string s;
  return s;
}
}  // namespace

std::string startSceneFile() { return startScene(); }

void loadBuildTable(Engine& engine) {
  const std::string file = "scenes/build.json";
  std::string err;
  auto text = readAsset(file, &err);
  if (!text) throw SceneLoadError(file + ": cannot read the scene table (" + err + ")");
  Json doc;
  if (!parseJsonText(*text, doc, err)) throw SceneLoadError(file + ": " + err);
  auto scenes = doc.find("scenes");
  if (!doc.is_object() || scenes == doc.end() || !scenes->is_object())
    throw SceneLoadError(file + ": /scenes: expected {\"<build index>\": \"scenes/<file>.json\"}");
  for (auto& [key, value] : scenes->items()) {
    int index = -1;
    try {
      index = std::stoi(key);
    } catch (...) {
    }
    if (index < 0 || index > 23 || std::to_string(index) != key)
      throw SceneLoadError(file + ": /scenes/" + key + ": expected a build index 0..23");
    if (!value.is_string()) throw SceneLoadError(file + ": /scenes/" + key + ": expected a scene file path");
    engine.setBuildScene(index, value.get<std::string>());
  }
  if (auto s = doc.find("start"); s != doc.end()) {
    if (!s->is_string()) throw SceneLoadError(file + ": /start: expected a scene file path");
    startScene() = s->get<std::string>();
  }
}

namespace {
/// Keeps the services' screen size in step with the window after resizes and rotations (a
/// bridge, so neither module depends on the other).
class ScreenSizeBridge final : public EngineModule {
 public:
  explicit ScreenSizeBridge(RenderSystem* render) : render_(render) {}
  void beginFrame(Engine&) override {
    int w = render_->screenWidth(), h = render_->screenHeight();
    if (w != w_ || h != h_) services::setScreenSize(w_ = w, h_ = h);
  }

 private:
  RenderSystem* render_;
  int w_ = 0, h_ = 0;
};
}  // namespace

namespace {
// The first scene's files are parsed and its images decoded on worker threads while the modules
// start: opening the window and the GL context is most of a launch before the first frame.
void readAheadFirstScene(const Engine& engine, const GameConfig& config) {
  std::string file = config.firstSceneFile;
  if (config.firstSceneIndex >= 0) {
    auto it = engine.buildScenes().find(config.firstSceneIndex);
    file = it == engine.buildScenes().end() ? std::string() : it->second;
  }
  if (file.empty()) return;
  readahead::setImageDecoder([](const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
    return Texture::decodeFile(path, w, h, rgba);
  });
  // A phone's second core, or up to three of a desktop's.
  const int cores = int(std::thread::hardware_concurrency());
  readahead::start(file, std::clamp(cores - 1, 1, 3));
}
}  // namespace

Game::Game(const GameConfig& config) : config_(config) {
  EngineConfig ec;
  ec.headless = config.headless;
  ec.fixedFrameTime = config.frameTime;
  ec.seed = config.seed;
  ec.assetRoot = config.assetRoot.empty() ? defaultAssetRoot() : config.assetRoot;
  engine_ = std::make_unique<Engine>(ec);
  registerAllTypes();
  loadBuildTable(*engine_);
  readAheadFirstScene(*engine_, config);

  if (!config.dataDir.empty()) services::setDataDir(config.dataDir);
  if (config.memoryStore)
    Prefs::install(std::make_unique<MemoryStore>());
  else
    Prefs::install(std::make_unique<SqliteStore>(services::dataPath("prefs.sqlite")));
  Config::load("config.json");

  // Input first: every later module and component reads this frame's input.
  auto* input = engine_->addModule<InputSystem>(!config.headless);
  engine_->addModule<PhysicsWorld>();
  // The crowd steps at a fixed 30 Hz (walkers placed between steps): attack waves cost the same
  // at any frame rate, which matters most on a 2-core phone.
  NavWorldConfig nav;
  nav.stepRate = 30.0f;
  engine_->addModule<NavWorld>(nav);
  engine_->addModule<AnimationSystem>();
  if (config.recordAudio)
    engine_->addModule<AudioSystem>(std::make_unique<RecordingAudioBackend>());
  else
    engine_->addModule<AudioSystem>();
  RenderConfig rc;
  rc.headless = !config.window;
  rc.window.width = config.screenWidth;
  rc.window.height = config.screenHeight;
  rc.window.fullscreen = config.fullscreen;
  rc.window.vsync = !config.headless;
  rc.programCacheDir = services::dataPath("gl_programs");
  auto* render = engine_->addModule<RenderSystem>(rc);
  input->setScreenSize(render->screenWidth(), render->screenHeight());
  engine_->addModule<ScreenSizeBridge>(render)->beginFrame(*engine_);
  auto* ui = engine_->addModule<UISystem>();
  // A finger on a HUD widget (the zoom slider) does not also reach the touch pads below it.
  input->setTouchShield([ui](Vec2 p) { return ui->hitTest(p) != nullptr; });
  engine_->addModule<StoreModule>();
  if (config.headless) {
    // Headless runs never start a browser; the address goes to the log.
    services::setUrlOpener([](const std::string& url) {
      logInfo("open url (headless, not opened): ", url);
      return true;
    });
  } else {
    services::setKeepAwake(true);
    services::applyKeepAwake();
  }
}

Game::~Game() {
  engine_.reset();
  Prefs::install(nullptr);
}

}  // namespace qv::app
