// The OpenAL Soft back end, and the choice of back end at start-up.
//
// [SECTION] Device       opening the default or the loopback device
// [SECTION] Voices       one OpenAL source per voice; clips uploaded once as buffers
// [SECTION] Choice       makeAudioBackend and its fallbacks
//
// OpenAL is right-handed with the listener looking down -z; the game's world looks down +z
// with x to the right. Flipping z on every position and direction keeps right on the right.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define QV_QUIET_ALSA 1
#endif

#include "platform/audio/audio_backend.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/log.h"

namespace qv {

namespace {

// ============================================================================================
// [SECTION] Device
// ============================================================================================

// Rate of the loopback mix. Its output is thrown away, so the cheapest rate that still mixes
// for real is enough.
constexpr ALCint kLoopbackRate = 22050;
// Loopback frames rendered per call, to bound the scratch buffer.
constexpr int kLoopbackChunk = 2048;
// Every this many starts, buffers of clips that are gone are freed.
constexpr int kPruneEvery = 256;

inline void toAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

const char* alErrorText(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME:
      return "invalid name";
    case AL_INVALID_ENUM:
      return "invalid enum";
    case AL_INVALID_VALUE:
      return "invalid value";
    case AL_INVALID_OPERATION:
      return "invalid operation";
    case AL_OUT_OF_MEMORY:
      return "out of memory";
    default:
      return "unknown error";
  }
}

class OpenALBackend final : public AudioBackend {
 public:
  static std::unique_ptr<OpenALBackend> open(bool loopback, std::string* error) {
    auto b = std::unique_ptr<OpenALBackend>(new OpenALBackend());
    b->loopback_ = loopback;
    if (!(loopback ? b->openLoopback(error) : b->openDefault(error))) return nullptr;
    b->context_ = alcCreateContext(b->device_, b->loopbackAttrs());
    if (!b->context_ || !alcMakeContextCurrent(b->context_)) {
      if (error) *error = "OpenAL could not create a context on the device";
      return nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    if (!loopback && alcIsExtensionPresent(b->device_, "ALC_SOFT_pause_device")) {
      b->devicePause_ =
          reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(b->device_, "alcDevicePauseSOFT"));
      b->deviceResume_ =
          reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(b->device_, "alcDeviceResumeSOFT"));
    }
    return b;
  }

  ~OpenALBackend() override {
    if (context_) {
      alcMakeContextCurrent(context_);
      for (auto& v : voices_)
        if (v.source) {
          alSourceStop(v.source);
          alSourcei(v.source, AL_BUFFER, 0);
          alDeleteSources(1, &v.source);
        }
      for (auto& [id, buf] : buffers_) alDeleteBuffers(1, &buf.name);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }

  const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }

  // ==========================================================================================
  // [SECTION] Voices
  // ==========================================================================================

  VoiceId createVoice() override {
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) return kNoVoice;  // the device has no more sources
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    for (size_t i = 0; i < voices_.size(); ++i)
      if (!voices_[i].source) {
        voices_[i] = Voice{s};
        return VoiceId(i + 1);
      }
    voices_.push_back(Voice{s});
    return VoiceId(voices_.size());
  }

  void destroyVoice(VoiceId id) override {
    if (Voice* v = find(id)) {
      alSourceStop(v->source);
      alSourcei(v->source, AL_BUFFER, 0);
      alDeleteSources(1, &v->source);
      *v = Voice{};
    }
  }

  void start(VoiceId id, const AudioClipRef& clip, const VoiceParams& params, float offsetSeconds,
             bool startPaused, const PlayInfo&) override {
    Voice* v = find(id);
    if (!v || !clip) return;
    alGetError();  // what follows is checked on its own
    ALuint buffer = bufferFor(clip);
    alSourceStop(v->source);
    v->pendingStart = false;
    if (!buffer) return;  // bufferFor logged why
    alSourcei(v->source, AL_BUFFER, ALint(buffer));
    v->clipId = clip->id();
    applyTo(v->source, params);
    alSourcef(v->source, AL_SEC_OFFSET, std::clamp(offsetSeconds, 0.0f, clip->length()));
    if (clip->frames() == 0) return;
    if (startPaused)
      v->pendingStart = true;  // played by resume(); until then it reads as paused
    else
      alSourcePlay(v->source);
    if (ALenum e = alGetError(); e != AL_NO_ERROR)
      logWarning("audio: OpenAL refused to play '", clip->path(), "' (", alErrorText(e), ")");
    if (++startsSincePrune_ >= kPruneEvery) prune();
  }

  void apply(VoiceId id, const VoiceParams& params) override {
    if (Voice* v = find(id)) applyTo(v->source, params);
  }

  void pause(VoiceId id) override {
    Voice* v = find(id);
    if (!v || v->pendingStart) return;
    if (sourceState(v->source) == AL_PLAYING) alSourcePause(v->source);
  }

  void resume(VoiceId id) override {
    Voice* v = find(id);
    if (!v) return;
    if (v->pendingStart) {
      v->pendingStart = false;
      alSourcePlay(v->source);
    } else if (sourceState(v->source) == AL_PAUSED) {
      alSourcePlay(v->source);
    }
  }

  void stop(VoiceId id) override {
    if (Voice* v = find(id)) {
      v->pendingStart = false;
      alSourceStop(v->source);
    }
  }

  VoiceState state(VoiceId id) const override {
    const Voice* v = find(id);
    if (!v) return VoiceState::Stopped;
    if (v->pendingStart) return VoiceState::Paused;
    switch (sourceState(v->source)) {
      case AL_PLAYING:
        return VoiceState::Playing;
      case AL_PAUSED:
        return VoiceState::Paused;
      default:
        return VoiceState::Stopped;
    }
  }

  float offset(VoiceId id) const override {
    const Voice* v = find(id);
    if (!v) return 0.0f;
    ALfloat s = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &s);
    return s;
  }

  void setOffset(VoiceId id, float seconds) override {
    if (Voice* v = find(id)) {
      alSourcef(v->source, AL_SEC_OFFSET, std::max(0.0f, seconds));
      alGetError();  // an offset past the end is refused; the voice keeps its place
    }
  }

  void setListener(const ListenerParams& l) override {
    ALfloat pos[3];
    ALfloat orientation[6];
    toAl(l.position, pos);
    toAl(l.forward, orientation);
    toAl(l.up, orientation + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::clamp(l.gain, 0.0f, 1.0f));
  }

  void pauseDevice() override {
    if (paused_) return;
    paused_ = true;
    if (devicePause_) {
      devicePause_(device_);
      return;
    }
    // No device pause (or a loopback device): hold every playing voice ourselves.
    heldOnPause_.clear();
    for (size_t i = 0; i < voices_.size(); ++i)
      if (voices_[i].source && !voices_[i].pendingStart && sourceState(voices_[i].source) == AL_PLAYING) {
        alSourcePause(voices_[i].source);
        heldOnPause_.push_back(VoiceId(i + 1));
      }
  }

  void resumeDevice() override {
    if (!paused_) return;
    paused_ = false;
    if (deviceResume_) {
      deviceResume_(device_);
      return;
    }
    for (VoiceId id : heldOnPause_)
      if (Voice* v = find(id); v && sourceState(v->source) == AL_PAUSED) alSourcePlay(v->source);
    heldOnPause_.clear();
  }

  void advance(float realSeconds) override {
    // A loopback device mixes only when asked; mixing a frame's worth keeps its voices on the
    // same clock as a real device (they finish when their clip ends).
    if (!loopback_ || paused_ || !(realSeconds > 0)) return;
    frameCarry_ += double(std::min(realSeconds, 1.0f)) * kLoopbackRate;
    int frames = int(frameCarry_);
    frameCarry_ -= frames;
    scratch_.resize(size_t(kLoopbackChunk) * 2);
    while (frames > 0) {
      int n = std::min(frames, kLoopbackChunk);
      renderSamples_(device_, scratch_.data(), n);
      frames -= n;
    }
  }

 private:
  struct Voice {
    ALuint source = 0;
    bool pendingStart = false;  // started paused: alSourcePlay waits for resume()
    uint64_t clipId = 0;        // the clip whose buffer is attached
  };
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    ALuint name = 0;
  };

  OpenALBackend() = default;

  bool openDefault(std::string* error) {
    device_ = alcOpenDevice(nullptr);
    if (!device_ && error) *error = "OpenAL found no default sound device";
    return device_ != nullptr;
  }

  bool openLoopback(std::string* error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      if (error) *error = "OpenAL has no loopback device (ALC_SOFT_loopback missing)";
      return false;
    }
    auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supportedFn = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples_ =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openFn || !renderSamples_) {
      if (error) *error = "OpenAL's loopback functions are missing";
      return false;
    }
    device_ = openFn(nullptr);
    if (!device_) {
      if (error) *error = "OpenAL could not open its loopback device";
      return false;
    }
    if (supportedFn && !supportedFn(device_, kLoopbackRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
      if (error) *error = "OpenAL's loopback device does not mix 16-bit stereo";
      return false;
    }
    return true;
  }

  const ALCint* loopbackAttrs() const {
    static const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                   ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,
                                   ALC_SHORT_SOFT,
                                   ALC_FREQUENCY,
                                   kLoopbackRate,
                                   0};
    return loopback_ ? attrs : nullptr;
  }

  Voice* find(VoiceId id) {
    if (id == kNoVoice || id > voices_.size() || !voices_[id - 1].source) return nullptr;
    return &voices_[id - 1];
  }
  const Voice* find(VoiceId id) const { return const_cast<OpenALBackend*>(this)->find(id); }

  static ALint sourceState(ALuint s) {
    ALint st = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &st);
    return st;
  }

  static void applyTo(ALuint s, const VoiceParams& p) {
    alSourcef(s, AL_GAIN, std::clamp(p.volume, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, std::max(p.pitch, 1e-4f));
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    ALfloat pos[3] = {0, 0, 0};
    if (p.spatial) toAl(p.position, pos);
    alSourcefv(s, AL_POSITION, pos);
    const float minD = std::max(p.minDistance, 1e-3f);
    alSourcef(s, AL_REFERENCE_DISTANCE, minD);
    alSourcef(s, AL_MAX_DISTANCE, std::max(p.maxDistance, minD));
  }

  ALuint bufferFor(const AudioClipRef& clip) {
    if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second.name;
    ALenum format = clip->channels() == 2
                        ? (clip->bitsPerSample() == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                        : (clip->bitsPerSample() == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    ALuint buf = 0;
    alGetError();
    alGenBuffers(1, &buf);
    alBufferData(buf, format, clip->data().data(), ALsizei(clip->data().size()), clip->sampleRate());
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
      logWarning("audio: OpenAL could not take the samples of '", clip->path(), "' (", alErrorText(e), ")");
      if (buf) alDeleteBuffers(1, &buf);
      alGetError();
      return 0;
    }
    buffers_[clip->id()] = Buffer{clip, buf};
    return buf;
  }

  // Frees the buffers of clips nobody holds any more, unless a voice still has one attached.
  void prune() {
    startsSincePrune_ = 0;
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      bool attached = false;
      for (auto& v : voices_) attached = attached || (v.source && v.clipId == it->first);
      if (it->second.clip.expired() && !attached) {
        alDeleteBuffers(1, &it->second.name);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  bool paused_ = false;
  LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
  LPALCDEVICEPAUSESOFT devicePause_ = nullptr;
  LPALCDEVICERESUMESOFT deviceResume_ = nullptr;
  std::vector<Voice> voices_;  // VoiceId = index + 1
  std::unordered_map<uint64_t, Buffer> buffers_;
  std::vector<VoiceId> heldOnPause_;
  std::vector<int16_t> scratch_;
  double frameCarry_ = 0.0;
  int startsSincePrune_ = 0;
};

}  // namespace

// ============================================================================================
// [SECTION] Choice
// ============================================================================================

namespace {

#ifdef QV_QUIET_ALSA
// The ALSA library's error hook, looked up at run time: the audio module does not build on ALSA,
// it only quietens the copy OpenAL Soft already has loaded.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine with no sound card OpenAL Soft writes its own error lines for the device it could
// not open, and the ALSA library under it writes a dozen more, before our one line says what
// happened and what plays instead. Both stay quiet while the device opens, unless the user set
// ALSOFT_LOGLEVEL: then OpenAL Soft and ALSA speak as they always do. OpenAL Soft reads the
// variable once, at its first call, so it is set before any alc call and removed again after.
class QuietLibraryLogs {
 public:
  QuietLibraryLogs() {
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    setEnv_ = setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;
#ifdef QV_QUIET_ALSA
    alsa_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa_) setHandler_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&ignoreAlsaError);
#endif
  }
  ~QuietLibraryLogs() {
#ifdef QV_QUIET_ALSA
    if (setHandler_) setHandler_(nullptr);  // back to ALSA's own printer for later errors
    if (alsa_) dlclose(alsa_);
#endif
    if (setEnv_) unsetenv("ALSOFT_LOGLEVEL");
  }
  QuietLibraryLogs(const QuietLibraryLogs&) = delete;
  QuietLibraryLogs& operator=(const QuietLibraryLogs&) = delete;

 private:
  bool setEnv_ = false;
#ifdef QV_QUIET_ALSA
  void* alsa_ = nullptr;
  AlsaSetErrorHandler setHandler_ = nullptr;
#endif
};

}  // namespace

std::unique_ptr<AudioBackend> makeAudioBackend(AudioBackendKind kind, std::string* error) {
  QuietLibraryLogs quiet;
  switch (kind) {
    case AudioBackendKind::OpenAL:
      return OpenALBackend::open(false, error);
    case AudioBackendKind::OpenALLoopback:
      return OpenALBackend::open(true, error);
    case AudioBackendKind::Silent:
      return std::make_unique<SilentAudioBackend>();
    case AudioBackendKind::Recording:
      return std::make_unique<RecordingAudioBackend>();
    case AudioBackendKind::Auto:
      break;
  }
  std::string why;
  if (auto b = OpenALBackend::open(false, &why)) return b;
  // A machine without a sound card (CI, a headless box) has no default device. OpenAL Soft
  // picks its output driver once per process, so asking again with ALSOFT_DRIVERS=null set now
  // would change nothing; its loopback device needs no driver and mixes the same way.
  std::string loopWhy;
  if (auto b = OpenALBackend::open(true, &loopWhy)) {
    logInfo("audio: ", why, "; playing on OpenAL's loopback device with the output discarded");
    return b;
  }
  logWarning("audio: ", why, " and ", loopWhy, "; sound is off");
  if (error) *error = why + "; " + loopWhy;
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace qv
