/*
 * Hands out a limited pool of back-end voices, chooses the listener that hears, and passes its
 * pose and the global volume to the back end. Sources and listeners are kept as refs that can turn
 * empty, so walks over them test each entry and registering or removing one also clears out dead
 * ones. Listener and volume changes are pushed at once and checked again every frame, before the
 * back end advances. Global pause works through the sources, while app suspension acts on the
 * whole device.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/core/reflect.h"

namespace qv {

namespace {
float clampVolume(float v) {
  return v > 0 ? std::min(v, 1.0f) : 0.0f;
}  // NaN -> 0
}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, AudioSettings settings)
    : backend_(std::move(backend)), settings_(settings) {
  if (!backend_) backend_ = makeAudioBackend(AudioBackendKind::Auto);
  // A limit of 0 or -5 becomes 1; acquireVoice() casts it to size_t, where a negative number would
  // turn into a huge limit.
  settings_.maxVoices = std::max(settings_.maxVoices, 1);
  // Listeners that went live before the module existed still count (in scene order).
  if (Engine* e = Engine::tryGet())
    for (AudioListener* l : e->scene().all<AudioListener>())
      if (l->enabledAndActive()) listeners_.emplace_back(l);
  // Forced, because a pose equal to the default sent_ would otherwise be skipped and the back end
  // would never get its first state.
  pushListener(true);
}

AudioSystem::~AudioSystem() {
  // Components have gone before modules (Engine tears the scene down first); what is left in
  // the pool goes with the back end.
  for (VoiceId v : freeVoices_) backend_->destroyVoice(v);
}

AudioSystem* AudioSystem::current() {
  Engine* e = Engine::tryGet();
  return e ? e->module<AudioSystem>() : nullptr;
}

void AudioSystem::setVolume(float v) {
  volume_ = clampVolume(v);
  pushListener(false);
}

void AudioSystem::setPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  // Runs after paused_ changes, so a refresh() that asks paused() sees the new value.
  for (size_t i = 0; i < sources_.size(); ++i)
    if (AudioSource* s = sources_[i].get()) s->refresh();
}

AudioListener* AudioSystem::hearingListener() const {
  // Walks from the newest enable back: with A enabled, then B, B hears, and A takes over again
  // when B goes.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (AudioListener* l = it->get(); l && l->enabledAndActive()) return l;
  return nullptr;
}

// Reuses a free voice before creating one. created_ never falls, as released voices stay in the
// pool: with maxVoices 2, a third acquire fails until a release. A voice the back end refuses is
// not counted, so a later call tries again.
VoiceId AudioSystem::acquireVoice() {
  VoiceId v = kNoVoice;
  if (!freeVoices_.empty()) {
    v = freeVoices_.back();
    freeVoices_.pop_back();
  } else if (created_ < size_t(settings_.maxVoices)) {
    v = backend_->createVoice();
    if (v != kNoVoice) ++created_;
  }
  if (v == kNoVoice) {
    if (!warnedFull_)
      logWarning("audio: all ", busy_, " voices are in use; further sounds are dropped until one ends");
    warnedFull_ = true;
    return kNoVoice;
  }
  ++busy_;
  return v;
}

// Call once per acquired voice; releasing it twice would put the same id in the pool twice and
// hand it to two users.
void AudioSystem::releaseVoice(VoiceId v) {
  if (v == kNoVoice) return;
  backend_->stop(v);
  freeVoices_.push_back(v);
  if (busy_ > 0) --busy_;
}

void AudioSystem::sourceLive(AudioSource* s) {
  // Removing first keeps a single entry when a source reports live twice.
  sourceGone(s);
  sources_.emplace_back(s);
}

void AudioSystem::sourceGone(AudioSource* s) {
  std::erase_if(sources_, [s](const Ref<AudioSource>& r) { return !r || r.get() == s; });
}

void AudioSystem::listenerEnabled(AudioListener* l) {
  // Enabling again moves the listener to the end, which makes it the one that hears.
  std::erase_if(listeners_, [l](const Ref<AudioListener>& r) { return !r || r.get() == l; });
  listeners_.emplace_back(l);
  int enabled = 0;
  for (auto& r : listeners_) enabled += r && r->enabledAndActive() ? 1 : 0;
  if (enabled > 1 && !warnedSeveral_) {
    logWarning("audio: ", enabled, " audio listeners are enabled; the most recently enabled one, on '",
               l->object()->name(), "', hears");
    warnedSeveral_ = true;
  }
  // Rearms noteStart(), so a later stretch without a listener is logged again.
  warnedNoListener_ = false;
  pushListener(false);
}

void AudioSystem::listenerDisabled(AudioListener* l) {
  std::erase_if(listeners_, [l](const Ref<AudioListener>& r) { return !r || r.get() == l; });
  pushListener(false);
}

PlayInfo AudioSystem::playInfo(const AudioSource& s, bool oneShot) const {
  PlayInfo info;
  info.sourceId = s.instanceId();
  info.objectName = s.object()->name();
  info.oneShot = oneShot;
  if (Engine* e = Engine::tryGet()) {
    info.frame = e->clocks().frameCount;
    info.realTime = e->clocks().realTime;
  }
  return info;
}

void AudioSystem::noteStart() {
  if (warnedNoListener_ || hearingListener()) return;
  logWarning("audio: a sound starts but no AudioListener is enabled, so nothing is heard");
  warnedNoListener_ = true;
}

void AudioSystem::pushListener(bool force) {
  ListenerParams p;
  if (AudioListener* l = hearingListener()) {
    const Transform& t = l->transform();
    p.listenerId = l->instanceId();
    p.position = t.position();
    p.forward = t.forward();
    p.up = t.up();
    p.gain = volume_;
  } else {
    // No listener means silence through zero gain; voices keep running and are heard once one is
    // enabled.
    p.gain = 0.0f;
  }
  if (!force && p == sent_) return;
  backend_->setListener(p);
  sent_ = p;
}

void AudioSystem::frameEnd(Engine& engine) {
  PhaseTimer timer(FramePhase::Audio);
  pushListener(false);
  if (!suspended_) backend_->advance(engine.clocks().realFrameTime);
}

void AudioSystem::suspended(Engine&) {
  // Independent of paused_, so returning to the foreground does not lift a global pause.
  if (suspended_) return;
  suspended_ = true;
  backend_->pauseDevice();
}

void AudioSystem::resumed(Engine&) {
  if (!suspended_) return;
  suspended_ = false;
  backend_->resumeDevice();
}

void registerAudioTypes() {
  TypeRegistry::instance().add<AudioSource>();
  TypeRegistry::instance().add<AudioListener>();
}

}  // namespace qv
