// A headless run repeats to the bit: the same scene, seed and input give the same poses and the
// same clocks, frame after frame.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

using namespace qv;

namespace {
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

/// Boxes dropped at random places onto a floor, a random kick each second; the hash of every
/// pose and the clocks after `frames` frames.
uint64_t run(unsigned long long seed, int frames) {
  app::GameConfig gc;
  gc.headless = true;
  gc.memoryStore = true;
  gc.recordAudio = true;
  gc.seed = seed;
  gc.frameTime = 1.0f / 60.0f;
  app::Game game(gc);
  Engine& e = game.engine();
  Scene& s = e.scene();
  SceneObject* floor = s.createObject("floor");
  floor->transform().setLocalScale({40, 1, 40});
  floor->add<BoxCollider>();
  std::vector<RigidBody*> bodies;
  for (int i = 0; i < 40; ++i) {
    SceneObject* b = s.createObject("box" + std::to_string(i));
    // Columns two units apart with a random jitter and height: they tumble without starting inside
    // each other.
    Vec3 p(float(i % 8) * 2 - 7 + e.random().range(-0.3f, 0.3f), e.random().range(2.0f, 12.0f),
           float(i / 8) * 2 - 4 + e.random().range(-0.3f, 0.3f));
    b->transform().setLocalPosition(p);
    b->transform().setLocalEuler({e.random().range(0.0f, 360.0f), e.random().range(0.0f, 360.0f), 0});
    b->add<BoxCollider>();
    bodies.push_back(b->add<RigidBody>());
  }
  for (int f = 0; f < frames; ++f) {
    if (f % 60 == 0)
      for (auto* b : bodies)
        b->addForce(Vec3(e.random().range(-50.0f, 50.0f), e.random().range(0.0f, 100.0f), 0),
                    ForceKind::Force);
    e.frame();
  }
  // The boxes really fell and came to rest on the floor.
  for (auto* b : bodies)
    EXPECT_LT(b->transform().position().y, 3.0f)
        << b->object()->name() << " y=" << b->transform().position().y;
  uint64_t h = 1469598103934665603ull;
  for (SceneObject* o : s.allObjects()) {
    Vec3 p = o->transform().position();
    Quat q = o->transform().rotation();
    h = fnv(h, &p, sizeof p);
    h = fnv(h, &q, sizeof q);
  }
  double clocks[] = {e.clocks().gameTime, e.clocks().realTime, e.clocks().physicsTime};
  return fnv(h, clocks, sizeof clocks);
}
}  // namespace

TEST(Determinism, SameSeedSameRunToTheBit) {
  setLogToStderr(false);
  uint64_t a = run(7, 240);
  uint64_t b = run(7, 240);
  EXPECT_EQ(a, b);
  // A different seed really changes the run (the hash is not blind).
  EXPECT_NE(a, run(8, 240));
  setLogToStderr(true);
}
