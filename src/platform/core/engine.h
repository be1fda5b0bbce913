#pragma once
/// The engine: clocks, the main loop's frame, the loaded scene, scene loading by build index,
/// delayed calls, sequences, the random source and the platform modules.
///
/// One frame (Engine::frame):
///   1. modules read input                                   (EngineModule::beginFrame)
///   2. physics: scaled frame time into an accumulator; per whole step: pending starts,
///      physics-step hooks, the world steps and hands out contacts (EngineModule::physicsStep)
///   3. pending starts, frame hooks, modules' update, due delayed calls and sequences,
///      late frame hooks, modules' late update (animation, audio listener, navigation agents)
///   4. modules render the cameras, then the GUI pass, then present; then end-of-frame
///      sequences resume
///   5. due removals and a requested scene load
/// The caller (the app's loop or a test) waits for the target frame rate between frames.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/clocks.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

namespace qv {

class Engine;

/// A platform module plugged into the frame (physics, input, render, audio, ...).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void beginFrame(Engine&) {}
  /// Steps the module's world by `dt` seconds (after the components' physics-step hooks).
  virtual void physicsStep(Engine&, float /*dt*/) {}
  /// After the frame hooks and before late hooks (navigation agents, animation).
  virtual void frame(Engine&) {}
  /// After the late frame hooks (audio listener, animation sampling of what moved).
  virtual void frameEnd(Engine&) {}
  /// Draws the cameras into the back buffer.
  virtual void render(Engine&) {}
  virtual void beginGui(Engine&) {}
  virtual void endGui(Engine&) {}
  virtual void present(Engine&) {}
  /// Before every object of the old scene is removed.
  virtual void sceneUnloading(Engine&) {}
  /// After a scene file has been loaded and its creation hooks ran.
  virtual void sceneLoaded(Engine&) {}
  /// The app goes to the background (phone) or comes back.
  virtual void suspended(Engine&) {}
  virtual void resumed(Engine&) {}
};

/// How the engine runs: window or headless, fixed frame time, seed.
struct EngineConfig {
  /// Headless runs use `fixedFrameTime` for every frame and a seeded random source.
  bool headless = false;
  float fixedFrameTime = 1.0f / 60.0f;
  uint64_t seed = 12345;
  /// Folder of the asset files (scenes/, templates/, ...).
  std::string assetRoot = "assets";
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine. Asserts that one exists.
  static Engine& get();
  static Engine* tryGet() { return current_; }

  const EngineConfig& config() const { return config_; }
  Clocks& clocks() { return clocks_; }
  Random& random() { return random_; }
  Scene& scene() { return *scene_; }
  Scheduler& scheduler() { return scheduler_; }
  SequenceRunner& sequences() { return sequences_; }

  // ---- Modules ------------------------------------------------------------------------------
  /// Adds a module; modules run in the order added. Returns it.
  template <class T, class... A>
  T* addModule(A&&... args) {
    auto m = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = m.get();
    moduleIndex_[typeid(T)] = raw;
    modules_.push_back(std::move(m));
    return raw;
  }
  /// The module registered as T, or nullptr.
  template <class T>
  T* module() const {
    auto it = moduleIndex_.find(typeid(T));
    return it == moduleIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // ---- The frame ----------------------------------------------------------------------------
  /// Runs one frame of `realSeconds` (headless: config().fixedFrameTime; pass a negative value
  /// for that).
  void frame(float realSeconds = -1.0f);
  /// Runs `count` frames.
  void runFrames(int count, float realSeconds = -1.0f);
  /// App going to the background: no catch-up burst on return.
  void suspend();
  void resume();
  bool suspendedNow() const { return suspended_; }
  /// Asks the app to quit after this frame.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- Scenes -------------------------------------------------------------------------------
  /// Build index -> scene file (relative to the asset root).
  void setBuildScene(int index, std::string file);
  const std::map<int, std::string>& buildScenes() const { return buildScenes_; }
  /// Loads the scene of `index` at the end of this frame.
  void loadScene(int index);
  /// Loads now (boot and tests). Throws SceneLoadError on a bad file.
  void loadSceneNow(int index);
  /// Loads a scene file now under a build index (tests).
  void loadSceneFileNow(const std::string& file, int buildIndex);
  std::optional<int> pendingSceneLoad() const { return pendingLoad_; }

  // ---- Conveniences ---------------------------------------------------------------------------
  void startSequence(Component* owner, Sequence seq);

 private:
  void finishFrame();
  void doLoad(const std::string& file, int buildIndex);

  EngineConfig config_;
  Clocks clocks_;
  Random random_;
  std::unique_ptr<Scene> scene_;
  Scheduler scheduler_;
  SequenceRunner sequences_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::map<std::type_index, EngineModule*> moduleIndex_;
  std::map<int, std::string> buildScenes_;
  std::optional<int> pendingLoad_;
  double accumulator_ = 0.0;
  bool suspended_ = false;
  bool quitRequested_ = false;
  static inline Engine* current_ = nullptr;
};

/// Shorthands for game code.
inline Clocks& clocks() {
  return Engine::get().clocks();
}
inline Random& random() {
  return Engine::get().random();
}

}  // namespace qv
