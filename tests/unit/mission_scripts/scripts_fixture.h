#pragma once
// A headless engine with physics, navigation and animation, every game type the fixture scenes
// use, and a stand-in outcome component that counts the failure reports. A test loads one of
// the fixture scenes of scenes/ under a build index, then adds its mission script as one more
// scene-file object whose references name the scene's objects ("/Walker").
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/actors/register.h"
#include "game/actors/route.h"
#include "game/ballistics/register.h"
#include "game/mission/scripts/register.h"
#include "game/shared_state.h"
#include "game/targets/register.h"
#include "platform/anim/animation.h"
#include "platform/anim/system.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"

namespace qv::test {

/// The scene's outcome component as the scripts see it: counts reports that found `failed`
/// raised and lowers it, as the real one does.
class RecordingOutcome : public game::OutcomeComponent {
  QV_COMPONENT(RecordingOutcome)
 public:
  int fails = 0;
  void onCreate() override { game::shared().GuiScript.Instance = this; }
  void ComlpleteFuction() override {}
  void FailFuction() override {
    if (!game::shared().GuiScript.failed) return;
    game::shared().GuiScript.failed = false;
    ++fails;
  }
};

struct ScriptsFixture : ::testing::Test {
  /// 60 frames a second, the phone's usual rate (physics steps 0.02 s as in the game).
  static constexpr float kFrame = 1.0f / 60.0f;

  ScriptsFixture() {
    setLogToStderr(std::getenv("QV_VERBOSE") != nullptr);
    registerPhysicsTypes();
    registerNavTypes();
    registerAnimTypes();
    registerAudioTypes();
    registerRenderTypes();
    registerUiTypes();
    game::registerBallisticsTypes();
    game::registerTargetTypes();
    game::registerActorTypes();
    game::registerMissionScriptTypes();
    TypeRegistry::instance().add<RecordingOutcome>();
    game::resetSharedStateForTests();
    clearTemplateCache();
    engine.addModule<PhysicsWorld>();
    engine.addModule<NavWorld>(NavWorldConfig{.useCache = false});
    engine.addModule<AnimationSystem>();
  }
  ~ScriptsFixture() override {
    clearTemplateCache();
    setLogToStderr(true);
  }

  /// Loads scenes/`file` under `buildIndex`.
  void load(const std::string& file, int buildIndex) {
    engine.loadSceneFileNow(std::string(QV_SOURCE_DIR) + "/tests/unit/mission_scripts/scenes/" + file,
                            buildIndex);
  }
  /// Adds the object of scene-file text `objectJson` and returns its T.
  template <class T>
  T* add(const std::string& objectJson) {
    loadSceneText(engine, R"({"objects": [)" + objectJson + "]}", "mission script of the test");
    auto all = scene().all<T>(true);
    EXPECT_FALSE(all.empty()) << "the script was not made: " << objectJson;
    return all.empty() ? nullptr : all.back();
  }

  Scene& scene() { return engine.scene(); }
  SceneObject* find(const std::string& path) { return scene().findIncludingInactive(path); }
  game::BezierMover* follower(const std::string& path) {
    SceneObject* o = find(path);
    return o ? o->get<game::BezierMover>() : nullptr;
  }
  AnimationPlayer* anim(const std::string& path) {
    SceneObject* o = find(path);
    return o ? o->findBelow<AnimationPlayer>(true) : nullptr;
  }
  RecordingOutcome* outcome() { return scene().first<RecordingOutcome>(true); }
  /// Stops every route follower, so a test places its objects by hand.
  void holdEveryone() {
    for (auto* m : scene().all<game::BezierMover>(true)) m->setEnabled(false);
  }
  void place(const std::string& path, const Vec3& p) { find(path)->transform().setPosition(p); }

  void frames(int n) { engine.runFrames(n); }
  /// Runs frames until `s` more seconds of game time have passed.
  void runFor(float s) {
    const float until = engine.clocks().gameTime + s;
    while (engine.clocks().gameTime < until - 1e-5f) frames(1);
  }

  Engine engine{
      {.headless = true, .fixedFrameTime = kFrame, .assetRoot = std::string(QV_SOURCE_DIR) + "/assets"}};
};

}  // namespace qv::test
