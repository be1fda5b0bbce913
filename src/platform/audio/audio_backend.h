#pragma once
/// What a sound back end must provide: voices that play one clip each, one listener, and a
/// device that can be paused. The rules (pitch 0 pauses, one-shots over what plays, which
/// listener hears, global volume) live above this in AudioSystem and AudioSource, so every back
/// end behaves the same and tests of the recording back end test the real logic.
///
/// Back ends:
///   - OpenAL Soft on the default device, or on its loopback device (mixed, output discarded)
///     when the machine has no sound device;
///   - silent: voices run on a clock with no output (no device at all);
///   - recording: silent, and remembers what played, where, at which pitch and when (tests).
///
/// Positions are in the game's world axes (x right, y up, z forward); a back end converts.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/core/math.h"

namespace qv {

/// A voice of a back end. 0 is no voice.
using VoiceId = uint32_t;
inline constexpr VoiceId kNoVoice = 0;

enum class VoiceState {
  Stopped,  ///< never started, finished, or stopped
  Playing,
  Paused,  ///< started (possibly paused from the start) and holding its place
};

/// How a voice sounds. Values reaching a back end are already clamped.
struct VoiceParams {
  /// Gain 0..1, after mute and the one-shot's volume scale.
  float volume = 1.0f;
  /// Playback rate, always > 0 here (pitch 0 is a pause, handled above the back end).
  float pitch = 1.0f;
  bool loop = false;
  /// 3D: attenuated and panned from `position`; 2D: heard at the listener, unattenuated.
  bool spatial = false;
  /// World position (used when spatial; zero otherwise).
  Vec3 position{0.0f};
  /// Inverse-distance attenuation: full gain up to minDistance, gain minDistance/d beyond,
  /// no further fall-off past maxDistance. World units.
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  bool operator==(const VoiceParams&) const = default;
};

/// Who started a voice and when; back ends may keep it (the recording one does).
struct PlayInfo {
  /// instanceId() of the AudioSource component.
  uint64_t sourceId = 0;
  /// Name of the source's object.
  std::string_view objectName;
  /// A one-shot over what the source plays, or the source's own clip.
  bool oneShot = false;
  /// Engine frame count and unscaled seconds since start when it was asked to play.
  int64_t frame = 0;
  double realTime = 0.0;
};

/// The ears: the enabled listener's pose, and the global volume.
struct ListenerParams {
  /// instanceId() of the AudioListener that hears; 0 when none does (gain is then 0).
  uint64_t listenerId = 0;
  Vec3 position{0.0f};
  Vec3 forward = kForward;
  Vec3 up = kUp;
  /// Global volume 0..1 (0 when no listener is enabled).
  float gain = 1.0f;
  bool operator==(const ListenerParams&) const = default;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// "openal", "openal-loopback", "silent" or "recording".
  virtual const char* name() const = 0;

  /// A new voice, or kNoVoice when the back end has no more.
  virtual VoiceId createVoice() = 0;
  virtual void destroyVoice(VoiceId voice) = 0;
  /// Plays `clip` from `offsetSeconds` (restarting whatever the voice played). With
  /// `startPaused` the voice holds at the offset until resume().
  virtual void start(VoiceId voice, const AudioClipRef& clip, const VoiceParams& params, float offsetSeconds,
                     bool startPaused, const PlayInfo& info) = 0;
  /// Changes how a started (or stopped) voice sounds.
  virtual void apply(VoiceId voice, const VoiceParams& params) = 0;
  /// Pause holds the place; resume goes on from it (and does nothing to a stopped voice).
  virtual void pause(VoiceId voice) = 0;
  virtual void resume(VoiceId voice) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual VoiceState state(VoiceId voice) const = 0;
  /// Play position in seconds of the clip.
  virtual float offset(VoiceId voice) const = 0;
  virtual void setOffset(VoiceId voice, float seconds) = 0;

  virtual void setListener(const ListenerParams& listener) = 0;

  /// The app went to the background: everything holds until resumeDevice().
  virtual void pauseDevice() = 0;
  virtual void resumeDevice() = 0;
  /// Called once a frame with the frame's unscaled seconds. Back ends that mix on their own
  /// (a real device) ignore it; the others advance their voices by it.
  virtual void advance(float /*realSeconds*/) {}
};

/// Which back end to make.
enum class AudioBackendKind {
  /// OpenAL Soft on the default device; its loopback device when there is none; silent when
  /// OpenAL cannot start at all. Each fallback logs one line.
  Auto,
  /// OpenAL Soft on the default device only (null when there is none).
  OpenAL,
  /// OpenAL Soft's loopback device: real mixing, output discarded (null when unavailable).
  OpenALLoopback,
  Silent,
  Recording,
};

/// Makes a back end. Null (with `error` naming the reason) only for OpenAL and OpenALLoopback.
std::unique_ptr<AudioBackend> makeAudioBackend(AudioBackendKind kind, std::string* error = nullptr);

}  // namespace qv
