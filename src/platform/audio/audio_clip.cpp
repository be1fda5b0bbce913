/*
 * Turns WAV bytes or raw samples into immutable clips and shares them by path. A cached request
 * looks in two tables under one mutex, then falls back to load, which reads the asset and hands
 * its bytes to fromWav. Clips from files are held strongly until clearCache; clips from
 * fromSamples are only watched through weak pointers and live as long as someone else holds them.
 */
#include "platform/audio/audio_clip.h"

#include <bit>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/assets.h"

namespace qv {

namespace {

// Counting starts at 1, so no finished clip carries 0, the default of id_.
uint64_t nextClipId() {
  static uint64_t next = 1;
  return next++;
}

// WAV numbers are stored low byte first. Building them from single bytes gives the same value on
// any host and needs no alignment: 0x44 0xAC reads as 0xAC44, which is 44100.
uint16_t readU16(const unsigned char* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t readU32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::string baseName(const std::string& path) {
  std::string n = path;
  if (auto slash = n.find_last_of("/\\"); slash != std::string::npos) n = n.substr(slash + 1);
  // The dot > 0 test keeps a name that starts with its only dot, such as ".wav", from becoming
  // empty. Only the last extension goes: "a.b.wav" gives "a.b".
  if (auto dot = n.find_last_of('.'); dot != std::string::npos && dot > 0) n = n.substr(0, dot);
  return n;
}

bool fail(std::string* error, const std::string& path, const std::string& what) {
  if (error) *error = path + ": " + what;
  return false;
}

const char* formatTagName(uint16_t tag) {
  switch (tag) {
    case 2:
      return " (ADPCM)";
    case 3:
      return " (IEEE float)";
    case 6:
      return " (A-law)";
    case 7:
      return " (mu-law)";
    case 0x55:
      return " (MP3)";
    default:
      return "";
  }
}

// The GUID tail that every WAVE_FORMAT_EXTENSIBLE sub-format shares; the first two bytes hold
// the plain format tag.
constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Cache {
  std::mutex mutex;
  std::map<std::string, AudioClipRef, std::less<>> byPath;
  std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> madeInCode;
};
Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromWav(const std::vector<unsigned char>& bytes,
                                              const std::string& path, std::string* error) {
  const size_t size = bytes.size();
  const unsigned char* b = bytes.data();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    fail(error, path, "not a WAV file (no RIFF/WAVE header)");
    return nullptr;
  }

  bool haveFmt = false;
  uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  const unsigned char* pcm = nullptr;
  size_t pcmBytes = 0;

  // Chunks follow the 12-byte header; each is id, size, body, and a pad byte when the size is
  // odd. Unknown chunks (LIST, fact, cue ...) are skipped.
  size_t at = 12;
  // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored. The condition
  // also guarantees body <= size, which keeps the unsigned subtraction for remaining from
  // wrapping.
  while (at + 8 <= size) {
    const unsigned char* id = b + at;
    const size_t chunkSize = readU32(b + at + 4);
    const size_t body = at + 8;
    const size_t remaining = size - body;
    // This check must come before any read of the body; the fmt fields and the later copy of the
    // samples rely on the whole chunk lying inside the buffer.
    if (chunkSize > remaining) {
      fail(error, path,
           "the '" + std::string(reinterpret_cast<const char*>(id), 4) + "' chunk at byte " +
               std::to_string(at) + " claims " + std::to_string(chunkSize) + " bytes but only " +
               std::to_string(remaining) + " remain (truncated file)");
      return nullptr;
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        fail(error, path, "the fmt chunk is " + std::to_string(chunkSize) + " bytes; at least 16 are needed");
        return nullptr;
      }
      const unsigned char* f = b + body;
      tag = readU16(f);
      channels = readU16(f + 2);
      rate = readU32(f + 4);
      blockAlign = readU16(f + 12);
      bits = readU16(f + 14);
      if (tag == 0xFFFE) {
        // Extensible header: the real format is the sub-format GUID's leading tag.
        if (chunkSize < 40) {
          fail(error, path, "extensible fmt chunk is " + std::to_string(chunkSize) + " bytes; 40 are needed");
          return nullptr;
        }
        const unsigned char* guid = f + 24;
        // An unknown GUID becomes 0xFFFF, which the PCM check after the loop then rejects like any
        // other foreign tag.
        tag = std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) == 0 ? readU16(guid) : 0xFFFF;
      }
      // With several fmt chunks the last one counts, whereas the first data chunk is kept.
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0 && !pcm) {
      pcm = b + body;
      pcmBytes = chunkSize;
    }
    // A chunk at byte 12 with size 5 has its body at 20, so the next one starts at 20 + 5 + 1 =
    // 26.
    at = body + chunkSize + (chunkSize & 1);
  }

  // Validation waits until all chunks have been walked, so fmt and data may come in either order.
  if (!haveFmt) {
    fail(error, path, "no fmt chunk");
    return nullptr;
  }
  if (tag != 1) {
    fail(error, path,
         "unsupported encoding (format tag " + std::to_string(tag) + formatTagName(tag) +
             "); only PCM is supported");
    return nullptr;
  }
  if (channels != 1 && channels != 2) {
    fail(error, path, std::to_string(channels) + " channels; only mono and stereo are supported");
    return nullptr;
  }
  if (bits != 8 && bits != 16) {
    fail(error, path, std::to_string(bits) + "-bit samples; only 8-bit and 16-bit PCM are supported");
    return nullptr;
  }
  if (rate < 1 || rate > 384000) {
    fail(error, path, "sample rate " + std::to_string(rate) + " Hz is outside 1..384000");
    return nullptr;
  }
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The channel and bit checks above ensure this is
  // never 0, which the division into frames below depends on.
  const int frameBytes = channels * bits / 8;
  if (blockAlign != frameBytes) {
    fail(error, path,
         "block align " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
             " channels of " + std::to_string(bits) + " bits (" + std::to_string(frameBytes) + ")");
    return nullptr;
  }
  if (!pcm) {
    fail(error, path, "no data chunk");
    return nullptr;
  }

  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->path_ = path;
  clip->name_ = baseName(path);
  clip->sampleRate_ = int(rate);
  clip->channels_ = channels;
  clip->bits_ = bits;
  // 10 bytes of 16-bit stereo make 2 frames, and 8 bytes are copied. An empty data chunk is
  // accepted and gives a clip of 0 frames.
  clip->frames_ = int64_t(pcmBytes / size_t(frameBytes));  // a trailing partial frame is dropped
  clip->data_.assign(pcm, pcm + clip->frames_ * frameBytes);
  // Samples arrive low byte first but data() promises native order, so big-endian hosts swap each
  // pair. 8-bit samples have no byte order.
  if constexpr (std::endian::native == std::endian::big) {
    if (bits == 16)
      for (size_t i = 0; i + 1 < clip->data_.size(); i += 2) std::swap(clip->data_[i], clip->data_[i + 1]);
  }
  clip->id_ = nextClipId();
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& assetPath, std::string* error) {
  std::string readError;
  auto bytes = readAssetBytes(assetPath, &readError);
  if (!bytes) {
    fail(error, assetPath, "cannot read the sound file (" + readError + ")");
    return nullptr;
  }
  return fromWav(*bytes, assetPath, error);
}

std::shared_ptr<AudioClip> AudioClip::cached(const std::string& assetPath, std::string* error) {
  Cache& c = cache();
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.byPath.find(assetPath); it != c.byPath.end()) return it->second;
    if (auto it = c.madeInCode.find(assetPath); it != c.madeInCode.end()) {
      if (auto live = it->second.lock()) return live;
      // The dead entry is dropped here, so a later request for the same path ends at the "memory:"
      // check below with the other message.
      c.madeInCode.erase(it);
      fail(error, assetPath, "the clip made in code is gone");
      return nullptr;
    }
  }
  // Such a path never names an asset, so it must not reach load.
  if (assetPath.starts_with("memory:")) {
    fail(error, assetPath, "no clip made in code has this name");
    return nullptr;
  }
  // The lock is not held while the file is read and parsed, so other lookups need not wait for it.
  auto clip = load(assetPath, error);
  if (!clip) return nullptr;
  std::lock_guard lock(c.mutex);
  // If another thread stored the same path in the meantime, emplace keeps that entry and this clip
  // is discarded; returning it->second gives both callers the same object.
  auto [it, inserted] = c.byPath.emplace(assetPath, clip);
  return it->second;
}

void AudioClip::clearCache() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  // madeInCode is left alone: its entries own nothing, and erasing them would make live "memory:"
  // paths unresolvable.
  c.byPath.clear();
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(const std::string& name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  if ((channels != 1 && channels != 2) || sampleRate < 1 || sampleRate > 384000) return nullptr;
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->id_ = nextClipId();
  // The path is built from the unique id, not the name, so two clips with equal names do not
  // collide in the table.
  clip->path_ = "memory:" + std::to_string(clip->id_);
  clip->name_ = name;
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  clip->bits_ = 16;
  // Stereo input with 5 samples gives 2 frames and 2 * 2 * 2 = 8 bytes; the unpaired fifth sample
  // is left out.
  clip->frames_ = int64_t(samples.size() / size_t(channels));
  clip->data_.resize(size_t(clip->frames_) * size_t(channels) * 2);
  std::memcpy(clip->data_.data(), samples.data(), clip->data_.size());
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  // Forget made-in-code entries whose clips are gone, so the table stays small.
  for (auto it = c.madeInCode.begin(); it != c.madeInCode.end();)
    it = it->second.expired() ? c.madeInCode.erase(it) : std::next(it);
  c.madeInCode.emplace(clip->path_, clip);
  return clip;
}

}  // namespace qv
