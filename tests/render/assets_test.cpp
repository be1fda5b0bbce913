// Textures and materials as scene fields: paths, inline values and their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

using namespace qv;

namespace {
// Stands in for a scene while single asset fields are read: object references resolve to null, so
// these tests need no scene objects.
struct NoRefs : ReadContext {
  SceneObject* resolveObject(const Json&) override { return nullptr; }
  // Runs deferred work at once, so nothing is left pending when read() returns and the checks can
  // follow directly.
  void defer(std::function<void()> fn) override { fn(); }
};
}  // namespace

TEST(TextureData, UpdateClipsToTheImageAndKeepsRowsTopFirst) {
  // A 4 x 4 block, 4 bytes per texel; only the first and fourth byte of each are set, giving
  // opaque red.
  std::vector<uint8_t> red(4 * 4 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  Texture t(3, 2);
  // Of the 16 source texels only two land inside the 3 x 2 image: columns 1 and 2 of row 1.
  t.update(1, 1, 4, 4, red.data());  // hangs over the bottom-right edge
  EXPECT_EQ(t.pixel(0, 0), Color::clear());
  EXPECT_EQ(t.pixel(1, 1), Color::red());
  EXPECT_EQ(t.pixel(2, 1), Color::red());
  // With two rows, an upside-down write would put the red into row 0, so this texel staying clear
  // pins the row order.
  EXPECT_EQ(t.pixel(1, 0), Color::clear());
  t.update(-10, -10, 2, 2, red.data());  // wholly outside: nothing
  EXPECT_EQ(t.pixel(0, 0), Color::clear());
  EXPECT_EQ(t.glName(), 0u) << "no GL context: no upload";
}

// A blank texture keeps the rectangles drawn into it rather than the whole image; read back it
// must be the image a whole one holds after the same updates, also once the rectangles add up
// to more than the image and it keeps the image instead.
TEST(TextureData, ABlankTextureDrawnIntoReadsLikeAWholeOne) {
  const int side = 8;
  Texture blank(side, side);
  std::vector<uint8_t> zeros(size_t(side) * side * 4, 0);
  Texture whole(side, side, zeros.data());
  // Runs on across calls and wraps after 255, so overlapping rectangles carry different bytes and
  // a wrong stacking order shows up.
  uint8_t shade = 1;
  auto drawBoth = [&](int x, int y, int w, int h) {
    // Sized for the full rectangle even when part of it hangs over the edge, since update() is
    // given the unclipped width and height.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (uint8_t& b : rgba) b = shade++;
    blank.update(x, y, w, h, rgba.data());
    whole.update(x, y, w, h, rgba.data());
  };
  // Returns an AssertionResult rather than a bool, so a failure names the first texel that
  // differs.
  auto same = [&] {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (!(blank.pixel(x, y) == whole.pixel(x, y)))
          return ::testing::AssertionFailure() << "texel " << x << "," << y;
    return ::testing::AssertionSuccess();
  };
  drawBoth(1, 1, 3, 2);
  drawBoth(2, 0, 3, 3);  // over part of the first
  drawBoth(6, 6, 5, 5);  // hangs over the edge
  EXPECT_TRUE(same());
  // The 5 x 5 rectangle at (6, 6) keeps only 2 x 2 texels, and the four texels shared by the first
  // two count twice: 19 texels, 76 bytes.
  EXPECT_EQ(blank.cpuBytes(), size_t(6 + 9 + 4) * 4) << "the rectangles, clipped";
  // Each adds 9 texels, 36 bytes: five would bring 76 to exactly 256, and the sixth passes it with
  // 292.
  for (int i = 0; i < 6; ++i) drawBoth(i, i, 3, 3);  // now more than the image's 256 bytes
  EXPECT_TRUE(same());
  EXPECT_EQ(blank.cpuBytes(), zeros.size());
  EXPECT_EQ(blank.pixels(), whole.pixels());
}

TEST(TextureFile, AnEmptyFirstImageChunkStillDecodes) {
  // A 1x1 grey PNG whose pixels follow an IDAT chunk of length 0 (the decoder skips chunk CRCs).
  const unsigned char png[] = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',  // signature
      0,    0,   0,   13,  'I',  'H',  'D',  'R',  0,    0,    0,    1,    0,   0, 0, 1,    8,
      0,    0,   0,   0,   0,    0,    0,    0,                          // 1x1, grey 8-bit
      0,    0,   0,   0,   'I',  'D',  'A',  'T',  0,    0,    0,    0,  // empty
      0,    0,   0,   10,  'I',  'D',  'A',  'T',  0x78, 0x9c, 0x63, 0x68, 0,   0, 0, 0x82, 0,
      0x81, 0,   0,   0,   0,    0,    0,    0,    0,    'I',  'E',  'N',  'D', 0, 0, 0,    0};
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_empty_idat.png";
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // load() opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  std::string error;
  TextureRef t = Texture::load(file.string(), &error);
  // Removed before the ASSERT, which leaves the test on failure and would otherwise leave the file
  // behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width(), 1);
  EXPECT_NEAR(t->pixel(0, 0).r, 128 / 255.0f, 1e-6f);
}

// A few bytes must not make the decoder reserve gigabytes: a chunk claiming nearly 2 GB, an
// image claiming 20000 x 20000 pixels.
TEST(TextureFile, PngsClaimingHugeSizesAreRefusedBeforeTheDecoderReservesThem) {
  // Shared start of both files, ending with the length and type of the header chunk; each `rest`
  // goes on with that chunk's width and height.
  const std::vector<unsigned char> header = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  struct Case {
    const char* what;
    std::vector<unsigned char> rest;
    // Text the error must contain, so a file refused for some other reason does not pass.
    const char* reason;
  };
  // Each case exaggerates one thing: the first claims a huge chunk in a 1 x 1 image, the second a
  // huge image with small chunks.
  const Case cases[] = {
      {"a 2 GB image chunk",
       {0, 0, 0, 1,    0,    0,    0,    1,   8,   0,   0,   0,    0,   0,
        0, 0, 0, 0x7f, 0xff, 0xff, 0xf0, 'I', 'D', 'A', 'T', 0x78, 0x9c},
       "runs past the end"},
      {"20000 x 20000 pixels",
       {0,    0, 0x4e, 0x20, 0,   0,   0x4e, 0x20, 8,    6,    0,    0,    0,   0, 0, 0,    0,
        0,    0, 0,    10,   'I', 'D', 'A',  'T',  0x78, 0x9c, 0x63, 0x68, 0,   0, 0, 0x82, 0,
        0x81, 0, 0,    0,    0,   0,   0,    0,    0,    'I',  'E',  'N',  'D', 0, 0, 0,    0},
       "too large"},
  };
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_huge.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> png = header;
    png.insert(png.end(), c.rest.begin(), c.rest.end());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::string error;
    // EXPECT rather than ASSERT, so a failing case still lets the other run and the file be
    // removed.
    EXPECT_FALSE(Texture::load(file.string(), &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::filesystem::remove(file);
}

TEST(TextureFile, AJpegHuffmanTableOfMoreThan256CodesIsRefused) {
  // Start of image, then a table definition whose sixteen counts add up to 16 * 255.
  std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x13, 0x10};
  // The counts total 4080, and the file ends right after them, so the refusal has to come from the
  // counts without any symbols to read.
  jpeg.insert(jpeg.end(), 16, 0xFF);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_big_huffman.jpg";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  std::string error;
  EXPECT_FALSE(Texture::load(file.string(), &error));
  std::filesystem::remove(file);
  EXPECT_NE(error.find("qv_big_huffman.jpg"), std::string::npos) << error;
  EXPECT_NE(error.find("Huffman table"), std::string::npos) << error;
}

TEST(TextureField, MissingOrWrongValuesAreErrorsNamingTheFile) {
  NoRefs ctx;
  TextureRef t;
  // A null value is accepted and leaves the reference empty; only a path that fails to load or a
  // value of the wrong type is an error.
  EXPECT_NO_THROW(FieldCodec<TextureRef>::read(nullptr, t, ctx));
  EXPECT_FALSE(t);
  // Caught by hand because EXPECT_THROW alone would not check that the message names the path.
  try {
    FieldCodec<TextureRef>::read("textures/none-such.png", t, ctx);
    FAIL() << "a missing texture must not load";
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("textures/none-such.png"), std::string::npos) << e.what();
  }
  EXPECT_THROW(FieldCodec<TextureRef>::read(42, t, ctx), FieldError);
}

TEST(MaterialField, InlineObjectsPathsAndErrors) {
  NoRefs ctx;
  MaterialRef m;
  FieldCodec<MaterialRef>::read(Json::parse(R"({"color": "#ff000080", "lit": false, "transparent": true,
                                                "tiling": [4, 2]})"),
                                m, ctx);
  ASSERT_TRUE(m);
  // The last two hex digits of the colour are its alpha: 0x80 is 128, about 0.502.
  EXPECT_NEAR(m->color.a, 128 / 255.0f, 1e-3f);
  EXPECT_FALSE(m->lit);
  EXPECT_TRUE(m->transparent);
  EXPECT_EQ(m->tiling, Vec2(4, 2));
  try {
    // An unknown key is an error that names it, so a misspelt field cannot silently leave the
    // default in place.
    FieldCodec<MaterialRef>::read(Json::parse(R"({"colour": [1, 0, 0]})"), m, ctx);
    FAIL();
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("colour"), std::string::npos) << e.what();
  }
  try {
    FieldCodec<MaterialRef>::read("materials/none-such.mat.json", m, ctx);
    FAIL();
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("materials/none-such.mat.json"), std::string::npos) << e.what();
  }
}

TEST(MeshField, NamesRoundTrip) {
  NoRefs ctx;
  MeshRef m;
  FieldCodec<MeshRef>::read("builtin:capsule", m, ctx);
  ASSERT_TRUE(m);
  // Minimal writer: a built-in mesh is written as its name, so encoding scene objects as null is
  // enough here.
  struct NoOut : WriteContext {
    Json encodeObject(const SceneObject*) override { return nullptr; }
  } out;
  // The mesh must remember the name it was read from, or a saved scene could not refer to it
  // again.
  EXPECT_EQ(FieldCodec<MeshRef>::write(m, out), "builtin:capsule");
  // The prefix alone is not enough: an unknown built-in name throws instead of yielding an empty
  // mesh.
  EXPECT_THROW(FieldCodec<MeshRef>::read("builtin:teapot", m, ctx), FieldError);
}
