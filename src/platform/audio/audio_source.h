#pragma once
/// A component that plays sound clips from its object.
///
/// It plays its own `clip` (play, pause, stop, `time`) and any number of one-shots over it
/// (playOneShot), each on its own voice. Volume, pitch, position and the 3D settings are read
/// every frame after the frame hooks (and at once when something starts), and apply to the
/// clip and to every one-shot still sounding, so a pitch that follows the time scale bends the
/// tail of a shot too. A pitch of 0 (or below) holds everything where it is, and sound goes
/// on from there when the pitch rises above 0 again.
///
/// Disabling the component or deactivating its object stops what it plays; enabling it again
/// plays the clip when `playOnAwake` is set.
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace qv {

class AudioSystem;

class AudioSource : public Component {
  QV_COMPONENT(AudioSource)
 public:
  // ---- Fields (scene files use these names) ----------------------------------------------
  /// What play() plays. Empty: play() does nothing (one log line).
  AudioClipRef clip;
  /// 0..1 (clamped). Scales the clip and every one-shot.
  float volume = 1.0f;
  /// Playback rate: 1 normal, 0.5 half speed and an octave down. 0 or less pauses (see above).
  float pitch = 1.0f;
  /// The clip starts over when it ends (one-shots never loop).
  bool loop = false;
  /// Plays the clip whenever the component goes live (scene start, enable, activation).
  bool playOnAwake = true;
  /// 0 = 2D (heard at the listener, no panning or fall-off), 1 = 3D from the object's position.
  /// Values of 0.5 and above count as 3D.
  float spatialBlend = 0.0f;
  /// 3D fall-off: full volume within minDistance, then volume * minDistance / distance,
  /// constant beyond maxDistance. World units; defaults 1 and 500.
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  /// Silences without stopping: the clip goes on, unheard.
  bool mute = false;

  // ---- Operations -----------------------------------------------------------------------
  /// Plays `clip` from the start (restarting it if it plays; one-shots go on).
  void play();
  /// Plays `oneShot` once over whatever the source plays, without cutting it, at
  /// volume * `volumeScale` (0..1). At most kMaxOneShots sound at once per source; another cuts
  /// the oldest. A null clip does nothing (one log line).
  void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
  /// Stops the clip and every one-shot.
  void stop();
  /// Holds the clip and every one-shot where they are; unPause() goes on.
  void pause();
  void unPause();
  /// The clip is playing: started and not finished, stopped or paused by pause(). A pitch of 0
  /// or a global pause does not count as stopping it. One-shots do not count.
  bool isPlaying() const;
  /// Position in the clip, seconds (0 when not started).
  float time() const;
  /// Moves the clip's play position (clamped to the clip's length).
  void setTime(float seconds);

  /// One-shots still sounding (or held) on this source.
  int oneShotCount() const { return int(oneShots_.size()); }
  /// The voice of the clip (kNoVoice before the first play) and of the one-shots (tests).
  VoiceId clipVoice() const { return main_.id; }
  std::vector<VoiceId> oneShotVoices() const;

  /// Most one-shots sounding at once on one source.
  static constexpr int kMaxOneShots = 8;

  void describe(Describer& d) override;
  void onEnable() override;
  void onDisable() override;
  void onFrameEnd() override;
  void onRemove() override;

 private:
  friend class AudioSystem;
  struct Voice {
    VoiceId id = kNoVoice;
    float scale = 1.0f;          // one-shot volume scale
    VoiceParams sent;            // what the back end has
    bool heldByBackend = false;  // paused in the back end
  };
  AudioSystem* system();
  VoiceParams paramsFor(float scale) const;
  bool shouldHold() const;
  void startVoice(Voice& v, const AudioClipRef& c, bool oneShot);
  /// Pushes changed settings and the held state to every voice; lets finished one-shots go.
  void refresh();
  void releaseAll();
  bool canPlay(const char* what);

  Voice main_;
  std::vector<Voice> oneShots_;  // oldest first
  bool clipStarted_ = false;     // play() ran and stop() did not since
  bool userPaused_ = false;
  bool warnedNoClip_ = false;
  bool warnedNotLive_ = false;
  AudioSystem* system_ = nullptr;
  bool warnedNoSystem_ = false;
};

}  // namespace qv
