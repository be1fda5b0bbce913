// Frame dispatch and scene-file loading at city scale.
#include <benchmark/benchmark.h>

#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

using namespace qv;

namespace {
class Empty1 : public Component {
  QV_COMPONENT(Empty1)
 public:
  float speed = 1;
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("speed", speed);
  }
  void onFrame() override {}
  void onPhysicsStep() override {}
};
class Empty2 : public Component {
  QV_COMPONENT(Empty2)
 public:
  void onFrame() override {}
};
class Empty3 : public Component {
  QV_COMPONENT(Empty3)
 public:
  Ref<SceneObject> other;
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("other", other);
  }
  void onFrame() override {}
};
void registerTypes() {
  TypeRegistry::instance().add<Empty1>();
  TypeRegistry::instance().add<Empty2>();
  TypeRegistry::instance().add<Empty3>();
}
}  // namespace

// One whole frame (one physics step at 0.02 s) with 2,000 active objects of 3 components each.
static void BM_FrameDispatch2000Objects(benchmark::State& state) {
  registerTypes();
  Engine engine({.headless = true, .fixedFrameTime = 0.02f});
  for (int i = 0; i < 2000; ++i) {
    SceneObject* o = engine.scene().createObject("o" + std::to_string(i));
    o->add<Empty1>();
    o->add<Empty2>();
    o->add<Empty3>();
  }
  engine.frame();
  for (auto _ : state) engine.frame();
  state.counters["objects"] = 2000;
}
BENCHMARK(BM_FrameDispatch2000Objects)->Unit(benchmark::kMicrosecond);

// Loading a 2,000-object scene text (parse, build, bind references, creation hooks).
static void BM_Load2000ObjectScene(benchmark::State& state) {
  registerTypes();
  setLogToStderr(false);
  std::ostringstream s;
  s << "{\"objects\": [";
  for (int i = 0; i < 2000; ++i) {
    if (i) s << ",";
    s << "{\"name\": \"Block" << i << "\", \"position\": [" << i % 50 << ", 0, " << i / 50
      << "], \"components\": [{\"type\": \"Empty1\", \"speed\": 2.5}, {\"type\": \"Empty2\"}, "
      << "{\"type\": \"Empty3\", \"other\": \"Block" << (i + 1) % 2000 << "\"}]}";
  }
  s << "]}";
  std::string text = s.str();
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine({.headless = true});
    state.ResumeTiming();
    loadSceneText(engine, text, "bench.json");
    benchmark::DoNotOptimize(engine.scene().objectCount());
    state.PauseTiming();
    // Tear-down is not part of loading.
    engine.scene().clearForLoad();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond);
