// What a shot costs on the main thread: the launch of a gravity bullet whose arc prediction walks
// all 2000 one-unit segments (nothing on the arc), and a physics step of bullets in flight with
// their strike and look-ahead rays, in a street of 200 static boxes.
#include <benchmark/benchmark.h>

#include "game/ballistics/bullet.h"
#include "game/ballistics/register.h"
#include "game/targets/register.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

using namespace qv;

namespace {

struct Street {
  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
  PhysicsWorld* world;
  SceneObject* bullet;
  Street() {
    setLogToStderr(false);
    registerPhysicsTypes();
    game::registerBallisticsTypes();
    game::registerTargetTypes();
    world = engine.addModule<PhysicsWorld>();
    for (int i = 0; i < 200; ++i) {
      SceneObject* b = engine.scene().createObject("Block");
      b->transform().setPosition(Vec3(i % 2 ? 12.0f : -12.0f, 5, float(i / 2) * 12.0f));
      b->add<BoxCollider>()->size = Vec3(8, 10, 10);
    }
    bullet = engine.scene().createObjectInactive("Bullet");
    bullet->add<game::AS_Bullet>();
    bullet->setActiveWhileBuilding(true);
    engine.scene().holdAsTemplate(bullet);
    engine.frame();
  }
  game::AS_Bullet* fire(bool gravity) {
    bullet->get<RigidBody>()->hasGravity = gravity;
    SceneObject* b = engine.scene().spawn(bullet, Vec3(0, 2, 0), Quat(1, 0, 0, 0));
    return b->get<game::AS_Bullet>();
  }
};

void BM_LaunchWithGravityPrediction(benchmark::State& state) {
  Street s;
  for (auto _ : state) {
    game::AS_Bullet* b = s.fire(true);
    b->onStart();  // the launch: first strike ray, then the 2000-segment prediction
    benchmark::DoNotOptimize(b->targetLocked);
    s.engine.scene().removeNow(b->object());
  }
}
BENCHMARK(BM_LaunchWithGravityPrediction)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepWithBulletsInFlight(benchmark::State& state) {
  Street s;
  for (int i = 0; i < state.range(0); ++i) s.fire(false)->LifeTime = 1e6f;
  s.engine.frame();
  for (auto _ : state) {
    for (auto* b : s.engine.scene().all<game::AS_Bullet>()) {
      // Keep them in the street: back to the start when they leave it.
      if (b->transform().position().z > 1000) b->transform().setPosition(Vec3(0, 2, 0));
    }
    s.engine.frame();
  }
}
BENCHMARK(BM_PhysicsStepWithBulletsInFlight)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
