/*
 * Maps a source's settings onto back-end voices: one main voice for its own clip, reused from play
 * to play, and a list of one-shot voices. Starting a voice records what was sent to it; refresh,
 * run at frame end and after operations such as pause, compares that record with the current
 * fields and sends only the differences. Disabling or removing the component gives all its voices
 * back.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv {

namespace {
float unitRange(float v) {
  return v > 0 ? std::min(v, 1.0f) : 0.0f;
}  // NaN -> 0
}  // namespace

void AudioSource::describe(Describer& d) {
  Component::describe(d);
  d.field("clip", clip);
  d.field("volume", volume);
  d.field("pitch", pitch);
  d.field("loop", loop);
  d.field("playOnAwake", playOnAwake);
  d.field("spatialBlend", spatialBlend);
  d.field("minDistance", minDistance);
  d.field("maxDistance", maxDistance);
  d.field("mute", mute);
  d.method("play", &AudioSource::play);
  d.method("stop", &AudioSource::stop);
  d.method("pause", &AudioSource::pause);
  d.method("unPause", &AudioSource::unPause);
}

AudioSystem* AudioSource::system() {
  // Only a successful lookup is remembered, so a source that found no module tries again on the
  // next call.
  if (!system_) system_ = AudioSystem::current();
  if (!system_ && !warnedNoSystem_) {
    logWarning("AudioSource on '", object()->name(), "': the engine has no audio module; it stays silent");
    warnedNoSystem_ = true;
  }
  return system_;
}

// ---- Life ---------------------------------------------------------------------------------

void AudioSource::onEnable() {
  if (AudioSystem* s = system()) s->sourceLive(this);
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  releaseAll();
  if (system_) system_->sourceGone(this);
}

void AudioSource::onRemove() {
  releaseAll();
}

void AudioSource::onFrameEnd() {
  refresh();
}

// Unlike stop(), this gives up the main voice too, so the next play() has to acquire one.
void AudioSource::releaseAll() {
  if (system_) {
    system_->releaseVoice(main_.id);
    for (auto& v : oneShots_) system_->releaseVoice(v.id);
  }
  main_ = Voice{};
  oneShots_.clear();
  clipStarted_ = false;
  userPaused_ = false;
}

// ---- Settings to voices -------------------------------------------------------------------

VoiceParams AudioSource::paramsFor(float scale) const {
  VoiceParams p;
  // Volume 0.5 with a one-shot scale of 0.5 gives 0.25. Mute only zeroes the gain; the voice runs
  // on, so unmuting does not resume from where it was muted.
  p.volume = mute ? 0.0f : unitRange(volume) * scale;
  p.pitch = pitch > 0 ? pitch : 1.0f;  // the caller keeps the last pitch while held
  // The blend acts as a switch: 0.4 is fully 2D, 0.5 fully 3D.
  p.spatial = spatialBlend >= 0.5f;
  // A 2D voice keeps the zero position, so moving its object does not trigger an apply in
  // refresh().
  if (p.spatial) p.position = transform().position();
  p.minDistance = std::max(minDistance, 0.0f);
  // The range is kept in order: minimum 10 with maximum 5 gives 10 for both.
  p.maxDistance = std::max(maxDistance, p.minDistance);
  return p;
}

bool AudioSource::shouldHold() const {
  // OpenAL refuses a pitch of 0; the game means "time stands still", so the voices hold.
  return userPaused_ || !(pitch > 0) || (system_ && system_->paused());
}

void AudioSource::startVoice(Voice& v, const AudioClipRef& c, bool oneShot) {
  // Needs system_ set and a real voice in v.id. Recording the parameters and the hold state here
  // keeps the next refresh() from sending them again.
  v.sent = paramsFor(v.scale);
  v.sent.loop = !oneShot && loop;
  v.heldByBackend = shouldHold();
  system_->backend().start(v.id, c, v.sent, 0.0f, v.heldByBackend, system_->playInfo(*this, oneShot));
  system_->noteStart();
}

void AudioSource::refresh() {
  if (!system_) return;
  AudioBackend& b = system_->backend();
  // One-shots that have finished give their voices back.
  std::erase_if(oneShots_, [&](const Voice& v) {
    // Held one-shots report Paused, not Stopped, so a pause does not cost them their voices.
    if (b.state(v.id) != VoiceState::Stopped) return false;
    system_->releaseVoice(v.id);
    return true;
  });
  const bool hold = shouldHold();
  auto push = [&](Voice& v, bool isClip) {
    VoiceParams p = paramsFor(v.scale);
    p.loop = isClip && loop;
    // A held voice keeps its last rate: started at 0.5 and then set to pitch 0, it still has 0.5
    // on record, so returning to 0.5 needs only a resume.
    if (!(pitch > 0)) p.pitch = v.sent.pitch;
    // Settings go out before the resume below, so a voice does not restart with outdated ones.
    if (!(p == v.sent)) {
      b.apply(v.id, p);
      v.sent = p;
    }
    if (hold != v.heldByBackend) {
      if (hold)
        b.pause(v.id);
      else
        b.resume(v.id);
      v.heldByBackend = hold;
    }
  };
  if (main_.id != kNoVoice) push(main_, true);
  for (auto& v : oneShots_) push(v, false);
}

// ---- Operations ---------------------------------------------------------------------------

bool AudioSource::canPlay(const char* what) {
  if (!enabledAndActive()) {
    if (!warnedNotLive_)
      logWarning("AudioSource on '", object()->name(), "' is disabled or its object inactive; ", what,
                 " is ignored");
    warnedNotLive_ = true;
    return false;
  }
  return system() != nullptr;
}

void AudioSource::play() {
  if (!canPlay("play()")) return;
  if (!clip) {
    if (!warnedNoClip_)
      logWarning("AudioSource on '", object()->name(), "' has no clip; play() does nothing");
    warnedNoClip_ = true;
    return;
  }
  // Playing again reuses the same voice, which restarts the clip from 0 instead of layering a
  // second copy.
  if (main_.id == kNoVoice) main_.id = system_->acquireVoice();
  if (main_.id == kNoVoice) return;  // every voice busy; acquireVoice logged it
  userPaused_ = false;
  clipStarted_ = true;
  startVoice(main_, clip, false);
  refresh();  // one-shots held by an earlier pause() go on with the clip
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!canPlay("playOneShot()")) return;
  if (!oneShot) {
    if (!warnedNoClip_)
      logWarning("AudioSource on '", object()->name(), "': playOneShot() was given no clip; nothing plays");
    warnedNoClip_ = true;
    return;
  }
  refresh();  // frees the voices of one-shots that have ended
  Voice v;
  if (int(oneShots_.size()) >= kMaxOneShots) {
    // New one-shots are appended, so the front is the oldest. Its voice needs no stop, because
    // start() replaces whatever it was playing.
    v.id = oneShots_.front().id;  // the oldest is cut for the new one
    oneShots_.erase(oneShots_.begin());
  } else {
    v.id = system_->acquireVoice();
    if (v.id == kNoVoice) return;
  }
  v.scale = unitRange(volumeScale);
  startVoice(v, oneShot, true);
  oneShots_.push_back(v);
}

void AudioSource::stop() {
  if (!system_) return;
  // The main voice is stopped but kept for the next play(), while one-shot voices are returned at
  // once.
  if (main_.id != kNoVoice) system_->backend().stop(main_.id);
  for (auto& v : oneShots_) system_->releaseVoice(v.id);
  oneShots_.clear();
  clipStarted_ = false;
  userPaused_ = false;
  main_.heldByBackend = false;
}

void AudioSource::pause() {
  userPaused_ = true;
  refresh();
}

void AudioSource::unPause() {
  // Clears only this source's own pause; a global pause or a pitch of 0 still holds the voices.
  userPaused_ = false;
  refresh();
}

bool AudioSource::isPlaying() const {
  // A clip held by pitch 0 or the global pause still counts as playing, since its voice is Paused;
  // only this source's own pause() makes the answer false.
  return clipStarted_ && !userPaused_ && system_ && main_.id != kNoVoice &&
         system_->backend().state(main_.id) != VoiceState::Stopped;
}

float AudioSource::time() const {
  return system_ && main_.id != kNoVoice ? system_->backend().offset(main_.id) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  // Before the first play() there is no voice, so the request is dropped and not remembered.
  if (system_ && main_.id != kNoVoice) system_->backend().setOffset(main_.id, std::max(seconds, 0.0f));
}

std::vector<VoiceId> AudioSource::oneShotVoices() const {
  std::vector<VoiceId> out;
  for (auto& v : oneShots_) out.push_back(v.id);
  return out;
}

}  // namespace qv
