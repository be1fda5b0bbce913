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

namespace {
// A scene of `count` top-level blocks of three components each; every block refers to the next.
std::string blockScene(int count) {
  std::ostringstream s;
  s << "{\"objects\": [";
  for (int i = 0; i < count; ++i) {
    if (i) s << ",";
    s << "{\"name\": \"Block" << i << "\", \"position\": [" << i % 50 << ", 0, " << i / 50
      << "], \"components\": [{\"type\": \"Empty1\", \"speed\": 2.5}, {\"type\": \"Empty2\"}, "
      << "{\"type\": \"Empty3\", \"other\": \"Block" << (i + 1) % count << "\"}]}";
  }
  s << "]}";
  return s.str();
}
}  // namespace

// Loading a 2,000-object scene text (parse, build, bind references, creation hooks).
static void BM_Load2000ObjectScene(benchmark::State& state) {
  registerTypes();
  setLogToStderr(false);
  std::string text = blockScene(2000);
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

// Loading grows linearly with the scene: the "per_object" time of 10,000 and of 100,000 blocks
// should stay within a fifth of each other (ten times the objects within twelve times the time).
// Medians of three repetitions, since a shared machine makes single runs noisy.
static void BM_LoadLargeScene(benchmark::State& state) {
  registerTypes();
  setLogToStderr(false);
  const int count = int(state.range(0));
  std::string text = blockScene(count);
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine({.headless = true});
    state.ResumeTiming();
    loadSceneText(engine, text, "bench.json");
    benchmark::DoNotOptimize(engine.scene().objectCount());
    state.PauseTiming();
    engine.scene().clearForLoad();
    state.ResumeTiming();
  }
  state.counters["objects"] = double(count);
  state.counters["per_object"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLargeScene)
    ->Arg(10000)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeScene)
    ->Arg(100000)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
