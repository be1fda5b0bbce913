// Reading the first scene ahead: every file it names, and the files those name, is parsed or
// decoded once by the workers and handed over once; a file that does not parse is left to the
// caller, who reads it and reports it as it always does.
#include "platform/core/read_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/assets.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// An "image" of one texel whose red is the file's length: enough to tell files apart.
bool fakeDecode(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
  std::error_code ec;
  const auto size = fs::file_size(fs::path(assetRoot()) / path, ec);
  if (ec) return false;
  w = h = 1;
  rgba = {uint8_t(size), 0, 0, 255};
  return true;
}

struct ReadAhead : testing::Test {
  // One folder a test and process: the test runner runs the cases side by side.
  fs::path root = fs::temp_directory_path() /
                  ("qv-read-ahead-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(getpid()));
  std::string saved = assetRoot();
  void SetUp() override {
    fs::remove_all(root);
    write("scenes/a.json", R"({"objects": [{"template": "templates/t.json", "sprite": "textures/x.png"}]})");
    write("templates/t.json", R"({"root": {"mesh": "meshes/m.json", "bad": "templates/broken.json",
                                           "icon": "textures/y.png", "again": "textures/x.png"}})");
    write("meshes/m.json", R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indices": [0, 1, 2]})");
    write("templates/broken.json", R"({"root": )");
    write("textures/x.png", "12345");
    write("textures/y.png", "123");
    setAssetRoot(root.string());
    readahead::setImageDecoder(&fakeDecode);
  }
  void TearDown() override {
    readahead::stop();
    readahead::setImageDecoder(nullptr);
    setAssetRoot(saved);
    fs::remove_all(root);
  }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  }
  static Json parsed(const std::string& text) {
    Json j;
    std::string error;
    EXPECT_TRUE(parseJsonText(text, j, error)) << error;
    return j;
  }
};

}  // namespace

TEST_F(ReadAhead, WhatTheSceneNamesIsHandedOverOnceAsTheFileHoldsIt) {
  readahead::start("scenes/a.json", 2);
  Json doc;
  ASSERT_TRUE(readahead::takeJson("scenes/a.json", doc));
  EXPECT_EQ(doc["objects"][0]["template"], "templates/t.json");
  // Taken in the loader's order; the template waits for its worker if need be.
  ASSERT_TRUE(readahead::takeJson("templates/t.json", doc));
  EXPECT_EQ(doc["root"]["icon"], "textures/y.png");
  ASSERT_TRUE(readahead::takeJson("meshes/m.json", doc));
  EXPECT_EQ(doc, parsed(R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indices": [0, 1, 2]})"));
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(readahead::takeImage("textures/x.png", w, h, rgba));  // named twice, read once
  EXPECT_EQ(rgba, (std::vector<uint8_t>{5, 0, 0, 255}));
  ASSERT_TRUE(readahead::takeImage("textures/y.png", w, h, rgba));
  EXPECT_EQ(rgba, (std::vector<uint8_t>{3, 0, 0, 255}));

  // Once taken, or never named, or not what was asked for: the caller reads it itself.
  EXPECT_FALSE(readahead::takeJson("scenes/a.json", doc));
  EXPECT_FALSE(readahead::takeJson("templates/other.json", doc));
  EXPECT_FALSE(readahead::takeImage("meshes/m.json", w, h, rgba));
  // A file that does not parse is the caller's to read and report.
  EXPECT_FALSE(readahead::takeJson("templates/broken.json", doc));
  EXPECT_EQ(readahead::stats().taken, 5);
  EXPECT_EQ(readahead::stats().read, 5);
}

TEST_F(ReadAhead, StoppingDropsWhatNobodyTookAndAMissingSceneReadsNothing) {
  readahead::start("scenes/a.json", 1);
  readahead::stop();
  Json doc;
  EXPECT_FALSE(readahead::takeJson("scenes/a.json", doc));
  EXPECT_FALSE(readahead::takeJson("templates/t.json", doc));

  readahead::start("scenes/missing.json", 3);
  EXPECT_FALSE(readahead::takeJson("scenes/missing.json", doc));
  readahead::stop();
  EXPECT_EQ(readahead::stats().read, 0);
}
