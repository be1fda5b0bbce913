// WAV parsing, the clip cache, the field codec, and the generated game sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"

#include <cctype>

using namespace qv;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, as WAV needs, whatever the host's own order: 0x1234 gives 0x34, 0x12.
// Bits above 16 are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Takes exactly four characters and no terminator, so id must hold at least four; "fmt " needs its
// trailing space.
void putId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

/// A WAV file in memory; every field can be set wrong on purpose.
struct Wav {
  // The defaults describe a valid file: mono, 16-bit, 22050 Hz, with 40 data bytes, which make 20
  // frames.
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: right for channels and bits
  // Declared size of the fmt chunk. The 16 basic bytes are written whatever it says, so 12 gives a
  // chunk that understates itself, and 18 adds two zero bytes. Not used when extensible is set.
  uint32_t fmtSize = 16;
  // Moves the real format tag to subTag and puts 0xFFFE in its old place.
  bool extensible = false;
  uint16_t subTag = 1;
  Bytes data = Bytes(40, 0x11);
  int dataSizeDelta = 0;  // added to the data chunk's declared size
  bool withFmt = true;
  bool withData = true;
  Bytes before;  // chunks placed before fmt

  // Writes the chunks in file order: RIFF header, before, fmt, data. The header's size is filled
  // in last, when the total is known.
  Bytes build() const {
    Bytes b;
    putId(b, "RIFF");
    put32(b, 0);  // patched below
    putId(b, "WAVE");
    b.insert(b.end(), before.begin(), before.end());
    if (withFmt) {
      const uint32_t size = extensible ? 40 : fmtSize;
      putId(b, "fmt ");
      put32(b, size);
      put16(b, extensible ? 0xFFFE : tag);
      put16(b, channels);
      put32(b, rate);
      // Bytes per frame: 2 channels of 16 bits give 4. The division is whole, so 4-bit mono gives
      // 0.
      const uint16_t align = blockAlign >= 0 ? uint16_t(blockAlign) : uint16_t(channels * bits / 8);
      put32(b, rate * align);
      put16(b, align);
      put16(b, bits);
      if (extensible) {
        // Size of what follows: 2 + 4 + 2 + 14 = 22 bytes. With this field's own 2 bytes and the
        // 16 basic ones that makes the 40 declared above.
        put16(b, 22);
        put16(b, bits);
        put32(b, 0);
        // The tag and the 14 bytes of tail together fill the 16-byte sub-format id.
        put16(b, subTag);
        const unsigned char tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 14);
      } else {
        for (uint32_t i = 16; i < size; ++i) b.push_back(0);
      }
    }
    if (withData) {
      putId(b, "data");
      put32(b, uint32_t(int(data.size()) + dataSizeDelta));
      b.insert(b.end(), data.begin(), data.end());
    }
    // The size counts what follows it, so the 8 bytes of "RIFF" and the size itself are left out:
    // the default file has 84 bytes and stores 76.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
  }
};

/// An odd-sized chunk (with its pad byte) that a parser must step over.
Bytes listChunk() {
  Bytes b;
  putId(b, "LIST");
  put32(b, 5);
  for (int i = 0; i < 5; ++i) b.push_back('x');
  // The pad byte is not in the declared 5, so the chunk takes 14 bytes. A parser that steps by the
  // declared size alone lands one byte early and misses the fmt id.
  b.push_back(0);
  return b;
}

/// A WAV description changed by `edit` from the defaults.
template <class F>
Wav wav(F edit) {
  Wav w;
  edit(w);
  return w;
}

/// Test names from a case's `what`: letters and digits kept, the rest '_'.
const auto caseName = [](const auto& info) {
  // GoogleTest takes only letters, digits and underscores in these names and wants them unique:
  // "24-bit" becomes 24_bit. Works for any case type with a `what` field.
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
};

}  // namespace

// A file and the values the clip must report for it. frames counts whole frames: data bytes /
// (channels * bits / 8).
struct GoodWav {
  const char* what;
  Wav wav;
  int channels, bits, rate;
  int64_t frames;
};

// GoogleTest finds this by argument type and prints the name of the case instead of the raw bytes
// of the struct.
void PrintTo(const GoodWav& c, std::ostream* os) {
  *os << c.what;
}

class WavAccepts : public ::testing::TestWithParam<GoodWav> {};

TEST_P(WavAccepts, ReadsFormatFramesAndSamples) {
  const GoodWav& c = GetParam();
  std::string error;
  auto clip = AudioClip::fromWav(c.wav.build(), "sounds/ok.wav", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels(), c.channels);
  EXPECT_EQ(clip->bitsPerSample(), c.bits);
  EXPECT_EQ(clip->sampleRate(), c.rate);
  EXPECT_EQ(clip->frames(), c.frames);
  EXPECT_FLOAT_EQ(clip->length(), float(double(c.frames) / c.rate));
  // Only whole frames are kept: the 42 bytes of "partial frame" leave 10 frames of 4 bytes, 40 in
  // all.
  EXPECT_EQ(clip->data().size(), size_t(c.frames * c.channels * c.bits / 8));
  EXPECT_TRUE(std::equal(clip->data().begin(), clip->data().end(), c.wav.data.begin()));
  EXPECT_EQ(clip->name(), "ok");
  EXPECT_EQ(clip->path(), "sounds/ok.wav");
}

// The same 40 bytes give 20, 40, 10 and 20 frames in the first four cases, at 2, 1, 4 and 2 bytes
// a frame.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavAccepts,
    ::testing::Values(GoodWav{"mono16", Wav(), 1, 16, 22050, 20},
                      GoodWav{"mono8", wav([](Wav& w) {
                                w.rate = 8000;
                                w.bits = 8;
                              }),
                              1, 8, 8000, 40},
                      GoodWav{"stereo16", wav([](Wav& w) {
                                w.channels = 2;
                                w.rate = 44100;
                              }),
                              2, 16, 44100, 10},
                      GoodWav{"stereo8", wav([](Wav& w) {
                                w.channels = 2;
                                w.rate = 11025;
                                w.bits = 8;
                              }),
                              2, 8, 11025, 20},
                      GoodWav{"odd rate", wav([](Wav& w) { w.rate = 12345; }), 1, 16, 12345, 20},
                      GoodWav{"extensible pcm", wav([](Wav& w) { w.extensible = true; }), 1, 16, 22050, 20},
                      GoodWav{"long fmt and a chunk before it", wav([](Wav& w) {
                                w.fmtSize = 18;
                                w.before = listChunk();
                              }),
                              1, 16, 22050, 20},
                      // A trailing half frame is dropped, not read past.
                      GoodWav{"partial frame", wav([](Wav& w) {
                                w.channels = 2;
                                w.data = Bytes(42, 0x22);
                              }),
                              2, 16, 22050, 10}),
    caseName);

// Holds the finished bytes, not a Wav, so that input which is no WAV at all fits in too. says is a
// part of the expected message.
struct BadWav {
  const char* what;
  Bytes bytes;
  const char* says;
};

void PrintTo(const BadWav& c, std::ostream* os) {
  *os << c.what;
}

class WavRejects : public ::testing::TestWithParam<BadWav> {};

// The message must begin with the path given to fromWav and also hold the case's own text.
TEST_P(WavRejects, NamesTheFileAndTheFault) {
  const BadWav& c = GetParam();
  std::string error;
  auto clip = AudioClip::fromWav(c.bytes, "sounds/bad.wav", &error);
  EXPECT_FALSE(clip);
  EXPECT_EQ(error.rfind("sounds/bad.wav: ", 0), 0u) << error;
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// In "truncated" the data chunk declares 1040 bytes and 40 follow: that is refused, whereas the
// partial last frame among the good files is accepted.
INSTANTIATE_TEST_SUITE_P(
    Faults, WavRejects,
    ::testing::Values(
        BadWav{"empty", Bytes{}, "not a WAV file"},
        BadWav{"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        BadWav{"float", wav([](Wav& w) {
                          w.tag = 3;
                          w.bits = 32;
                        }).build(),
               "format tag 3 (IEEE float)"},
        BadWav{"extensible float", wav([](Wav& w) {
                                     w.bits = 32;
                                     w.extensible = true;
                                     // The message has to give this tag and not the outer 0xFFFE,
                                     // so the parser must look into the extension.
                                     w.subTag = 3;
                                   }).build(),
               "format tag 3"},
        BadWav{"adpcm", wav([](Wav& w) {
                          w.tag = 2;
                          w.bits = 4;
                        }).build(),
               "only PCM"},
        BadWav{"24-bit", wav([](Wav& w) {
                           w.bits = 24;
                           // 30 bytes are ten whole 24-bit frames, so the sample size is the only
                           // fault.
                           w.data = Bytes(30, 1);
                         }).build(),
               "24-bit samples"},
        BadWav{"six channels", wav([](Wav& w) { w.channels = 6; }).build(), "6 channels"},
        BadWav{"rate 0", wav([](Wav& w) { w.rate = 0; }).build(), "sample rate 0"},
        BadWav{"block align", wav([](Wav& w) { w.blockAlign = 3; }).build(), "block align 3"},
        BadWav{"short fmt", wav([](Wav& w) { w.fmtSize = 12; }).build(), "fmt chunk is 12 bytes"},
        BadWav{"no fmt", wav([](Wav& w) { w.withFmt = false; }).build(), "no fmt chunk"},
        BadWav{"no data", wav([](Wav& w) { w.withData = false; }).build(), "no data chunk"},
        BadWav{"truncated", wav([](Wav& w) { w.dataSizeDelta = 1000; }).build(), "truncated"}),
    caseName);

// Every clip a scene can name: the generator's output must load as its real format and not
// be silence.
TEST(GameSounds, GeneratedFilesLoadAndAreNotSilent) {
  setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
  for (const char* name : {"shot", "bolt_start", "bolt_end", "reload_start", "reload_end", "case_1", "case_2",
                           "case_3", "impact_flesh", "impact_concrete", "whoosh", "click", "tick"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto clip = AudioClip::load(std::string("sounds/") + name + ".wav", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->bitsPerSample(), 16);
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LT(clip->length(), 1.5f);
    int peak = 0;
    // Read as 16-bit samples; in a mono clip frames() is also the number of samples.
    const auto* s = reinterpret_cast<const int16_t*>(clip->data().data());
    for (int64_t i = 0; i < clip->frames(); ++i) peak = std::max(peak, std::abs(int(s[i])));
    EXPECT_GT(peak, 8000);
  }
}

TEST(ClipAsset, MissingFileNamesIt) {
  setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
  std::string error;
  // A failed load returns null with the reason in error; nothing is thrown.
  EXPECT_FALSE(AudioClip::cached("sounds/no_such_sound.wav", &error));
  EXPECT_EQ(error.rfind("sounds/no_such_sound.wav: cannot read", 0), 0u) << error;
}

TEST(ClipAsset, CacheSharesOneClipPerPathAndResolvesClipsMadeInCode) {
  setAssetRoot(std::string(QV_SOURCE_DIR) + "/assets");
  auto a = AudioClip::cached("sounds/click.wav");
  auto b = AudioClip::cached("sounds/click.wav");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());

  auto made = AudioClip::fromSamples("beep", 8000, 1, std::vector<int16_t>(800, 100));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->path().rfind("memory:", 0), 0u);
  EXPECT_EQ(AudioClip::cached(made->path()).get(), made.get());
  const std::string gone = made->path();
  // Drops the last reference. The cache must not keep the clip alive, so its path no longer
  // resolves.
  made.reset();
  std::string error;
  EXPECT_FALSE(AudioClip::cached(gone, &error));
  EXPECT_NE(error.find(gone), std::string::npos);
}

// Scene files name clips by path; a bad one fails the load with the file and the field.
struct ClipFieldTest : ::testing::Test {
  ClipFieldTest() { registerAudioTypes(); }
  Engine engine{{.headless = true, .assetRoot = std::string(QV_SOURCE_DIR) + "/assets"}};
};

TEST_F(ClipFieldTest, SceneFileNamesClipsByPath) {
  loadSceneText(engine, R"({"objects": [{"name": "Rifle", "components": [
      {"type": "AudioSource", "clip": "sounds/shot.wav", "playOnAwake": false, "pitch": 0.5},
      {"type": "AudioSource", "clip": null}]}]})",
                "scenes/test.json");
  SceneObject* rifle = engine.scene().find("Rifle");
  ASSERT_TRUE(rifle);
  auto sources = rifle->getAll<AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  ASSERT_TRUE(sources[0]->clip);
  // The same object the cache returns, so sources that name one path share one clip.
  EXPECT_EQ(sources[0]->clip.get(), AudioClip::cached("sounds/shot.wav").get());
  EXPECT_FLOAT_EQ(sources[0]->pitch, 0.5f);
  EXPECT_FALSE(sources[1]->clip);
}

TEST_F(ClipFieldTest, BadClipPathFailsTheLoadNamingFileAndSound) {
  try {
    loadSceneText(engine, R"({"objects": [{"name": "Rifle", "components": [
        {"type": "AudioSource", "clip": "sounds/missing.wav"}]}]})",
                  "scenes/test.json");
    FAIL() << "the load should fail";
  } catch (const SceneLoadError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("scenes/test.json"), std::string::npos) << m;
    EXPECT_NE(m.find("sounds/missing.wav"), std::string::npos) << m;
  }
}

TEST_F(ClipFieldTest, TemplateCopyKeepsClipsMadeInCode) {
  // There is no file to read this clip from, so the copied source must end up with this very
  // object; beep keeps it alive throughout.
  auto beep = AudioClip::fromSamples("beep", 8000, 1, std::vector<int16_t>(800, 100));
  SceneObject* original = engine.scene().createObject("Bullet");
  auto* src = original->add<AudioSource>();
  src->playOnAwake = false;
  src->clip = beep;
  SceneObject* copy = engine.scene().spawn(original, Vec3(0.0f), Quat(1, 0, 0, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get<AudioSource>()->clip.get(), beep.get());
}
