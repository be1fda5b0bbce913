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
