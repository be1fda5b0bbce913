// The scene table (scenes/build.json): a damaged table is a SceneLoadError naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "platform/core/assets.h"
#include "platform/core/loader.h"

using namespace qv;
namespace fs = std::filesystem;

TEST(BuildTable, ADamagedTableIsASceneLoadErrorNamingTheFile) {
  const fs::path root = fs::temp_directory_path() / "qv-build-table";
  fs::create_directories(root / "scenes");
  const std::string saved = assetRoot();
  Engine engine(EngineConfig{.headless = true, .assetRoot = root.string()});
  const char* cases[] = {
      R"({"scenes": {"0": "scenes/menu.json",})",
      R"({"scenes": {"0": "scenes/menu.json"}, "version": 1e400})",  // past the range of a double
  };
  for (const char* text : cases) {
    std::ofstream(root / "scenes" / "build.json") << text;
    try {
      app::loadBuildTable(engine);
      ADD_FAILURE() << "accepted " << text;
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find("scenes/build.json: not valid JSON"), std::string::npos)
          << e.what();
    }
  }
  setAssetRoot(saved);
  fs::remove_all(root);
}

// Every build index the game can ask for has a scene in the shipped table, and each one loads.
TEST(BuildTable, EveryIndexOfTheShippedTableLoads) {
  const std::string saved = assetRoot();
  app::GameConfig cfg;  // headless, no window: every module, the game's types, a memory store
  cfg.memoryStore = true;
  cfg.recordAudio = true;
  cfg.assetRoot = std::string(QV_SOURCE_DIR) + "/assets";
  app::Game game(cfg);
  Engine& engine = game.engine();
  app::loadBuildTable(engine);
  for (int index = 0; index <= 23; ++index) {
    SCOPED_TRACE("build index " + std::to_string(index));
    auto it = engine.buildScenes().find(index);
    ASSERT_NE(it, engine.buildScenes().end()) << "no scene listed";
    ASSERT_TRUE(fs::exists(fs::path(QV_SOURCE_DIR) / "assets" / it->second)) << it->second;
    try {
      engine.loadSceneNow(index);
    } catch (const SceneLoadError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(engine.scene().buildIndex(), index);
    engine.runFrames(2);
  }
  const auto& table = engine.buildScenes();
  EXPECT_EQ(table.at(0), "scenes/menu.json");
  EXPECT_EQ(table.at(21), "scenes/loading.json");
  EXPECT_EQ(table.at(3), "scenes/mission_01.json");
  setAssetRoot(saved);
}
