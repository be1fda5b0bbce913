// Every template that ships loads: its objects, components, meshes, materials, textures, clips
// and sounds all read. The generated art (city, props, vehicles, outfits) is also placed in an
// empty scene and run for a second, which must log not one warning or error, so a broken
// generated file fails here without running the asset pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> templateFiles() {
  std::vector<std::string> out;
  const fs::path root = fs::path(QV_SOURCE_DIR) / "assets";
  if (fs::exists(root / "templates"))
    for (auto& e : fs::recursive_directory_iterator(root / "templates"))
      if (e.is_regular_file() && e.path().extension() == ".json")
        out.push_back(fs::relative(e.path(), root).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// The folders of art the generators in tools/ write, whose templates stand on their own.
bool standsAlone(const std::string& file) {
  for (const char* folder :
       {"templates/city/", "templates/props/", "templates/vehicles/", "templates/outfits/"})
    if (file.starts_with(folder)) return true;
  return false;
}

app::GameConfig offscreen() {
  app::GameConfig gc;
  gc.headless = true;
  gc.window = true;  // offscreen: meshes and textures go through the GL path too
  gc.memoryStore = true;
  gc.recordAudio = true;
  gc.assetRoot = std::string(QV_SOURCE_DIR) + "/assets";
  return gc;
}
}  // namespace

class ShippedTemplate : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedTemplate, LoadsAndStandsInAnEmptyScene) {
  app::Game game(offscreen());
  LogCapture log;
  SceneObject* original = nullptr;
  try {
    original = loadTemplate(game.engine(), GetParam());
  } catch (const SceneLoadError& e) {
    FAIL() << e.what();
  }
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(log.errors(), 0) << log.text();
  if (!standsAlone(GetParam())) return;
  SceneObject* copy = game.engine().scene().spawn(original, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  ASSERT_NE(copy, nullptr);
  game.engine().runFrames(60);
  EXPECT_EQ(log.warnings(), 0) << log.text();
  EXPECT_EQ(log.errors(), 0) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTemplate, ::testing::ValuesIn(templateFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(std::string("templates/").size());
                           n = n.substr(0, n.size() - std::string(".json").size());
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedTemplate);
