/*
 * Drives the game one frame at a time: real seconds become scaled time, physics runs in fixed
 * steps from an accumulator, then the scene, modules, delayed calls and sequences run in a set
 * order, and removals and a requested scene load come last. The clocks are shared state that hooks
 * read, so each phase sets them before its hooks run. A load asked for with loadScene waits in
 * pendingLoad_ until finishFrame, while the direct loads replace the scene at once.
 */
#include "platform/core/engine.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/core/assets.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/profiler.h"

namespace qv {

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  if (current_) logWarning("a second Engine was created while one exists; the newest is current");
  current_ = this;
  setAssetRoot(config_.assetRoot);
  scene_ = std::make_unique<Scene>(this);
}

Engine::~Engine() {
  // Sequences and delayed calls are dropped first, while the components that own them still exist.
  sequences_.clear();
  scheduler_.clear();
  scene_.reset();
  // Modules go after the scene, so components can still reach them in their removal hooks.
  while (!modules_.empty()) modules_.pop_back();
  moduleIndex_.clear();
  clearTemplateCache();
  if (current_ == this) current_ = nullptr;
}

Engine& Engine::get() {
  if (!current_) {
    std::fprintf(stderr, "No engine exists. Create a qv::Engine before using scene objects.\n");
    std::abort();
  }
  return *current_;
}

void Engine::runFrames(int count, float realSeconds) {
  for (int i = 0; i < count && !quitRequested_; ++i) frame(realSeconds);
}

void Engine::frame(float realSeconds) {
  if (realSeconds < 0) realSeconds = config_.fixedFrameTime;
  // Caps a stall for every clock: with the default limit of a third of a second, a 2 second hitch
  // adds just 0.333 to realTime, which therefore falls behind the wall clock.
  float unscaled = std::min(realSeconds, clocks_.longestFrame);
  clocks_.frameCount++;
  clocks_.realFrameTime = unscaled;
  clocks_.realTime += unscaled;
  // Read once, so a hook that changes timeScale during this frame takes effect in the next one.
  const float scaled = unscaled * clocks_.timeScale;
  FrameProfiler* profiler = FrameProfiler::active();
  if (profiler) profiler->beginFrame();

  // 1. Input.
  {
    PhaseTimer timer(FramePhase::Input);
    for (auto& m : modules_) m->beginFrame(*this);
  }

  // 2. Physics steps for the scaled time that has built up.
  accumulator_ += scaled;
  int steps = 0;
  std::optional<PhaseTimer> physicsTimer(std::in_place, FramePhase::Physics);
  // The tolerance lets a step run when rounding leaves the sum a hair short. With steps of 0.02, a
  // scaled frame of 0.05 runs two and leaves about 0.01 for the next frame. A step length of zero
  // or less runs no physics.
  while (clocks_.physicsStep > 0 && accumulator_ + 1e-9 >= clocks_.physicsStep) {
    // With the defaults, a frame of 0.333 seconds holds 16 steps: 8 run, and the other 0.17
    // seconds are dropped.
    if (steps >= clocks_.maxStepsPerFrame) {
      // A long stall is not replayed: drop the backlog rather than spiral.
      accumulator_ = 0;
      break;
    }
    // Copied because a hook may change physicsStep; the clock, the modules and the accumulator
    // must agree on this step's length.
    const float step = clocks_.physicsStep;
    scene_->runPendingStarts();
    clocks_.inPhysicsStep = true;
    clocks_.frameTime = step;
    clocks_.physicsTime += step;
    scene_->dispatchPhysicsStep();
    for (auto& m : modules_) m->physicsStep(*this, step);
    clocks_.inPhysicsStep = false;
    accumulator_ -= step;
    ++steps;
  }
  physicsTimer.reset();

  // 3. Frame updates, then delayed calls and sequences.
  clocks_.frameTime = scaled;
  clocks_.gameTime += scaled;
  std::optional<PhaseTimer> scriptsTimer(std::in_place, FramePhase::Scripts);
  scene_->runPendingStarts();
  scene_->dispatchFrame();
  for (auto& m : modules_) m->frame(*this);
  scheduler_.tick(clocks_.gameTime);
  sequences_.tickUpdate(clocks_.gameTime, clocks_.realTime, clocks_.frameCount);
  scene_->dispatchFrameEnd();
  for (auto& m : modules_) m->frameEnd(*this);
  scriptsTimer.reset();

  // 4. Draw, GUI pass, present; then what waited for the finished frame.
  for (auto& m : modules_) m->render(*this);
  {
    PhaseTimer timer(FramePhase::Gui);
    for (auto& m : modules_) m->beginGui(*this);
    scene_->dispatchGuiPass();
    for (auto& m : modules_) m->endGui(*this);
  }
  {
    PhaseTimer timer(FramePhase::Present);
    for (auto& m : modules_) m->present(*this);
  }
  sequences_.tickEndOfFrame(clocks_.gameTime, clocks_.realTime, clocks_.frameCount);

  // 5. Structural changes.
  finishFrame();
  if (profiler) profiler->endFrame();
}

void Engine::finishFrame() {
  scene_->flushRemovals(clocks_.gameTime);
  if (pendingLoad_) {
    int index = *pendingLoad_;
    // Cleared before loading, so a load requested while the new scene loads is kept for the next
    // frame, and one that throws is not repeated.
    pendingLoad_.reset();
    loadSceneNow(index);
  }
}

void Engine::suspend() {
  if (suspended_) return;
  suspended_ = true;
  for (auto& m : modules_) m->suspended(*this);
}

void Engine::resume() {
  if (!suspended_) return;
  suspended_ = false;
  accumulator_ = 0;  // no catch-up burst of physics steps
  for (auto& m : modules_) m->resumed(*this);
}

void Engine::setBuildScene(int index, std::string file) {
  buildScenes_[index] = std::move(file);
}

void Engine::loadScene(int index) {
  // Checked here so a bad index is logged at the call. A second valid request in the same frame
  // replaces the first.
  if (!buildScenes_.count(index)) {
    logError("loadScene: no scene has build index ", index);
    return;
  }
  pendingLoad_ = index;
}

void Engine::loadSceneNow(int index) {
  auto it = buildScenes_.find(index);
  if (it == buildScenes_.end()) throw SceneLoadError("no scene has build index " + std::to_string(index));
  doLoad(it->second, index);
}

void Engine::loadSceneFileNow(const std::string& file, int buildIndex) {
  doLoad(file, buildIndex);
}

void Engine::doLoad(const std::string& file, int buildIndex) {
  for (auto& m : modules_) m->sceneUnloading(*this);
  // Happens before the new file is read, so when loading throws, the old scene is already cleared
  // and sceneLoaded is not sent.
  scene_->clearForLoad();
  std::string name = file;
  // The scene's name is the file name without folders and last extension: scenes/level1.json
  // becomes level1.
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
  // Set before loading, so hooks that run during the load already see the new identity.
  scene_->setIdentity(buildIndex, name, file);
  loadSceneFile(*this, file);
  for (auto& m : modules_) m->sceneLoaded(*this);
}

void Engine::startSequence(Component* owner, Sequence seq) {
  sequences_.start(owner, std::move(seq), clocks_.gameTime, clocks_.realTime, clocks_.frameCount);
}

}  // namespace qv
