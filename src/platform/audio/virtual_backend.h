#pragma once
/// Back ends with no sound output: voices advance on the frame clock (by the frame's unscaled
/// seconds times their pitch) and finish when their clip ends, exactly as a device would play
/// them. The silent one serves machines where OpenAL cannot start; the recording one is for
/// tests and remembers every play, the voices' current settings and every listener change.
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace qv {

/// Voices on a clock, no output.
class SilentAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  VoiceId createVoice() override;
  void destroyVoice(VoiceId voice) override;
  void start(VoiceId voice, const AudioClipRef& clip, const VoiceParams& params, float offsetSeconds,
             bool startPaused, const PlayInfo& info) override;
  void apply(VoiceId voice, const VoiceParams& params) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void stop(VoiceId voice) override;
  VoiceState state(VoiceId voice) const override;
  float offset(VoiceId voice) const override;
  void setOffset(VoiceId voice, float seconds) override;
  void setListener(const ListenerParams& listener) override;
  void pauseDevice() override { devicePaused_ = true; }
  void resumeDevice() override { devicePaused_ = false; }
  void advance(float realSeconds) override;

  /// Everything a voice holds now.
  struct Voice {
    bool exists = false;
    AudioClipRef clip;
    VoiceParams params;
    VoiceState state = VoiceState::Stopped;
    /// Play position, seconds of the clip.
    double offset = 0.0;
    /// Who last started it (see PlayInfo).
    uint64_t sourceId = 0;
    bool oneShot = false;
  };
  /// The voice (a default Voice with exists false for an unknown id).
  const Voice& voice(VoiceId id) const;
  /// Voices that exist.
  int voiceCount() const;
  const ListenerParams& listener() const { return listener_; }
  bool devicePaused() const { return devicePaused_; }

 protected:
  Voice* find(VoiceId id);
  std::vector<Voice> voices_;  // VoiceId = index + 1
  std::vector<VoiceId> freeIds_;
  ListenerParams listener_;
  bool devicePaused_ = false;
};

/// Silent, and remembers what played (tests).
class RecordingAudioBackend : public SilentAudioBackend {
 public:
  const char* name() const override { return "recording"; }

  /// One request to play.
  struct Play {
    VoiceId voice = kNoVoice;
    /// instanceId() of the AudioSource and the name of its object.
    uint64_t sourceId = 0;
    std::string objectName;
    /// The clip's path ("sounds/shot.wav", or "memory:<n>").
    std::string clip;
    float pitch = 1.0f;
    float volume = 1.0f;
    bool spatial = false;
    Vec3 position{0.0f};
    bool loop = false;
    bool oneShot = false;
    /// Held at the start (pitch 0, paused by the game, or all sound paused).
    bool startedPaused = false;
    int64_t frame = 0;
    double realTime = 0.0;
  };
  /// A change of who hears.
  struct ListenerChange {
    uint64_t listenerId = 0;
    Vec3 position{0.0f};
    float gain = 1.0f;
  };

  void start(VoiceId voice, const AudioClipRef& clip, const VoiceParams& params, float offsetSeconds,
             bool startPaused, const PlayInfo& info) override;
  void setListener(const ListenerParams& listener) override;

  /// Every play, oldest first.
  const std::vector<Play>& plays() const { return plays_; }
  /// Plays started by one AudioSource.
  std::vector<Play> playsOf(uint64_t sourceId) const;
  /// Each time the hearing listener changed (or the volume, or hearing stopped), oldest first.
  const std::vector<ListenerChange>& listenerChanges() const { return listenerChanges_; }
  /// Voices that are playing now (not paused, not stopped).
  std::vector<VoiceId> playingVoices() const;
  void clear() {
    plays_.clear();
    listenerChanges_.clear();
  }

 private:
  std::vector<Play> plays_;
  std::vector<ListenerChange> listenerChanges_;
};

}  // namespace qv
