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
