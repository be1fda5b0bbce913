// Textures and materials as scene fields: paths, inline values and their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

using namespace qv;

namespace {
struct NoRefs : ReadContext {
  GameObject* resolveObject(const Json&) override { return nullptr; }
  void defer(std::function<void()> fn) override { fn(); }
};
}  // namespace

TEST(TextureData, UpdateClipsToTheImageAndKeepsRowsTopFirst) {
  std::vector<uint8_t> red(4 * 4 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  Texture t(3, 2);
  t.update(1, 1, 4, 4, red.data());  // hangs over the bottom-right edge
  EXPECT_EQ(t.pixel(0, 0), Color::clear());
  EXPECT_EQ(t.pixel(1, 1), Color::red());
  EXPECT_EQ(t.pixel(2, 1), Color::red());
  EXPECT_EQ(t.pixel(1, 0), Color::clear());
  t.update(-10, -10, 2, 2, red.data());  // wholly outside: nothing
  EXPECT_EQ(t.pixel(0, 0), Color::clear());
  EXPECT_EQ(t.glName(), 0u) << "no GL context: no upload";
}

TEST(TextureFile, AnEmptyFirstImageChunkStillDecodes) {
  // A 1x1 grey PNG whose pixels follow an IDAT chunk of length 0 (the decoder skips chunk CRCs).
  const unsigned char png[] = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',                          // signature
      0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0,  // 1x1, grey 8-bit
      0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0,                            // empty
      0, 0, 0, 10, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0x68, 0, 0, 0, 0x82, 0, 0x81, 0, 0, 0, 0,
      0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_empty_idat.png";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  std::string error;
  TextureRef t = Texture::load(file.string(), &error);
  std::filesystem::remove(file);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width(), 1);
  EXPECT_NEAR(t->pixel(0, 0).r, 128 / 255.0f, 1e-6f);
}

TEST(TextureFile, AJpegHuffmanTableOfMoreThan256CodesIsRefused) {
  // Start of image, then a table definition whose sixteen counts add up to 16 * 255.
  std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x13, 0x10};
  jpeg.insert(jpeg.end(), 16, 0xFF);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_big_huffman.jpg";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  std::string error;
  EXPECT_FALSE(Texture::load(file.string(), &error));
  std::filesystem::remove(file);
  EXPECT_NE(error.find("qv_big_huffman.jpg"), std::string::npos) << error;
  EXPECT_NE(error.find("Huffman table"), std::string::npos) << error;
}

TEST(TextureField, MissingOrWrongValuesAreErrorsNamingTheFile) {
  NoRefs ctx;
  TextureRef t;
  EXPECT_NO_THROW(FieldCodec<TextureRef>::read(nullptr, t, ctx));
  EXPECT_FALSE(t);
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
  EXPECT_NEAR(m->color.a, 128 / 255.0f, 1e-3f);
  EXPECT_FALSE(m->lit);
  EXPECT_TRUE(m->transparent);
  EXPECT_EQ(m->tiling, Vec2(4, 2));
  try {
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
  struct NoOut : WriteContext {
    Json encodeObject(const GameObject*) override { return nullptr; }
  } out;
  EXPECT_EQ(FieldCodec<MeshRef>::write(m, out), "builtin:capsule");
  EXPECT_THROW(FieldCodec<MeshRef>::read("builtin:teapot", m, ctx), FieldError);
}
