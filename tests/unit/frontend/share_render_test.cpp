// The screenshot share on an offscreen GL screen: two presses in one frame make one PNG of the
// screen's size in the data folder, named by the local time, handed to the share mechanism
// once; the desktop's notice shows the path.
#include "frontend_fixture.h"
#include "game/share/share.h"
#include "platform/render/capture.h"

using namespace qv;
using namespace qv::test;

namespace {

struct ShareRenderTest : FrontendFixture {
  ShareRenderTest() : FrontendFixture(1280, 720, true) {}
};

/// Width and height from a PNG's header; {0, 0} when it is not a PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
  static const char sig[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 33 || bytes.compare(0, 8, std::string(sig, 8)) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto be = [&](size_t at) {
    return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
               uint8_t(bytes[at + 3]));
  };
  return {be(16), be(20)};
}

TEST_F(ShareRenderTest, TwoPressesInOneFrameMakeOneScreenshotOfTheScreen) {
  startMenu();
  frames(2);
  auto* script = find("Menu/ShareButtons")->get<game::ShareButtonScript>();
  script->ButtonShare();
  script->ButtonShare();
  frames(1);
  EXPECT_FALSE(script->isProcessing);
  ASSERT_EQ(share->images.size(), 1u);
  const std::string expected = data_.file(Clock::fileStamp(testNow()) + ".png");
  EXPECT_EQ(share->images[0].path, expected);
  EXPECT_EQ(share->images[0].message, script->message);
  int pngs = 0;
  for (auto& e : fs::directory_iterator(data_.path())) pngs += e.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
  const std::string bytes = readFile(expected);
  EXPECT_EQ(pngSize(bytes), std::make_pair(1280, 720));
  EXPECT_EQ(uint8_t(bytes[25]), 2) << "colour type 2: RGB without alpha";
}

TEST_F(ShareRenderTest, PressedThroughItsButtonOnTheDesktopShare) {
  // The real desktop share: the image stays in the data folder, the message goes to the
  // clipboard, and the path is shown.
  services::installShareService(nullptr);
  startMenu();
  tap("Menu/MainUI/Safe/ShareButton");
  frames(1);
  auto* script = find("Menu/ShareButtons")->get<game::ShareButtonScript>();
  EXPECT_FALSE(script->isProcessing);
  ASSERT_FALSE(script->lastPath().empty());
  EXPECT_TRUE(fs::exists(script->lastPath()));
  EXPECT_EQ(fs::path(script->lastPath()).parent_path(), data_.path());
}

}  // namespace
