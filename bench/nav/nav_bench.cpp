// Navigation costs: 200 agents walking between blocks of a city, per frame; cutting the
// city's mesh; nearest-point queries.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"

using namespace qv;

namespace {

/// A city: a 240 x 240 ground with a 10 x 10 grid of 16 x 16 blocks, 12 high, on 8-wide
/// streets, and a kerb-high plaza in the middle.
struct City {
  std::vector<Vec3> verts;
  std::vector<int> tris;
  City() {
    appendBoxTriangles(verts, tris, {0, -0.5f, 0}, {240, 1, 240});
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        const Vec3 c(-108.0f + 24.0f * float(i), 6.0f, -108.0f + 24.0f * float(j));
        if (i == 5 && j == 5)
          appendBoxTriangles(verts, tris, {c.x, 0.15f, c.z}, {16, 0.3f, 16});
        else
          appendBoxTriangles(verts, tris, c, {16, 12, 16});
      }
  }
  /// A point on one of the nine streets between the blocks, either way.
  static Vec3 street(std::mt19937& r) {
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(r); };
    const float along = uniform(-116.0f, 116.0f);
    const float across = -100.0f + 24.0f * float(r() % 9) + uniform(1.0f, 7.0f);
    return r() % 2 ? Vec3(along, 0, across) : Vec3(across, 0, along);
  }
};

/// Engine, module and 200 walkers sent to random street points, re-sent as they arrive.
struct Walkers {
  Engine engine{{.headless = true, .fixedFrameTime = 1.0f / 60.0f}};
  NavWorld* nav = nullptr;
  std::vector<NavAgent*> agents;
  std::mt19937 rng{99};

  explicit Walkers(int count) {
    registerNavTypes();
    nav = engine.addModule<NavWorld>(NavWorldConfig{.useCache = false});
    City city;
    if (!nav->build(city.verts, city.tris)) std::abort();
    for (int i = 0; i < count; ++i) {
      SceneObject* o = engine.scene().createObject("walker");
      o->transform().setPosition(City::street(rng));
      auto* a = o->add<NavAgent>();
      a->setDestination(City::street(rng));
      agents.push_back(a);
    }
    engine.clocks().frameTime = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) step();  // paths found, walkers spread out
  }
  void step() {
    for (NavAgent* a : agents)
      if (!a->hasPath() && !a->pathPending()) a->setDestination(City::street(rng));
    nav->frame(engine);
  }
};

void BM_CrowdFrame(benchmark::State& state) {
  Walkers w(int(state.range(0)));
  for (auto _ : state) w.step();
  state.counters["agents"] = double(w.nav->activeAgentCount());
  state.SetLabel("per frame at 60 fps, target < 1 ms for 200");
}
BENCHMARK(BM_CrowdFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_BuildCity(benchmark::State& state) {
  setLogToStderr(false);
  City city;
  Engine engine{{.headless = true}};
  NavWorld nav(NavWorldConfig{.useCache = false});
  for (auto _ : state) benchmark::DoNotOptimize(nav.build(city.verts, city.tris));
  state.counters["polygons"] = double(nav.polygonCount());
}
BENCHMARK(BM_BuildCity)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SamplePosition(benchmark::State& state) {
  setLogToStderr(false);
  City city;
  Engine engine{{.headless = true}};
  NavWorld nav(NavWorldConfig{.useCache = false});
  nav.build(city.verts, city.tris);
  std::mt19937 r(3);
  std::uniform_real_distribution<float> across(-120.0f, 120.0f), up(0.0f, 3.0f);
  std::vector<Vec3> points;
  for (int i = 0; i < 1024; ++i) points.push_back(Vec3(across(r), up(r), across(r)));
  size_t i = 0;
  for (auto _ : state) {
    NavHit hit;
    benchmark::DoNotOptimize(nav.samplePosition(points[i++ & 1023], 5.0f, hit));
  }
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond);

}  // namespace
