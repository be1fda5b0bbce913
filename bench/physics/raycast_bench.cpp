// All-hits ray casts through a city: 2,000 static boxes (buildings, walls, props) on a
// 1.2 km square, rays like the bullet's and the camera's (eye height to rooftops, 500 units).
// Goal: under 10 us per cast.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

using namespace qv;

namespace {

struct City {
  City() : engine(config()) {
    registerPhysicsTypes();
    world = engine.addModule<PhysicsWorld>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
      // A 45 x 45 grid of lots, 27 units apart, each with one box of random footprint and height.
      int gx = i % 45, gz = i / 45;
      float w = 4 + 16 * u(rng), d = 4 + 16 * u(rng), h = 2 + 58 * u(rng);
      SceneObject* go = engine.scene().createObject("lot");
      go->transform().setPosition(Vec3(gx * 27.0f - 600.0f, h * 0.5f, gz * 27.0f - 600.0f));
      go->transform().setEuler(Vec3(0, 90 * u(rng), 0));
      go->setLayer(i % 7 == 0 ? 4 : 0);
      go->add<BoxCollider>()->size = Vec3(w, h, d);
    }
    for (int i = 0; i < 10000; ++i) {
      float yaw = 6.2831853f * u(rng), pitch = -0.2f + 0.3f * u(rng);
      origins.emplace_back(-600 + 1200 * u(rng), 1.5f + 30 * u(rng), -600 + 1200 * u(rng));
      directions.emplace_back(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                              std::cos(pitch) * std::cos(yaw));
    }
    engine.frame();
  }
  static EngineConfig config() {
    EngineConfig c;
    c.headless = true;
    return c;
  }
  Engine engine;
  PhysicsWorld* world;
  std::vector<Vec3> origins, directions;
};

void BM_RaycastAllCity(benchmark::State& state) {
  setLogToStderr(false);
  City city;
  size_t hits = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < city.origins.size(); ++i) {
      auto all = city.world->raycastAll(city.origins[i], city.directions[i], 500.0f, 0xD3FFFFEBu);
      hits += all.size();
      benchmark::DoNotOptimize(all.data());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double casts = double(state.iterations()) * double(city.origins.size());
  state.counters["us_per_cast"] = seconds * 1e6 / casts;
  state.counters["hits_per_cast"] = double(hits) / casts;
}
BENCHMARK(BM_RaycastAllCity)->Unit(benchmark::kMillisecond);

void BM_RaycastNearestCity(benchmark::State& state) {
  setLogToStderr(false);
  City city;
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < city.origins.size(); ++i) {
      RayHit hit;
      benchmark::DoNotOptimize(
          city.world->raycast(city.origins[i], city.directions[i], 500.0f, kDefaultRayMask, &hit));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["us_per_cast"] = seconds * 1e6 / (double(state.iterations()) * double(city.origins.size()));
}
BENCHMARK(BM_RaycastNearestCity)->Unit(benchmark::kMillisecond);

/// One physics step of the same city with 100 falling cases and 20 watch volumes.
void BM_StepCityWithBodies(benchmark::State& state) {
  setLogToStderr(false);
  City city;
  for (int i = 0; i < 100; ++i) {
    SceneObject* go = city.engine.scene().createObject("case");
    go->transform().setPosition(Vec3(float(i % 10) * 3.0f - 600.0f + 13.5f, 70.0f + float(i / 10), -586.5f));
    go->add<SphereCollider>()->radius = 0.05f;
    go->add<RigidBody>()->collisionDetection = CollisionDetection::Continuous;
  }
  for (int i = 0; i < 20; ++i) {
    SceneObject* go = city.engine.scene().createObject("watch");
    go->transform().setPosition(Vec3(float(i) * 27.0f - 600.0f, 5.0f, -600.0f));
    auto* b = go->add<BoxCollider>();
    b->size = Vec3(10.0f);
    b->isTrigger = true;
  }
  for (auto _ : state) city.world->step(0.02f);
}
BENCHMARK(BM_StepCityWithBodies)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
/// Building the city's 2,000 colliders (scene load, first sync) and tearing it down.
void BM_BuildAndClearCity(benchmark::State& state) {
  setLogToStderr(false);
  for (auto _ : state) {
    City city;
    benchmark::DoNotOptimize(city.world);
  }
}
BENCHMARK(BM_BuildAndClearCity)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
/// Adding `n` crates' colliders and taking them out again one by one, before the first sync
/// (a scene that fails to load, or is left before its first frame) or after it (in the world).
/// Removal costs the same whatever the number of colliders, so ten times the crates take about
/// ten times as long.
void BM_AddAndRemoveColliders(benchmark::State& state) {
  setLogToStderr(false);
  registerPhysicsTypes();
  const int n = int(state.range(0));
  const bool synced = state.range(1) != 0;
  double removing = 0;
  for (auto _ : state) {
    EngineConfig config;
    config.headless = true;
    Engine engine(config);
    PhysicsWorld* world = engine.addModule<PhysicsWorld>();
    std::vector<SceneObject*> crates;
    crates.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      SceneObject* go = engine.scene().createObject("crate");
      go->transform().setPosition(Vec3(float(i % 300) * 2.0f, 0.5f, float(i / 300) * 2.0f));
      go->add<BoxCollider>();
      crates.push_back(go);
    }
    if (synced) world->syncTransforms();
    auto t0 = std::chrono::steady_clock::now();
    for (SceneObject* go : crates) engine.scene().removeNow(go);
    removing += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(world->colliderCount());
  }
  state.counters["removal_ms"] = removing * 1e3 / double(state.iterations());
  state.SetLabel(synced ? "after the first sync" : "before the first sync");
}
BENCHMARK(BM_AddAndRemoveColliders)
    ->ArgNames({"crates", "synced"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
}  // namespace
