#pragma once
// A headless engine with physics, navigation and animation, the game's actor and target types,
// and helpers that build small scenes in code: routes, walkers, templates. One physics step
// (0.02 s) a frame, so 50 frames a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/actors/crowd.h"
#include "game/actors/gait.h"
#include "game/actors/mover.h"
#include "game/actors/props.h"
#include "game/actors/register.h"
#include "game/actors/route.h"
#include "game/actors/spawner.h"
#include "game/actors/vehicles.h"
#include "game/actors/wanderer.h"
#include "game/ballistics/register.h"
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

namespace qv::test {

/// The scene's outcome component as far as actors need it: counts the failure reports.
class CountingOutcome : public game::OutcomeComponent {
  QV_COMPONENT(CountingOutcome)
 public:
  int fails = 0;
  int checks = 0;
  void onCreate() override { game::shared().GuiScript.Instance = this; }
  void ComlpleteFuction() override { ++checks; }
  void FailFuction() override {
    if (game::shared().GuiScript.failed) ++fails;
  }
};

struct ActorsFixture : ::testing::Test {
  /// `navStepRate`: crowd steps a second (0: every frame).
  explicit ActorsFixture(float navStepRate = 0.0f) {
    setLogToStderr(std::getenv("QV_VERBOSE") != nullptr);
    registerPhysicsTypes();
    registerNavTypes();
    registerAnimTypes();
    registerAudioTypes();
    registerRenderTypes();
    game::registerBallisticsTypes();
    game::registerTargetTypes();
    game::registerActorTypes();
    TypeRegistry::instance().add<CountingOutcome>();
    game::resetSharedStateForTests();
    clearTemplateCache();
    world = engine.addModule<PhysicsWorld>();
    nav = engine.addModule<NavWorld>(NavWorldConfig{.useCache = false, .stepRate = navStepRate});
    engine.addModule<AnimationSystem>();
  }
  ~ActorsFixture() override {
    clearTemplateCache();
    setLogToStderr(true);
  }

  Scene& scene() { return engine.scene(); }
  SceneObject* object(const std::string& name, const Vec3& position = Vec3(0.0f),
                      Transform* parent = nullptr) {
    SceneObject* go = scene().createObject(name, parent);
    go->transform().setPosition(position);
    return go;
  }
  /// A route container with waypoints at `points`.
  SceneObject* route(const std::vector<Vec3>& points, bool reversed = false,
                     const std::string& name = "Route") {
    SceneObject* c = scene().createObjectInactive(name);
    auto* wp = c->add<game::AIWayPoints>();
    wp->check = reversed;
    for (size_t i = 0; i < points.size(); ++i) {
      SceneObject* w = scene().createObject(name + "_wp" + std::to_string(i), &c->transform());
      w->transform().setPosition(points[i]);
      wp->waypoints.push_back(w);
    }
    scene().activateBuiltTree(c);
    return c;
  }
  /// A square of four waypoints `side` apart, counter-clockwise seen from above, on the ground.
  SceneObject* square(float side = 10.0f, bool reversed = false) {
    return route({{0, 0, 0}, {side, 0, 0}, {side, 0, side}, {0, 0, side}}, reversed);
  }
  /// An object following `container` at `speed`.
  game::BezierMover* follower(SceneObject* container, float speed, const std::string& name = "Follower") {
    SceneObject* go = object(name);
    auto* m = go->add<game::BezierMover>();
    m->waypointscontainer = container;
    m->speed = speed;
    return m;
  }
  /// The shipped humanoid (walk, run, idle and the game's clip names) as a live object.
  SceneObject* humanoid(const std::string& name, const Vec3& at, Transform* parent = nullptr) {
    SceneObject* t = loadTemplate(engine, "templates/target_humanoid.json");
    EXPECT_NE(t, nullptr);
    SceneObject* h = scene().spawn(t, at, Quat(1, 0, 0, 0), parent);
    h->setName(name);
    return h;
  }
  /// A new object with a T whose fields `setup` sets before the creation hook runs.
  template <class T, class Setup>
  T* created(const std::string& name, Setup&& setup, const Vec3& at = Vec3(0.0f)) {
    SceneObject* go = scene().createObjectInactive(name);
    go->transform().setPosition(at);
    T* c = go->add<T>();
    setup(c);
    scene().activateBuiltTree(go);
    return c;
  }
  /// An object held as a template; built inactive so its own hooks never run.
  template <class Build>
  SceneObject* makeTemplate(const std::string& name, Build&& build) {
    SceneObject* t = scene().createObjectInactive(name);
    build(t);
    t->setActiveWhileBuilding(true);
    scene().holdAsTemplate(t);
    return t;
  }
  /// A flat ground box (top at y = 0) with a navigation mesh cut from it.
  void ground(float size = 80.0f) {
    SceneObject* g = object("Ground", Vec3(0, -0.5f, 0));
    g->add<BoxCollider>()->size = Vec3(size, 1, size);
    std::vector<Vec3> v;
    std::vector<int> t;
    appendBoxTriangles(v, t, Vec3(0, -0.5f, 0), Vec3(size, 1, size));
    ASSERT_TRUE(nav->build(v, t));
  }
  CountingOutcome* outcome() { return object("Gui")->add<CountingOutcome>(); }

  void frames(int n) { engine.runFrames(n); }
  float frameTime() const { return 0.02f; }

  Engine engine{
      {.headless = true, .fixedFrameTime = 0.02f, .assetRoot = std::string(QV_SOURCE_DIR) + "/assets"}};
  PhysicsWorld* world = nullptr;
  NavWorld* nav = nullptr;
};

/// Horizontal distance.
inline float flatDistance(Vec3 a, Vec3 b) {
  a.y = b.y = 0.0f;
  return distance(a, b);
}

}  // namespace qv::test
