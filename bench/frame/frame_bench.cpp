// A crowd frame: walking, animated people (the target humanoid template playing its walk
// clip, moved along a line by a frame hook) under the sun with shadows, seen by one camera.
// The frame runs physics, animation and the renderer's CPU side; nothing goes to GL (the render
// module runs headless), so the figures are our code and the libraries below it.
//
// Instructions per frame: under callgrind each run of the benchmark writes one profile of its
// measured frames alone (not the set-up) and prints how many frames that profile holds:
//   valgrind --tool=callgrind build/<dir>/bench/frame/frame_bench
//     --benchmark_filter='BM_WalkersFrame/100$'
// then divide the instructions of the last profile (callgrind.out.<pid>.<n>) by that number.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include "app/game.h"
#include "platform/anim/animation.h"
#include "platform/anim/system.h"
#include "platform/core/assets.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/look_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

using namespace qv;

namespace {

/// Walks its object along +z at a steady pace, back to the start of its lane after `lane` metres.
class Walker : public Component {
  QV_COMPONENT(Walker)
 public:
  float speed = 1.4f;
  float lane = 12.0f;
  float startZ = 0.0f;
  void onFrame() override {
    Vec3 p = transform().position();
    p.z += speed * clocks().frameTime;
    if (p.z > startZ + lane) p.z = startZ;
    transform().setPosition(p);
  }
};

/// A headless engine for a bench frame: physics, optionally animation, and the renderer's CPU
/// side at 1280 × 720 (nothing sent to GL); the log stays quiet (the fixtures turn it back on).
std::unique_ptr<Engine> benchEngine(bool animation, RenderConfig rc, RenderSystem*& render) {
  setLogToStderr(false);
  app::registerAllTypes();
  EngineConfig ec;
  ec.headless = true;
  ec.assetRoot = std::string(QV_SOURCE_DIR) + "/assets";
  auto engine = std::make_unique<Engine>(ec);
  engine->addModule<PhysicsWorld>();
  if (animation) engine->addModule<AnimationSystem>();
  rc.headless = true;
  rc.window.width = 1280;
  rc.window.height = 720;
  render = engine->addModule<RenderSystem>(rc);
  return engine;
}

struct Crowd {
  explicit Crowd(int walkers) {
    engine = benchEngine(true, RenderConfig{}, render);
    Scene& scene = engine->scene();

    scene.createObject("Look")->add<LookSettings>()->look.shadowDistance = 60.0f;
    SceneObject* sun = scene.createObject("Sun");
    sun->transform().setEuler({40, -30, 0});
    sun->add<Light>()->shadowStrength = 0.8f;
    SceneObject* cam = scene.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 6, -14});
    cam->transform().lookAt({0, 0, 10});
    cam->add<Camera>()->fieldOfView = 60.0f;
    SceneObject* ground = scene.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 10});
    ground->transform().setLocalScale({80, 1, 80});
    auto* gr = ground->add<MeshRenderer>();
    gr->mesh = Mesh::builtin("box");
    gr->material = Material::ofColor({0.4f, 0.42f, 0.38f});

    SceneObject* person = loadTemplate(*engine, "templates/target_humanoid.json");
    const int perRow = 10;
    for (int i = 0; i < walkers; ++i) {
      Vec3 at{float(i % perRow) * 2.0f - 9.0f, 0.0f, float(i / perRow) * 1.5f};
      SceneObject* w = scene.spawn(person, at, Quat(1, 0, 0, 0));
      auto* walk = w->add<Walker>();
      walk->startZ = at.z;
      if (auto* anim = w->get<AnimationPlayer>()) anim->play("walk");
    }
    // Settle: starts run, the walk cycle is under way, lists and caches have their size.
    engine->runFrames(30);
  }
  ~Crowd() { setLogToStderr(true); }
  std::unique_ptr<Engine> engine;
  RenderSystem* render;
};

}  // namespace

// One frame of the crowd: input-free frame hooks, physics steps, animation, the renderer's
// CPU side (gathering, culling, shadow and camera batches, instance data).
static void BM_WalkersFrame(benchmark::State& state) {
  Crowd crowd(int(state.range(0)));
  int64_t frames = 0;
  CALLGRIND_ZERO_STATS;
  for (auto _ : state) {
    crowd.engine->frame();
    ++frames;
  }
  CALLGRIND_DUMP_STATS_AT("measured frames");
  if (RUNNING_ON_VALGRIND)
    std::fprintf(stderr, "callgrind: this profile holds %lld frames\n", (long long)frames);
  const RenderStats& st = crowd.render->stats();
  state.counters["frames"] = double(frames);
  state.counters["instances"] = st.instances;
  state.counters["drawCalls"] = st.drawCalls();
  state.counters["visible"] = st.visibleRenderers;
}

BENCHMARK(BM_WalkersFrame)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

namespace {

/// A city quarter from the game's own templates: a street of 20 m pieces with blocks of
/// buildings on both sides, lamps, props and parked cars, every one marked static by its
/// template; the sun with shadows and a camera on a roof looking down the street. Static
/// meshes are merged in cells of `cellSize` metres (0: not merged).
struct CityQuarter {
  explicit CityQuarter(float cellSize) {
    RenderConfig rc;
    rc.staticCellSize = cellSize;
    engine = benchEngine(false, rc, render);
    Scene& scene = engine->scene();
    scene.createObject("Look")->add<LookSettings>()->look.shadowDistance = 220.0f;
    SceneObject* sun = scene.createObject("Sun");
    sun->transform().setEuler({25, -60, 0});
    sun->add<Light>();
    SceneObject* cam = scene.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 30, -20});
    cam->transform().lookAt({0, 0, 120});
    cam->add<Camera>()->farClipPlane = 800.0f;

    const char* buildings[] = {"shop", "terrace", "brick_mid", "apartments", "office", "tower"};
    const char* props[] = {"bench", "bin", "bollard", "crate_stack"};
    const char* cars[] = {"red", "silver", "taxi", "blue", "black", "white"};
    auto place = [&](const std::string& file, const Vec3& at, float yaw) {
      SceneObject* t = loadTemplate(*engine, "templates/" + file + ".json");
      scene.spawn(t, at, quatFromEuler({0, yaw, 0}));
    };
    for (int i = 0; i < 12; ++i) {
      float z = float(i) * 20.0f;
      place("city/street_straight", {0, 0, z}, 0);
      for (int side = -1; side <= 1; side += 2) {
        place("city/building_" + std::string(buildings[(i * 2 + (side > 0)) % 6]), {side * 22.0f, 0, z},
              side > 0 ? -90.0f : 90.0f);
        place("city/street_lamp", {side * 6.5f, 0.15f, z}, side > 0 ? -90.0f : 90.0f);
        place("props/" + std::string(props[(i + (side > 0)) % 4]), {side * 5.5f, 0.15f, z + 6}, 0);
        if (i % 2 == 0)
          place("vehicles/car_" + std::string(cars[(i / 2 + (side > 0)) % 6]), {side * 2.5f, 0, z + 4}, 0);
      }
    }
    engine->runFrames(3);
  }
  ~CityQuarter() { setLogToStderr(true); }
  std::unique_ptr<Engine> engine;
  RenderSystem* render;
};

}  // namespace

// One frame of the city quarter (renderer CPU side, nothing sent to GL), with the static
// templates merged in cells of Arg metres or (0) drawn one renderer at a time; the counters give
// the draw calls and triangles a phone's GL would be sent.
static void BM_CityQuarterFrame(benchmark::State& state) {
  CityQuarter city(float(state.range(0)));
  for (auto _ : state) city.engine->frame();
  const RenderStats& st = city.render->stats();
  state.counters["drawCalls"] = st.drawCalls();
  state.counters["shadowDraws"] = st.shadowDrawCalls;
  state.counters["triangles"] = double(st.triangles);
  state.counters["cells"] = st.staticCells;
}

BENCHMARK(BM_CityQuarterFrame)->Arg(0)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);
