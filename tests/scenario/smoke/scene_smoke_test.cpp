// Every scene file that ships loads, runs two seconds headless and offscreen, and writes not one
// warning or error to the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game.h"
#include "platform/core/loader.h"
#include "platform/core/log.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> sceneFiles() {
  std::vector<std::string> out;
  fs::path dir = fs::path(QV_SOURCE_DIR) / "assets" / "scenes";
  if (fs::exists(dir))
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".json" && e.path().filename() != "build.json")
        out.push_back("scenes/" + e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

class SceneSmoke : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneSmoke, LoadsAndRunsWithoutWarnings) {
  app::GameConfig gc;
  gc.headless = true;
  gc.window = true;  // offscreen: the renderer's GL path runs too
  gc.memoryStore = true;
  gc.recordAudio = true;
  gc.assetRoot = std::string(QV_SOURCE_DIR) + "/assets";
  app::Game game(gc);
  LogCapture log;
  // A scene of the build table runs under its build index (the rules key on it); others as -1.
  int index = -1;
  for (auto& [i, file] : game.engine().buildScenes())
    if (file == GetParam()) index = i;
  game.engine().loadSceneFileNow(GetParam(), index);
  game.engine().runFrames(120);
  EXPECT_EQ(log.warnings(), 0) << log.text();
  EXPECT_EQ(log.errors(), 0) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneSmoke, ::testing::ValuesIn(sceneFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = fs::path(info.param).stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SceneSmoke);
