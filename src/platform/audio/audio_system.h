#pragma once
/// The audio module: owns the back end and its voices, decides which listener hears, holds the
/// global volume and pause, and follows the app to the background and back.
///
///   engine.addModule<AudioSystem>();                                  // best back end
///   engine.addModule<AudioSystem>(std::make_unique<RecordingAudioBackend>());   // tests
///
/// Per frame (late update, after the components' late hooks, where each AudioSource has pushed
/// its settings): the hearing listener's pose goes to the back end, then the back end advances
/// by the frame's unscaled seconds (back ends without a device of their own).
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/engine.h"

namespace qv {

class AudioListener;
class AudioSource;

struct AudioSettings {
  /// Most voices at once, over all sources (each source's clip and each one-shot take one).
  /// A phone mixes this many comfortably; plays beyond it are dropped with one log line.
  int maxVoices = 48;
};

class AudioSystem : public EngineModule {
 public:
  /// Takes `backend`; a null one means makeAudioBackend(AudioBackendKind::Auto).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr, AudioSettings settings = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The running engine's audio module, or nullptr.
  static AudioSystem* current();

  AudioBackend& backend() { return *backend_; }
  /// The back end as B (RecordingAudioBackend in tests), or nullptr.
  template <class B>
  B* backendAs() {
    return dynamic_cast<B*>(backend_.get());
  }

  /// Global volume 0..1 (clamped; NaN reads as 0), default 1.
  void setVolume(float v);
  float volume() const { return volume_; }
  /// Pauses every source; false lets them go on from where they were.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  /// The app is in the background (suspended() ran, resumed() did not since).
  bool suspendedNow() const { return suspended_; }

  /// The listener that hears, or nullptr.
  AudioListener* hearingListener() const;
  /// Voices in use now.
  int voicesInUse() const { return int(busy_); }

  // ---- For AudioSource and AudioListener ---------------------------------------------------
  /// A voice from the pool, or kNoVoice when maxVoices are in use (logs once).
  VoiceId acquireVoice();
  /// Stops the voice and returns it to the pool.
  void releaseVoice(VoiceId voice);
  void sourceLive(AudioSource* s);
  void sourceGone(AudioSource* s);
  void listenerEnabled(AudioListener* l);
  void listenerDisabled(AudioListener* l);
  /// Who and when, for a play that starts now.
  PlayInfo playInfo(const AudioSource& s, bool oneShot) const;
  /// A source starts playing: warns once per stretch without any listener.
  void noteStart();

  // ---- EngineModule -------------------------------------------------------------------------
  void frameEnd(Engine& engine) override;
  void suspended(Engine& engine) override;
  void resumed(Engine& engine) override;

 private:
  void pushListener(bool force);

  std::unique_ptr<AudioBackend> backend_;
  AudioSettings settings_;
  std::vector<VoiceId> freeVoices_;
  size_t created_ = 0;
  size_t busy_ = 0;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;  // enabled ones, oldest enable first
  ListenerParams sent_;
  float volume_ = 1.0f;
  bool paused_ = false;
  bool suspended_ = false;
  bool warnedFull_ = false;
  bool warnedSeveral_ = false;
  bool warnedNoListener_ = false;
};

/// Registers AudioSource and AudioListener with the type registry.
void registerAudioTypes();

}  // namespace qv
