// Reading assets: what cannot be read is refused with the path and the reason, before any
// memory is reserved for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/loader.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {
struct AssetsTest : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qv_assets_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "small.txt") << "twelve bytes";
    // A sparse file: it claims one byte more than an asset may hold but takes no disk space.
    std::ofstream(dir / "huge.bin").put('x');
    fs::resize_file(dir / "huge.bin", kMaxAssetBytes + 1);
    setAssetRoot(dir.string());
  }
  void TearDown() override {
    setAssetRoot("assets");
    fs::remove_all(dir);
  }
  fs::path dir;
};
}  // namespace

TEST_F(AssetsTest, WhatCannotBeReadIsRefusedNamingThePathAndTheReason) {
  struct Case {
    const char* path;
    std::vector<std::string> expect;
  } cases[] = {
      {"scenes", {"/scenes", "is a folder, not a file"}},
      {"missing.txt", {"/missing.txt", "cannot open"}},
      {"huge.bin", {"/huge.bin", "holds 67108865 bytes", "67108864 bytes an asset may hold"}},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(readAsset(c.path, &error)) << c.path;
    EXPECT_FALSE(readAssetBytes(c.path, &error)) << c.path;
    for (auto& e : c.expect)
      EXPECT_NE(error.find(e), std::string::npos) << "error: " << error << "\nwanted: " << e;
  }
  EXPECT_FALSE(assetExists("scenes")) << "a folder is not an asset";
  std::string error;
  EXPECT_EQ(readAsset("small.txt", &error).value_or(error), "twelve bytes");
  EXPECT_TRUE(assetExists("small.txt"));
}

TEST_F(AssetsTest, AFolderGivenAsTheSceneFileIsAClearLoadError) {
  Engine engine{{.headless = true, .assetRoot = dir.string()}};
  try {
    loadSceneFile(engine, "scenes");
    FAIL() << "a folder loaded as a scene";
  } catch (const SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("scenes is a folder, not a file"), std::string::npos) << e.what();
  }
}
