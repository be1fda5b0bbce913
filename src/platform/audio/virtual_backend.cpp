/*
 * Simulates audio voices without a device: each voice is a slot with a clip, settings, a state and
 * a position, and advance moves the positions of playing voices and ends or wraps them at the
 * clip's end. An id is the slot's index plus one, and destroyed slots wait on a free list for the
 * next createVoice. Calls that change a voice look it up through find and do nothing when it does
 * not exist. The recording variant runs the same simulation and also logs plays and listener
 * changes.
 */
#include "platform/audio/virtual_backend.h"

#include <algorithm>
#include <cmath>

namespace qv {

// ---- SilentAudioBackend -------------------------------------------------------------------

VoiceId SilentAudioBackend::createVoice() {
  // Reuses the slot freed last: after creating voices 1 and 2 and destroying 1, the next voice is
  // 1 again, not 3.
  if (!freeIds_.empty()) {
    VoiceId id = freeIds_.back();
    freeIds_.pop_back();
    voices_[id - 1] = Voice{};
    voices_[id - 1].exists = true;
    return id;
  }
  voices_.push_back(Voice{});
  voices_.back().exists = true;
  return VoiceId(voices_.size());
}

void SilentAudioBackend::destroyVoice(VoiceId id) {
  if (Voice* v = find(id)) {
    *v = Voice{};
    freeIds_.push_back(id);
  }
}

// The pointer leads into voices_, so a createVoice that grows the vector can invalidate it.
SilentAudioBackend::Voice* SilentAudioBackend::find(VoiceId id) {
  if (id == kNoVoice || id > voices_.size() || !voices_[id - 1].exists) return nullptr;
  return &voices_[id - 1];
}

const SilentAudioBackend::Voice& SilentAudioBackend::voice(VoiceId id) const {
  static const Voice none{};
  if (id == kNoVoice || id > voices_.size()) return none;
  return voices_[id - 1];
}

int SilentAudioBackend::voiceCount() const {
  int n = 0;
  for (auto& v : voices_) n += v.exists ? 1 : 0;
  return n;
}

void SilentAudioBackend::start(VoiceId id, const AudioClipRef& clip, const VoiceParams& params,
                               float offsetSeconds, bool startPaused, const PlayInfo& info) {
  Voice* v = find(id);
  if (!v || !clip) return;
  v->clip = clip;
  v->params = params;
  // An offset beyond the clip is pulled back to its end, where the next advance at normal pitch
  // stops the voice or wraps it when it loops.
  v->offset = std::clamp(double(offsetSeconds), 0.0, double(clip->length()));
  v->state = startPaused ? VoiceState::Paused : VoiceState::Playing;
  v->sourceId = info.sourceId;
  v->oneShot = info.oneShot;
  // An empty clip has nothing to play.
  if (clip->frames() == 0) v->state = VoiceState::Stopped;
}

void SilentAudioBackend::apply(VoiceId id, const VoiceParams& params) {
  if (Voice* v = find(id)) v->params = params;
}

void SilentAudioBackend::pause(VoiceId id) {
  if (Voice* v = find(id); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void SilentAudioBackend::resume(VoiceId id) {
  if (Voice* v = find(id); v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
}

void SilentAudioBackend::stop(VoiceId id) {
  if (Voice* v = find(id)) {
    v->state = VoiceState::Stopped;
    v->offset = 0.0;
  }
}

VoiceState SilentAudioBackend::state(VoiceId id) const {
  return voice(id).state;
}

float SilentAudioBackend::offset(VoiceId id) const {
  return float(voice(id).offset);
}

void SilentAudioBackend::setOffset(VoiceId id, float seconds) {
  Voice* v = find(id);
  if (!v || !v->clip) return;
  v->offset = std::clamp(double(seconds), 0.0, double(v->clip->length()));
}

void SilentAudioBackend::setListener(const ListenerParams& listener) {
  listener_ = listener;
}

void SilentAudioBackend::advance(float realSeconds) {
  // Written as a negation so that a NaN duration is refused along with zero and negative ones.
  if (devicePaused_ || !(realSeconds > 0)) return;
  for (auto& v : voices_) {
    if (!v.exists || v.state != VoiceState::Playing || !v.clip) continue;
    const double length = v.clip->length();
    v.offset += double(realSeconds) * v.params.pitch;
    if (v.offset < length) continue;
    if (v.params.loop && length > 0) {
      // Keeps the overshoot so loops stay in time: in a 2 second clip, 1.9 plus 0.3 gives 0.2. A
      // step longer than several loops still lands inside the clip.
      v.offset = std::fmod(v.offset, length);
    } else {
      v.state = VoiceState::Stopped;
      v.offset = 0.0;
    }
  }
}

// ---- RecordingAudioBackend ----------------------------------------------------------------

void RecordingAudioBackend::start(VoiceId id, const AudioClipRef& clip, const VoiceParams& params,
                                  float offsetSeconds, bool startPaused, const PlayInfo& info) {
  SilentAudioBackend::start(id, clip, params, offsetSeconds, startPaused, info);
  // The base call ignores a missing voice or a null clip, so neither is logged. An empty clip is
  // logged although its voice stops at once.
  if (!find(id) || !clip) return;
  Play p;
  p.voice = id;
  p.sourceId = info.sourceId;
  p.objectName = std::string(info.objectName);
  p.clip = clip->path();
  p.pitch = params.pitch;
  p.volume = params.volume;
  p.spatial = params.spatial;
  p.position = params.position;
  p.loop = params.loop;
  p.oneShot = info.oneShot;
  p.startedPaused = startPaused;
  p.frame = info.frame;
  p.realTime = info.realTime;
  plays_.push_back(std::move(p));
}

void RecordingAudioBackend::setListener(const ListenerParams& listener) {
  // Compared before the base call overwrites listener_. A listener that merely moves adds no
  // entry.
  const bool changed = listener.listenerId != listener_.listenerId || listener.gain != listener_.gain;
  SilentAudioBackend::setListener(listener);
  if (changed) listenerChanges_.push_back({listener.listenerId, listener.position, listener.gain});
}

std::vector<RecordingAudioBackend::Play> RecordingAudioBackend::playsOf(uint64_t sourceId) const {
  std::vector<Play> out;
  for (auto& p : plays_)
    if (p.sourceId == sourceId) out.push_back(p);
  return out;
}

std::vector<VoiceId> RecordingAudioBackend::playingVoices() const {
  std::vector<VoiceId> out;
  // Walks the slots, so the ids come out ascending, not in the order the voices started.
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].exists && voices_[i].state == VoiceState::Playing) out.push_back(VoiceId(i + 1));
  return out;
}

}  // namespace qv
