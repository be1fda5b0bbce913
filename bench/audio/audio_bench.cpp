// Cost of sound per frame: N sources moving in 3D, each with its clip looping and a one-shot
// every so often, with the listener turning. On the silent back end it measures our own work
// (settings pushed to voices, finished one-shots let go); on OpenAL's loopback device it adds
// OpenAL's calls and the mixing of one 60 Hz frame of sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/assets.h"

using namespace qv;

namespace {

AudioClipRef tone(float seconds) {
  std::vector<int16_t> s(size_t(seconds * 22050));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(6000 * std::sin(0.05 * double(i)));
  return AudioClip::fromSamples("tone", 22050, 1, std::move(s));
}

void framesWithSources(benchmark::State& state, AudioBackendKind kind) {
  registerAudioTypes();
  const int count = int(state.range(0));
  Engine engine{{.headless = true, .fixedFrameTime = 1.0f / 60.0f}};
  auto* audio =
      engine.addModule<AudioSystem>(makeAudioBackend(kind), AudioSettings{.maxVoices = 2 * count + 8});
  SceneObject* ears = engine.scene().createObject("Ears");
  ears->add<AudioListener>();
  auto loop = tone(1.0f);
  auto shot = tone(0.3f);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < count; ++i) {
    auto* s = engine.scene().createObject("S" + std::to_string(i))->add<AudioSource>();
    s->playOnAwake = false;
    s->clip = loop;
    s->loop = true;
    s->spatialBlend = 1.0f;
    s->play();
    sources.push_back(s);
  }
  int64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    ears->transform().setEuler({0, float(frame % 360), 0});
    for (int i = 0; i < count; ++i) {
      AudioSource* s = sources[size_t(i)];
      s->object()->transform().setPosition({float(i), 0, float(frame % 100) * 0.1f});
      s->pitch = 0.5f + 0.5f * float((frame + i) % 2);
      if ((frame + i) % 30 == 0) s->playOneShot(shot);
    }
    engine.frame();
  }
  state.counters["voices"] = audio->voicesInUse();
  state.SetLabel(audio->backend().name());
}

void BM_FrameSilent(benchmark::State& state) {
  framesWithSources(state, AudioBackendKind::Silent);
}
void BM_FrameOpenALLoopback(benchmark::State& state) {
  framesWithSources(state, AudioBackendKind::OpenALLoopback);
}
BENCHMARK(BM_FrameSilent)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOpenALLoopback)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// Parsing the longest game sound (1.1 s, 48 KB).
void BM_ParseShotWav(benchmark::State& state) {
  setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
  std::string error;
  auto bytes = readAssetBytes("sounds/shot.wav", &error);
  if (!bytes) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(AudioClip::fromWav(*bytes, "sounds/shot.wav"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes->size()));
}
BENCHMARK(BM_ParseShotWav)->Unit(benchmark::kMicrosecond);

}  // namespace
