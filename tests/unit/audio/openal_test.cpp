// The OpenAL Soft back end. CI has no sound card: CTest runs this with ALSOFT_DRIVERS=null,
// and without it the automatic choice falls back to the loopback device; either way sound is
// really mixed.
#include <gtest/gtest.h>

#include <string>

#include "audio_fixture.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"

using namespace qv;
using namespace qv::test;

namespace {
struct OpenALRun {
  explicit OpenALRun(std::unique_ptr<AudioBackend> backend) {
    registerAudioTypes();
    setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
    audio = engine.addModule<AudioSystem>(std::move(backend));
    engine.scene().createObject("Ears")->add<AudioListener>();
    source = engine.scene().createObject("Rifle")->add<AudioSource>();
    source->playOnAwake = false;
  }
  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
  AudioSystem* audio = nullptr;
  AudioSource* source = nullptr;
};
}  // namespace

TEST(OpenAL, AutomaticChoicePlaysAGameSoundWithoutError) {
  LogCapture log;
  OpenALRun run(makeAudioBackend(AudioBackendKind::Auto));
  ASSERT_EQ(std::string(run.audio->backend().name()).rfind("openal", 0), 0u) << run.audio->backend().name();
  AudioSource* s = run.source;
  s->clip = AudioClip::cached("sounds/tick.wav");
  ASSERT_TRUE(s->clip);
  s->loop = true;
  s->spatialBlend = 1.0f;
  s->pitch = 0.5f;
  s->play();
  s->playOneShot(AudioClip::cached("sounds/shot.wav"));
  run.engine.runFrames(3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(run.audio->backend().state(s->oneShotVoices().at(0)), VoiceState::Playing);

  s->pitch = 0.0f;
  run.engine.frame();
  EXPECT_EQ(run.audio->backend().state(s->clipVoice()), VoiceState::Paused);
  s->pitch = 1.0f;
  run.engine.frame();
  EXPECT_EQ(run.audio->backend().state(s->clipVoice()), VoiceState::Playing);

  run.engine.suspend();
  run.engine.resume();
  run.audio->setVolume(0.5f);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(log.warnings(), 0) << log.text();
  EXPECT_EQ(log.errors(), 0) << log.text();
}

// The loopback device mixes once a frame, so its voices run on the frame clock: a clip ends
// when frames covering its length have passed, and a held one does not move.
TEST(OpenAL, LoopbackDeviceRunsOnTheFrameClock) {
  std::string error;
  auto backend = makeAudioBackend(AudioBackendKind::OpenALLoopback, &error);
  ASSERT_TRUE(backend) << error;
  OpenALRun run(std::move(backend));
  AudioSource* s = run.source;
  s->clip = toneClip(0.2f);
  s->play();
  run.engine.runFrames(5);
  EXPECT_NEAR(s->time(), 0.1f, 0.01f);
  s->pitch = 0.0f;
  run.engine.runFrames(10);
  EXPECT_NEAR(s->time(), 0.1f, 0.01f);
  EXPECT_TRUE(s->isPlaying());
  s->pitch = 2.0f;
  run.engine.runFrames(4);  // 0.08 s at double speed covers the last 0.1 s
  EXPECT_FALSE(s->isPlaying());

  // Suspended, the device stands still.
  s->pitch = 1.0f;
  s->play();
  run.engine.runFrames(2);
  run.engine.suspend();
  const float at = s->time();
  run.engine.runFrames(5);
  EXPECT_FLOAT_EQ(s->time(), at);
  run.engine.resume();
}
