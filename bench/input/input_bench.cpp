// Cost of one input frame on a phone-like load: two thumbs moving (one on the look pad, one
// tapping a button), a handful of keys, and a HUD of touch controls. Reports time per frame.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"

using namespace qv;

static void BM_InputFrame(benchmark::State& state) {
  setLogToStderr(false);
  registerInputTypes();
  EngineConfig config;
  config.headless = true;
  Engine engine(config);
  auto* input = engine.addModule<InputSystem>();
  const int controls = int(state.range(0));
  for (int i = 0; i < controls; ++i) {
    SceneObject* go = engine.scene().createObject("Control" + std::to_string(i));
    auto* b = go->add<TouchButton>();
    b->Area = Vec4(float(i % 8) * 220.0f + 40.0f, float(i / 8) * 220.0f + 40.0f, 200, 200);
  }
  auto* pad = engine.scene().createObject("MouseLook")->add<TouchPad>();
  pad->Area = Vec4(0, 0, 960, 1080);
  input->inject(InputEvent::fingerDown(0, {300, 500}));
  int64_t n = 0;
  float lookDrag = 0;
  for (auto _ : state) {
    float x = 300.0f + float(n % 200);
    input->inject(InputEvent::fingerMove(0, {x, 500}));
    if (n % 20 == 0) input->inject(InputEvent::fingerDown(1, {50, 50}));
    if (n % 20 == 10) input->inject(InputEvent::fingerUp(1));
    if (n % 30 == 0) input->inject(InputEvent::keyDown(Key::W));
    if (n % 30 == 15) input->inject(InputEvent::keyUp(Key::W));
    input->beginFrame(engine);
    lookDrag += TouchControls::axis("MouseLook", "Horizontal");
    benchmark::DoNotOptimize(input->axis("Vertical"));
    benchmark::DoNotOptimize(TouchControls::buttonUp("Control0"));
    ++n;
  }
  benchmark::DoNotOptimize(lookDrag);
  state.SetLabel(std::to_string(controls) + " controls, 2 fingers");
}
BENCHMARK(BM_InputFrame)->Arg(4)->Arg(32);
