// AudioSource over the recording back end: pitch, pitch 0 as a pause, one-shots over the
// clip, settings that follow the object, the global volume and pause, suspend and resume.
#include "audio_fixture.h"

#include "platform/core/log.h"

using namespace qv;
using namespace qv::test;

using SourceTest = AudioFixture;

// A play record keeps the values the sound started with; later changes to the source show in the
// voice's params after a frame.
TEST_F(SourceTest, PitchIsRecordedAtPlayAndFollowsChanges) {
  AudioSource* s = makeSource("Rifle");
  s->clip = toneClip(1.0f);
  s->pitch = 0.5f;
  s->play();
  ASSERT_EQ(rec->plays().size(), 1u);
  const auto& p = rec->plays().back();
  EXPECT_FLOAT_EQ(p.pitch, 0.5f);
  EXPECT_EQ(p.sourceId, s->instanceId());
  EXPECT_EQ(p.objectName, "Rifle");
  EXPECT_EQ(p.clip, s->clip->path());
  EXPECT_FALSE(p.oneShot);
  EXPECT_FALSE(p.startedPaused);

  // Set before the first frame runs, so no time passes at pitch 0.5 and all ten frames count at
  // 0.25.
  s->pitch = 0.25f;
  engine.frame();
  EXPECT_FLOAT_EQ(voice(s->clipVoice()).params.pitch, 0.25f);
  // At pitch 0.25 the clip advances a quarter of real time: 10 frames of 0.02 s -> 0.05 s.
  engine.runFrames(9);
  EXPECT_NEAR(s->time(), 0.05f, 1e-4f);
}

TEST_F(SourceTest, PitchZeroHoldsEverythingAndRaisingItGoesOn) {
  AudioSource* s = makeSource("Rifle");
  s->clip = toneClip(1.0f);
  s->play();
  engine.runFrames(10);  // 0.2 s in
  s->playOneShot(toneClip(1.0f, "case"));
  const VoiceId shot = s->oneShotVoices().at(0);

  s->pitch = 0.0f;
  engine.frame();
  // Read once a frame has applied pitch 0; from here on neither position may move.
  const float heldAt = s->time();
  const float shotHeldAt = rec->offset(shot);
  engine.runFrames(20);
  EXPECT_EQ(rec->state(s->clipVoice()), VoiceState::Paused);
  EXPECT_EQ(rec->state(shot), VoiceState::Paused);
  EXPECT_FLOAT_EQ(s->time(), heldAt);
  EXPECT_FLOAT_EQ(rec->offset(shot), shotHeldAt);
  EXPECT_TRUE(s->isPlaying()) << "a held clip still counts as playing";
  EXPECT_GT(voice(s->clipVoice()).params.pitch, 0.0f) << "the back end never sees pitch 0";

  // A one-shot asked for while time stands still starts held.
  s->playOneShot(toneClip(0.5f, "bounce"));
  EXPECT_TRUE(rec->plays().back().startedPaused);

  s->pitch = 1.0f;
  engine.frame();
  EXPECT_EQ(rec->state(s->clipVoice()), VoiceState::Playing);
  EXPECT_EQ(rec->state(shot), VoiceState::Playing);
  // One frame of 0.02 s at pitch 1: the 20 held frames, 0.4 s, are not made up.
  EXPECT_NEAR(s->time(), heldAt + 0.02f, 1e-4f);
  EXPECT_EQ(s->oneShotCount(), 2);
}

TEST_F(SourceTest, NegativeOrNanPitchAlsoHolds) {
  // NaN makes every ordered comparison false, so a test for pitch <= 0 would let it through; the
  // hold has to apply to whatever is not greater than 0.
  for (float bad : {-1.0f, std::nanf("")}) {
    AudioSource* s = makeSource("S");
    s->clip = toneClip(1.0f);
    s->play();
    s->pitch = bad;
    engine.frame();
    EXPECT_EQ(rec->state(s->clipVoice()), VoiceState::Paused) << bad;
  }
}

TEST_F(SourceTest, OneShotPlaysOverTheClipWithoutCuttingIt) {
  AudioSource* s = makeSource("Rifle");
  s->clip = toneClip(1.0f, "loop");
  s->loop = true;
  s->volume = 0.5f;
  s->play();
  engine.runFrames(5);
  const float before = s->time();

  s->playOneShot(toneClip(0.1f, "shot"), 0.5f);
  ASSERT_EQ(s->oneShotCount(), 1);
  const VoiceId shot = s->oneShotVoices()[0];
  EXPECT_NE(shot, s->clipVoice());
  EXPECT_EQ(rec->state(s->clipVoice()), VoiceState::Playing);
  EXPECT_EQ(rec->state(shot), VoiceState::Playing);
  EXPECT_FLOAT_EQ(s->time(), before) << "the clip was not restarted";
  const auto& p = rec->plays().back();
  EXPECT_TRUE(p.oneShot);
  // The source loops, but its one-shot does not; otherwise the voice would not come back by
  // itself.
  EXPECT_FALSE(p.loop);
  // The source's volume times the one-shot's own scale: 0.5 * 0.5.
  EXPECT_FLOAT_EQ(p.volume, 0.25f);
  EXPECT_EQ(audio->voicesInUse(), 2);

  // The one-shot ends and gives its voice back; the looping clip goes on.
  engine.runFrames(7);
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_EQ(audio->voicesInUse(), 1);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(SourceTest, OneShotsBeyondTheLimitCutTheOldest) {
  AudioSource* s = makeSource("Rifle");
  auto clip = toneClip(1.0f);
  for (int i = 0; i < AudioSource::kMaxOneShots; ++i) s->playOneShot(clip);
  // The list runs from oldest to newest, so front() is the one to be cut and back() the one just
  // started.
  const VoiceId oldest = s->oneShotVoices().front();
  s->playOneShot(clip);
  EXPECT_EQ(s->oneShotCount(), AudioSource::kMaxOneShots);
  EXPECT_EQ(s->oneShotVoices().back(), oldest) << "the new one-shot took the oldest's voice";
  EXPECT_EQ(audio->voicesInUse(), AudioSource::kMaxOneShots);
}

TEST_F(SourceTest, ClipEndsAfterItsLength) {
  AudioSource* s = makeSource("S");
  s->clip = toneClip(0.1f);
  s->play();
  // Four frames are 0.08 s and six are 0.12 s, so the checks fall on either side of the 0.1 s
  // length and avoid the exact end, where rounding could decide.
  engine.runFrames(4);
  EXPECT_TRUE(s->isPlaying());
  engine.runFrames(2);
  EXPECT_FALSE(s->isPlaying());
  // play() restarts from the beginning.
  s->play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(SourceTest, PositionAndSettingsFollowTheObjectEveryFrame) {
  AudioSource* s = makeSource("Hit", {1, 2, 3});
  s->clip = toneClip(1.0f);
  s->spatialBlend = 1.0f;
  s->minDistance = 2.0f;
  s->maxDistance = 50.0f;
  s->play();
  // play() hands over position and settings itself, without waiting for a frame.
  EXPECT_TRUE(rec->plays().back().spatial);
  EXPECT_EQ(rec->plays().back().position, Vec3(1, 2, 3));

  s->object()->transform().setPosition({4, 5, 6});
  s->mute = true;
  engine.frame();
  const auto& v = voice(s->clipVoice());
  EXPECT_EQ(v.params.position, Vec3(4, 5, 6));
  EXPECT_FLOAT_EQ(v.params.volume, 0.0f);
  EXPECT_FLOAT_EQ(v.params.minDistance, 2.0f);
  EXPECT_FLOAT_EQ(v.params.maxDistance, 50.0f);

  s->spatialBlend = 0.0f;
  engine.frame();
  EXPECT_FALSE(voice(s->clipVoice()).params.spatial);
  // A sound that is not spatial is sent with position 0, though the object still stands at {4, 5,
  // 6}.
  EXPECT_EQ(voice(s->clipVoice()).params.position, Vec3(0.0f));
}

TEST_F(SourceTest, StopPauseAndDisable) {
  AudioSource* s = makeSource("S");
  s->clip = toneClip(1.0f);
  s->play();
  s->playOneShot(toneClip(1.0f));
  // pause() holds the clip and the one-shot alike, and isPlaying() turns false; a hold by pitch 0
  // leaves it true.
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(rec->playingVoices().size(), 0u);
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(rec->playingVoices().size(), 2u);

  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_EQ(rec->playingVoices().size(), 0u);

  // Disabling lets every voice go; enabling with playOnAwake plays again.
  s->playOnAwake = true;
  // Setting playOnAwake on a source that is already up does not start it here, so this play is
  // explicit; the flag matters at the setEnabled(true) below.
  s->play();
  s->setEnabled(false);
  EXPECT_EQ(audio->voicesInUse(), 0);
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(rec->plays().size(), 4u);  // play, one-shot, play, and the play on enable
}

TEST_F(SourceTest, DestroyedSourceGivesItsVoicesBack) {
  AudioSource* s = makeSource("SoundHit");
  s->clip = toneClip(1.0f);
  s->play();
  s->playOneShot(toneClip(1.0f));
  engine.scene().remove(s->object());
  // The voices are checked after one more frame, which lets the removal take effect.
  engine.frame();
  EXPECT_EQ(audio->voicesInUse(), 0);
  EXPECT_EQ(rec->playingVoices().size(), 0u);
}

TEST_F(SourceTest, GlobalVolumeAndPause) {
  // The static call reaches the fixture's audio system without being given it, so it and
  // audio->setVolume set the same gain, at once and without a frame.
  AudioListener::setVolume(0.3f);
  EXPECT_FLOAT_EQ(rec->listener().gain, 0.3f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
  audio->setVolume(1.7f);
  // 1.7 is clamped: the gain does not go above 1.
  EXPECT_FLOAT_EQ(rec->listener().gain, 1.0f);

  AudioSource* a = makeSource("A");
  AudioSource* b = makeSource("B");
  a->clip = b->clip = toneClip(1.0f);
  a->play();
  b->play();
  // Paused by itself before the global pause, so that lifting the global one can be told apart
  // from lifting every pause.
  b->pause();
  AudioListener::setPause(true);
  EXPECT_EQ(rec->playingVoices().size(), 0u);
  // A play during the global pause starts held.
  AudioSource* c = makeSource("C");
  c->clip = toneClip(1.0f);
  c->play();
  EXPECT_TRUE(rec->plays().back().startedPaused);
  AudioListener::setPause(false);
  EXPECT_EQ(rec->state(a->clipVoice()), VoiceState::Playing);
  EXPECT_EQ(rec->state(c->clipVoice()), VoiceState::Playing);
  EXPECT_EQ(rec->state(b->clipVoice()), VoiceState::Paused) << "its own pause outlasts the global one";
}

TEST_F(SourceTest, SuspendHoldsTheDeviceAndResumeGoesOn) {
  AudioSource* s = makeSource("S");
  s->clip = toneClip(1.0f);
  s->play();
  engine.runFrames(5);
  engine.suspend();
  EXPECT_TRUE(rec->devicePaused());
  const float at = s->time();
  engine.runFrames(5);
  // The five frames run while suspended do not move the clip, and after resume() one frame adds
  // just 0.02 s.
  EXPECT_FLOAT_EQ(s->time(), at);
  engine.resume();
  EXPECT_FALSE(rec->devicePaused());
  engine.frame();
  EXPECT_NEAR(s->time(), at + 0.02f, 1e-4f);
}

TEST_F(SourceTest, MissingClipLogsOnceAndPlaysNothing) {
  AudioSource* s = makeSource("S");
  LogCapture log;
  s->play();
  s->play();
  s->playOneShot(nullptr);
  EXPECT_EQ(log.count("has no clip"), 1);
  EXPECT_TRUE(rec->plays().empty());
}

// Without an AudioSystem, play(), playOneShot() and the frame leave the source idle: isPlaying()
// stays false and time() is 0.
TEST(SourceWithoutModule, LogsOneLineAndStaysSilent) {
  registerAudioTypes();
  Engine engine{{.headless = true}};
  LogCapture log;
  SceneObject* o = engine.scene().createObject("Rifle");
  auto* s = o->add<AudioSource>();
  s->clip = toneClip(1.0f);
  s->play();
  s->playOneShot(s->clip);
  engine.frame();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  EXPECT_EQ(log.count("no audio module"), 1);
}

TEST(VoicePool, FullPoolDropsWithOneLineAndRecovers) {
  registerAudioTypes();
  Engine engine{{.headless = true, .fixedFrameTime = 0.02f}};
  // The pool holds two voices, so the third one-shot gets none and is dropped with a log line.
  // This differs from the limit within one source, where a new one-shot takes the oldest's voice.
  auto* audio =
      engine.addModule<AudioSystem>(std::make_unique<SilentAudioBackend>(), AudioSettings{.maxVoices = 2});
  engine.scene().createObject("Ears")->add<AudioListener>();
  auto* s = engine.scene().createObject("S")->add<AudioSource>();
  auto shortClip = toneClip(0.05f);
  LogCapture log;
  s->playOneShot(shortClip);
  s->playOneShot(shortClip);
  s->playOneShot(shortClip);
  EXPECT_EQ(s->oneShotCount(), 2);
  EXPECT_EQ(log.count("voices are in use"), 1);
  engine.runFrames(4);  // both end
  // Four frames are 0.08 s, longer than the 0.05 s clip, so both voices are back and the next play
  // finds room.
  EXPECT_EQ(audio->voicesInUse(), 0);
  s->playOneShot(shortClip);
  EXPECT_EQ(s->oneShotCount(), 1);
}
