// Sound files (sounds/*.wav).
#include "fuzz/targets/targets.h"
#include "platform/audio/audio_clip.h"

namespace qv::fuzz {

int wav(const uint8_t* data, size_t size) {
  setUp();
  const std::vector<unsigned char> bytes(data, data + size);
  std::string error;
  auto clip = AudioClip::fromWav(bytes, "sounds/input.wav", &error);
  if (!clip) {
    expectMessage("wav", error, "AudioClip::fromWav");
    return 0;
  }
  // The byte count follows from the clip's own format: 100 stereo frames of 16 bits make 100 * 2 *
  // 16 / 8 = 400. Dividing by 8 comes last, and the buffer size is cast so both sides compare as
  // signed.
  const int64_t want = clip->frames() * clip->channels() * clip->bitsPerSample() / 8;
  if (int64_t(clip->data().size()) != want) fail("wav", "sample data does not match the frame count");
  if (clip->channels() < 1 || clip->channels() > 2 || clip->sampleRate() < 1 || clip->sampleRate() > 384000)
    fail("wav", "clip accepted with an unsupported format");
  return 0;
}

}  // namespace qv::fuzz
