// What stays on the CPU once textures and meshes are in GL, and that a new GL context (a phone
// that dropped its context in the background) still draws them as before, not black.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/render/gl.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace qv::test {
namespace {

constexpr int kW = 160, kH = 120;

// Four texels of four colours, top row first: red, green / blue, yellow.
const std::vector<uint8_t> kTexels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};

std::filesystem::path tempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("qv_upload_test_" + name);
}

struct TextureCase {
  const char* name;
  std::function<TextureRef()> make;
  std::vector<uint8_t> texels;  // the 2 x 2 image it holds
  size_t cpuBytesInGl;          // what it still holds on the CPU once drawn
};

std::string caseName(const ::testing::TestParamInfo<TextureCase>& info) {
  return info.param.name;
}
void PrintTo(const TextureCase& c, std::ostream* os) {
  *os << c.name;
}

// A screen-filling quad showing `texture` unlit, so each quarter of the view is one texel.
RenderScene& showTexture(RenderScene& s, const TextureRef& texture) {
  s.flatSky({0, 0, 0});
  s.camera();
  MeshRenderer* r = s.box({0, 0, 2}, Color::white(), false, 0, {3, 3, 1});
  r->mesh = Mesh::builtin("quad");
  r->material->texture = texture;
  return s;
}

using Colours = std::set<std::tuple<int, int, int>>;

Colours quarterColours(const RgbImage& img) {
  Colours colours;
  for (int y : {kH / 4, 3 * kH / 4})
    for (int x : {kW / 4, 3 * kW / 4}) {
      const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
      colours.insert({p[0], p[1], p[2]});
    }
  return colours;
}

class TextureUpload : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureUpload, KeepsOnlyWhatANewContextNeedsAndDrawsTheSameAfterIt) {
  const TextureCase& c = GetParam();
  TextureRef texture = c.make();
  ASSERT_TRUE(texture);
  texture->setFilter(TextureFilter::Nearest);
  RenderScene s(kW, kH);
  ASSERT_FALSE(s.render->headless()) << "no offscreen GL: is SDL_VIDEODRIVER=offscreen set?";
  showTexture(s, texture);
  RgbImage before = s.frame();
  Colours want;
  for (size_t i = 0; i < c.texels.size(); i += 4)
    want.insert({c.texels[i], c.texels[i + 1], c.texels[i + 2]});
  EXPECT_EQ(quarterColours(before), want);
  EXPECT_EQ(texture->cpuBytes(), c.cpuBytesInGl);

  gl::contextDestroyed();
  gl::contextCreated();
  RgbImage after = s.frame();
  EXPECT_EQ(after.rgb, before.rgb) << "the new context draws the texture as the old one did";
  EXPECT_EQ(texture->cpuBytes(), c.cpuBytesInGl);
  // The texels still read on the CPU, the same as drawn.
  const uint8_t* last = &c.texels[12];
  EXPECT_EQ(texture->pixel(1, 1),
            Color(last[0] / 255.0f, last[1] / 255.0f, last[2] / 255.0f, last[3] / 255.0f));
  EXPECT_EQ(texture->pixels(), c.texels);
  if (!texture->path().empty()) std::filesystem::remove(texture->path());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TextureUpload,
    ::testing::Values(TextureCase{"FromAFile",
                                  [] {
                                    RgbImage img{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}};
                                    const std::string file = tempFile("texels.png").string();
                                    EXPECT_TRUE(writePng(file, img));
                                    std::string error;
                                    TextureRef t = Texture::load(file, &error);
                                    EXPECT_TRUE(t) << error;
                                    return t;
                                  },
                                  kTexels, 0},
                      TextureCase{"DrawnIntoABlankOne",
                                  [] {
                                    // As a font atlas grows: a rectangle at a time, the second over part of
                                    // the first; the bottom row is never drawn into.
                                    auto t = std::make_shared<Texture>(2, 2);
                                    const uint8_t top[8] = {9, 9, 9, 255, 0, 255, 0, 255};
                                    t->update(0, 0, 2, 1, top);
                                    t->update(0, 0, 1, 1, kTexels.data());
                                    return t;
                                  },
                                  {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0},
                                  8 + 4},
                      TextureCase{"MadeWholeInCode",
                                  [] { return std::make_shared<Texture>(2, 2, kTexels.data()); }, kTexels,
                                  16}),
    caseName);

// An image whose sides are not powers of two sits in the corner of a larger GL texture, its
// edges repeated into the rest: drawn by the lit program or as 2D, nearest or smooth, the view
// shows its own texels, and the smooth edge reads its last column as clamping does.
TEST(PaddedTexture, DrawsItsOwnTexelsAndClampsAtItsEdgesInEveryPath) {
  // 3 x 2, top row first: red, green, blue / white, black, grey.
  const std::vector<uint8_t> texels = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                       255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};
  struct Case {
    const char* name;
    bool gui;
    TextureFilter filter;
  };
  const Case cases[] = {{"lit, nearest", false, TextureFilter::Nearest},
                        {"lit, smooth", false, TextureFilter::Linear},
                        {"2D, nearest", true, TextureFilter::Nearest},
                        {"2D, smooth", true, TextureFilter::Linear}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto texture = std::make_shared<Texture>(3, 2, texels.data(), c.filter);
    ASSERT_TRUE(texture->storedPadded());
    EXPECT_EQ(texture->uvScale(), Vec2(0.75f, 1.0f));
    RenderScene s(kW, kH);
    RgbImage img;
    // Where texel (tx, ty) is seen, and the right edge of each row: the 2D quad covers the view;
    // the lit one (as showTexture's) spans -1.5..1.5 at z = 2, wider than the view is high.
    std::function<Vec2(float, float)> at;
    if (c.gui) {
      s.flatSky(Color::black());
      s.camera();
      s.render->render(*s.engine);
      s.render->beginGui(*s.engine);
      s.render->draw2d().drawQuad({0, 0, float(kW), float(kH)}, Color::white(), texture.get());
      s.render->present(*s.engine);
      img = captureScreen();
      at = [](float u, float v) { return Vec2(std::min(u * kW, kW - 1.0f), v * kH); };
    } else {
      s.flatSky({0, 0, 0});
      Camera* cam = s.camera();
      MeshRenderer* r = s.box({0, 0, 2}, Color::white(), false, 0, {3, 3, 1});
      r->mesh = Mesh::builtin("quad");
      r->material->texture = texture;
      img = s.frame();
      at = [&img, cam](float u, float v) {
        const Vec3 p = cam->worldToScreenPoint({-1.5f + 3 * u, 1.5f - 3 * v, 2});
        return Vec2(std::min(p.x, kW - 1.0f), float(img.height - 1) - p.y);
      };
    }
    ASSERT_EQ(img.width, kW);
    auto seen = [&](float u, float v) {
      const Vec2 p = at(u, v);
      return img.pixel(int(p.x), int(p.y));
    };
    auto texel = [&](int tx, int ty) {
      const uint8_t* t = &texels[(size_t(ty) * 3 + size_t(tx)) * 4];
      return Color(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f);
    };
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 3; ++tx)
        EXPECT_TRUE(near(seen((tx + 0.5f) / 3, (ty + 0.5f) / 2), texel(tx, ty), 0.03f))
            << "texel " << tx << ", " << ty;
    // The right edge of each row: its last texel, nothing of the padding past it.
    for (int ty = 0; ty < 2; ++ty)
      EXPECT_TRUE(near(seen(0.997f, (ty + 0.5f) / 2), texel(2, ty), 0.01f)) << "right edge of row " << ty;
  }
  // Repeated, mipmapped or blank-to-draw-into textures keep their own size in GL.
  Texture repeated(3, 2, texels.data(), TextureFilter::Linear, TextureWrap::Repeat);
  Texture mipmapped(3, 2, texels.data(), TextureFilter::Mipmap);
  Texture blank(3, 2);
  Texture square(4, 2, nullptr);
  for (const Texture* t : {&repeated, &mipmapped, &blank, &square}) {
    EXPECT_FALSE(t->storedPadded());
    EXPECT_EQ(t->uvScale(), Vec2(1.0f));
  }
}

// A mesh file drawn by a moving renderer and merged into a static cell by another: the drawn
// one lets go of its vertex lists, the merge reads them from the file again after a new
// context, and both look as before.
TEST(MeshUpload, AFileMeshLetsGoOfItsVerticesAndTheMergeReadsThemAgain) {
  const std::filesystem::path file = tempFile("square.mesh.json");
  std::ofstream(file) << R"({"positions": [-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0],
      "normals": [0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1],
      "colors": [1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1],
      "indices": [0, 2, 1, 0, 3, 2]})";
  std::string error;
  MeshRef mesh = Mesh::load(file.string(), &error);
  ASSERT_TRUE(mesh) << error;
  const std::vector<Vec3> positions = mesh->positions();
  const std::vector<Color> colors = mesh->colors();
  const size_t whole = mesh->cpuBytes();

  RenderScene s(kW, kH);
  s.flatSky({0, 0, 0});
  s.camera({2, 0, 0});
  MeshRenderer* moving = s.box({1.2f, 0, 4}, Color::white());
  MeshRenderer* still = s.box({2.8f, 0, 4}, Color::white());
  moving->mesh = still->mesh = mesh;
  still->object()->setStatic(true);
  RgbImage before = s.frame();
  EXPECT_EQ(s.render->stats().staticCells, 1);
  EXPECT_LT(mesh->cpuBytes(), whole);
  EXPECT_LE(mesh->cpuBytes(), 2 * mesh->indices().size() * sizeof(uint32_t)) << "only the indices stay";

  gl::contextDestroyed();
  gl::contextCreated();
  RgbImage after = s.frame();
  EXPECT_EQ(after.rgb, before.rgb);
  EXPECT_EQ(mesh->positions(), positions);
  EXPECT_EQ(mesh->colors(), colors);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace qv::test
