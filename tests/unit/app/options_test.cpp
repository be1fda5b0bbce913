// The command line: every option, and a clear message for each kind of bad value.
#include <gtest/gtest.h>

#include "app/options.h"

using namespace qv::app;

// All options go through one call, so none may swallow its neighbour: --headless and --profile
// take no value, the others take the next argument.
TEST(Options, ReadsEveryOption) {
  std::string err;
  auto o = parseOptions({"--scene", "3", "--headless", "--frames", "120", "--frame-time", "0.02", "--seed", "7",
                         "--data-dir", "/tmp/d", "--input", "in.txt", "--capture", "10:a.png", "--capture",
                         "20:b.png", "--screen", "1920x1080", "--log", "g.log", "--profile", "--layout-file",
                         "l.json"},
                        err);
  // Stops the test here on failure, because the checks below dereference o.
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(*o->scene, 3);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->frames, 120);
  EXPECT_FLOAT_EQ(o->frameTime, 0.02f);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->inputFile, "in.txt");
  ASSERT_EQ(o->captures.size(), 2u);
  // --capture may be repeated and keeps command-line order; "20:b.png" is the second, split at the
  // colon into frame 20 and file b.png.
  EXPECT_EQ(o->captures[1].frame, 20);
  EXPECT_EQ(o->captures[1].file, "b.png");
  EXPECT_EQ(o->screenWidth, 1920);
  EXPECT_EQ(o->screenHeight, 1080);
  EXPECT_EQ(o->logFile, "g.log");
  EXPECT_TRUE(o->profile);
  EXPECT_EQ(o->layoutFile, "l.json");
}

TEST(Options, BadValuesAreNamed) {
  // expect is matched as a substring, so a case may give only the start of its message. Two
  // numbers sit just past their range: 24 follows the last index 23, and 18446744073709551616 is
  // 2^64.
  struct Case {
    std::vector<std::string> args;
    std::string expect;
  } cases[] = {
      {{"--scene", "24"}, "--scene: '24' is not a build index 0..23"},
      {{"--scene", "x"}, "--scene: 'x'"},
      {{"--scene"}, "--scene needs a value"},
      {{"--frames", "0"}, "--frames: '0'"},
      {{"--frame-time", "-1"}, "--frame-time: '-1'"},
      {{"--capture", "ten:a.png"}, "--capture: 'ten:a.png' is not FRAME:FILE.png"},
      {{"--capture", "10:"}, "--capture: '10:'"},
      {{"--screen", "1920"}, "--screen: '1920'"},
      {{"--seed", "-3"}, "--seed: '-3' is not a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole number from 0 to"},
      {{"--data-dir", ""}, "--data-dir: the folder name is empty"},
      {{"--layout-file", ""}, "--layout-file: the file name is empty"},
      {{"--wat"}, "unknown option '--wat'"},
  };
  for (auto& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
    std::string err;
    EXPECT_FALSE(parseOptions(c.args, err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}
