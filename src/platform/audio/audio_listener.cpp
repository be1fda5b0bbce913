/*
 * Passes the listener's calls on to the current AudioSystem, which is looked up on each call, so
 * the volume, the pause and the choice of listener are not stored here. Without a module, queries
 * return defaults quietly, while setters and onEnable go through systemOrWarn.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"

namespace qv {

namespace {
// Shared by all listeners and actions, so only the first failing call is logged.
bool warnedNoModule = false;

AudioSystem* systemOrWarn(const char* what) {
  AudioSystem* s = AudioSystem::current();
  if (!s && !warnedNoModule) {
    logWarning("AudioListener: the engine has no audio module; ", what, " does nothing");
    warnedNoModule = true;
  }
  return s;
}
}  // namespace

float AudioListener::volume() {
  AudioSystem* s = AudioSystem::current();
  return s ? s->volume() : 1.0f;
}

void AudioListener::setVolume(float v) {
  if (AudioSystem* s = systemOrWarn("setting the volume")) s->setVolume(v);
}

bool AudioListener::pause() {
  AudioSystem* s = AudioSystem::current();
  return s && s->paused();
}

void AudioListener::setPause(bool paused) {
  if (AudioSystem* s = systemOrWarn("pausing")) s->setPaused(paused);
}

bool AudioListener::isHearing() const {
  AudioSystem* s = AudioSystem::current();
  return s && s->hearingListener() == this;
}

void AudioListener::onEnable() {
  if (AudioSystem* s = systemOrWarn("a listener")) s->listenerEnabled(this);
}

void AudioListener::onDisable() {
  // Leaving without a module needs no warning.
  if (AudioSystem* s = AudioSystem::current()) s->listenerDisabled(this);
}

}  // namespace qv
