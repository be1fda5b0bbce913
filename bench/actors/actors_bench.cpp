// World actors, one frame of everything but drawing.
//
// BM_RouteFollowers: 300 enabled route followers on routes of 12 waypoints; each evaluates the
// route sixteen times a frame, reading the waypoints live (target: under 1 ms a frame on one
// core).
//
// BM_BusyStreet/<frames a second>/<crowd steps a second>: the street of
// tests/scenario/actors/street.h (40 route walkers, 30 crowd members, 20 navigation walkers,
// 5 cars, all animated, with physics) with the crowd's navigation step every frame (0) or at a
// fixed 30 a second, interpolated (target: under 1.5 ms a frame on one core). The cars drive
// and the crowd runs, as after a shot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/game.h"
#include "game/actors/route.h"
#include "game/shared_state.h"
#include "platform/anim/system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "scenario/actors/street.h"

using namespace qv;

namespace {

std::unique_ptr<Engine> makeEngine(float frameTime) {
  setLogToStderr(false);
  app::registerAllTypes();
  game::resetSharedStateForTests();
  clearTemplateCache();
  EngineConfig ec;
  ec.headless = true;
  ec.fixedFrameTime = frameTime;
  ec.assetRoot = std::string(QV_SOURCE_DIR) + "/assets";
  return std::make_unique<Engine>(ec);
}

}  // namespace

static void BM_RouteFollowers(benchmark::State& state) {
  auto engine = makeEngine(1.0f / 60.0f);
  Scene& s = engine->scene();
  const int count = int(state.range(0));
  for (int i = 0; i < count; ++i) {
    // A ring of 12 waypoints, its own for each follower, with a little unevenness.
    std::vector<Vec3> pts;
    const Vec3 c{float(i % 20) * 30.0f, 0, float(i / 20) * 30.0f};
    for (int k = 0; k < 12; ++k) {
      const float a = float(k) * 6.2831853f / 12.0f;
      const float r = 10.0f + float((k * 7 + i) % 3);
      pts.push_back(c + Vec3(std::cos(a) * r, 0, std::sin(a) * r));
    }
    SceneObject* r = street::route(s, "Route" + std::to_string(i), pts);
    SceneObject* go = s.createObject("Follower" + std::to_string(i));
    auto* m = go->add<game::BezierMover>();
    m->waypointscontainer = r;
    m->speed = 2.0f + float(i % 5) * 0.5f;
    m->time = float(i % 12);
  }
  engine->runFrames(10);
  for (auto _ : state) engine->frame();
  state.counters["followers"] = count;
}
BENCHMARK(BM_RouteFollowers)->Arg(300)->Unit(benchmark::kMicrosecond);

static void BM_BusyStreet(benchmark::State& state) {
  const float fps = float(state.range(0));
  auto engine = makeEngine(1.0f / fps);
  engine->addModule<PhysicsWorld>();
  engine->addModule<NavWorld>(NavWorldConfig{.useCache = false, .stepRate = float(state.range(1))});
  engine->addModule<AnimationSystem>();
  street::Street st = street::build(*engine, {});
  game::shared().Gun.shot = true;
  game::shared().Level02Walk.escape = true;
  // Settle: paths found, clips chosen, lists at their size.
  engine->runFrames(int(fps));
  for (auto _ : state) engine->frame();
  state.counters["walking"] = double(engine->module<NavWorld>()->activeAgentCount());
}
BENCHMARK(BM_BusyStreet)
    ->ArgNames({"fps", "navHz"})
    ->Args({60, 0})
    ->Args({60, 30})
    ->Args({300, 0})
    ->Args({300, 30})
    ->Unit(benchmark::kMicrosecond);
