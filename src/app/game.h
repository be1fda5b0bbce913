#pragma once
/// Boot: one Engine with every platform module, every component type registered, the scene
/// table, the preference store and the configuration. main() and the scenario tests both start
/// the game through here, so what a test runs is what a player runs.
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/core/engine.h"

namespace qv::app {

struct GameConfig {
  bool headless = true;       ///< offscreen, fixed frame time, seeded random source
  bool window = false;        ///< open a window (offscreen when SDL_VIDEODRIVER=offscreen)
  float frameTime = 1.0f / 60.0f;
  unsigned long long seed = 12345;
  int screenWidth = 1280;
  int screenHeight = 720;
  bool fullscreen = false;
  std::string assetRoot;      ///< empty: the source tree's assets/
  std::string dataDir;        ///< empty: the platform's app data folder
  bool memoryStore = false;   ///< tests: an in-memory preference store
  bool recordAudio = false;   ///< tests: the recording sound back end
  /// The scene the run starts in, read ahead on worker threads while the window and the GL
  /// context come up: a build index, or (index below 0) a scene file; neither: nothing is.
  int firstSceneIndex = -1;
  std::string firstSceneFile;
};

/// Registers every component type of the engine and the game (once per process).
void registerAllTypes();

/// The scene file of every build index, from assets/scenes/build.json.
void loadBuildTable(Engine& engine);

class Game {
 public:
  explicit Game(const GameConfig& config);
  ~Game();
  Engine& engine() { return *engine_; }
  const GameConfig& config() const { return config_; }

 private:
  GameConfig config_;
  std::unique_ptr<Engine> engine_;
};

/// The scene a run starts in when the table has no menu (index 0) and no --scene is given.
std::string startSceneFile();

/// The source tree's asset folder (set at build time).
std::string defaultAssetRoot();

}  // namespace qv::app
