#pragma once
// A headless engine with the audio module on the recording back end, a listener, and clips
// made in code. Frames are 0.02 s long.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/engine.h"

namespace qv::test {

/// A sine tone of `seconds` at 8000 Hz (mono, 16-bit), made in code.
inline AudioClipRef toneClip(float seconds, const char* name = "tone") {
  const int rate = 8000;
  std::vector<int16_t> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(0.3 * double(i)));
  return AudioClip::fromSamples(name, rate, 1, std::move(s));
}

struct AudioFixture : ::testing::Test {
  AudioFixture() {
    registerAudioTypes();
    auto backend = std::make_unique<RecordingAudioBackend>();
    rec = backend.get();
    audio = engine.addModule<AudioSystem>(std::move(backend));
    ears = engine.scene().createObject("Ears");
    ears->add<AudioListener>();
  }
  /// A new object at `position` with a source that does not play by itself.
  AudioSource* makeSource(const char* name, Vec3 position = Vec3(0.0f)) {
    SceneObject* o = engine.scene().createObject(name);
    o->transform().setPosition(position);
    auto* s = o->add<AudioSource>();
    s->playOnAwake = false;
    return s;
  }
  const SilentAudioBackend::Voice& voice(VoiceId id) const { return rec->voice(id); }

  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
  RecordingAudioBackend* rec = nullptr;
  AudioSystem* audio = nullptr;
  SceneObject* ears = nullptr;
};

}  // namespace qv::test
