// The city of 1,000 boxes with sun shadows and fog at 1280 x 720 under Mesa's software
// renderer: the whole frame (GL included), and the renderer's CPU work alone.
// Run with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <GLES3/gl3.h>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/render_system.h"
#include "render/city_scene.h"

using namespace qv;

namespace {
struct City {
  explicit City(bool headless) {
    registerRenderTypes();
    EngineConfig ec;
    ec.headless = true;
    engine = std::make_unique<Engine>(ec);
    RenderConfig rc;
    rc.headless = headless;
    rc.window.width = 1280;
    rc.window.height = 720;
    rc.window.vsync = false;
    render = engine->addModule<RenderSystem>(rc);
    test::buildCity(engine->scene(), 1000);
  }
  std::unique_ptr<Engine> engine;
  RenderSystem* render;
};

void report(benchmark::State& state, const RenderStats& st) {
  state.counters["drawCalls"] = st.drawCalls();
  state.counters["sceneDraws"] = st.sceneDrawCalls;
  state.counters["shadowDraws"] = st.shadowDrawCalls;
  state.counters["instances"] = st.instances;
  state.counters["triangles"] = double(st.triangles);
}
}  // namespace

// A full frame: render, present, and glFinish through the read-back of one pixel's frame.
static void BM_CityFrameGl(benchmark::State& state) {
  City city(false);
  if (city.render->headless()) {
    state.SkipWithError("no GL window (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  city.engine->frame();
  for (auto _ : state) {
    city.engine->frame();
    glFinish();  // count the GPU (llvmpipe) work of this frame too
  }
  report(state, city.render->stats());
}

// The renderer's CPU part only: gathering, culling, sorting, batching, instance data.
static void BM_CityRendererCpu(benchmark::State& state) {
  City city(true);
  for (auto _ : state) city.render->render(*city.engine);
  report(state, city.render->stats());
}

BENCHMARK(BM_CityFrameGl)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_CityRendererCpu)->Unit(benchmark::kMicrosecond);
