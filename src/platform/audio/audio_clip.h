#pragma once
/// Sound clips: PCM sample data read from WAV assets, shared by path.
///
/// Scene files name clips by asset path ("sounds/shot.wav"); the FieldCodec below loads them
/// through the shared cache, so every field naming the same path shares one AudioClip. Clips
/// made in code get a path "memory:<n>" that the cache resolves while the clip is alive, so a
/// template copy of a component keeps them too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace qv {

/// An immutable sound: interleaved PCM frames at a sample rate.
class AudioClip {
 public:
  /// Parses a RIFF/WAVE file held in memory: PCM, 8-bit (unsigned) or 16-bit (signed), mono or
  /// stereo, any sample rate (1..384000 Hz). Anything else returns null and puts into `error`
  /// a message that starts with `path` and says what is wrong.
  static std::shared_ptr<AudioClip> fromWav(const std::vector<unsigned char>& bytes, const std::string& path,
                                            std::string* error = nullptr);
  /// Reads and parses a WAV asset (via readAssetBytes). Null with `error` on failure.
  static std::shared_ptr<AudioClip> load(const std::string& assetPath, std::string* error = nullptr);
  /// Like load, but shares one clip per path for the run of the app (the FieldCodec uses it).
  /// Also resolves the "memory:<n>" paths of live clips made in code. Failures are not cached.
  static std::shared_ptr<AudioClip> cached(const std::string& assetPath, std::string* error = nullptr);
  /// Drops the cache's references (clips still held by fields stay alive).
  static void clearCache();
  /// A clip made in code from signed 16-bit samples (interleaved when `channels` is 2).
  /// `channels` is 1 or 2 and `sampleRate` 1..384000; out-of-range values give null.
  static std::shared_ptr<AudioClip> fromSamples(const std::string& name, int sampleRate, int channels,
                                                std::vector<int16_t> samples);

  /// Asset path it was loaded from, or "memory:<n>" for a clip made in code.
  const std::string& path() const { return path_; }
  /// File name without folder and extension ("shot" for "sounds/shot.wav"), or the given name.
  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  /// 1 (mono) or 2 (stereo, left first).
  int channels() const { return channels_; }
  /// 8 (unsigned, 128 is silence) or 16 (signed, native byte order).
  int bitsPerSample() const { return bits_; }
  /// Sample frames (one sample per channel each).
  int64_t frames() const { return frames_; }
  /// Length in seconds (frames / sample rate).
  float length() const { return sampleRate_ > 0 ? float(double(frames_) / sampleRate_) : 0.0f; }
  /// The PCM bytes, frames() * channels() * bitsPerSample() / 8 of them.
  const std::vector<uint8_t>& data() const { return data_; }
  /// Unique for the run of the app; back ends key their uploaded copies by it.
  uint64_t id() const { return id_; }

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip() = default;
  std::string path_;
  std::string name_;
  int sampleRate_ = 0;
  int channels_ = 0;
  int bits_ = 0;
  int64_t frames_ = 0;
  std::vector<uint8_t> data_;
  uint64_t id_ = 0;
};

/// Shared clip handle used by component fields. Empty means no clip.
using AudioClipRef = std::shared_ptr<AudioClip>;

/// Scene files name a clip by asset path, or null for none. A path that does not load is an
/// error naming the file and the reason.
template <>
struct FieldCodec<AudioClipRef> : AssetCodec<AudioClipRef> {
  static const char* name() { return "a sound clip path"; }
};

}  // namespace qv
