// Sharing without a screen to read (headless): the text share, and a failing screenshot step
// that ends the share and lets the next press try again.
#include "game/share/share.h"
#include "frontend_fixture.h"
#include "platform/services/config.h"

using namespace qv;
using namespace qv::test;

namespace {

using ShareTest = FrontendFixture;

TEST_F(ShareTest, TellAFriendSharesTheDefaultText) {
  startMenu();
  tap("Menu/MainUI/Safe/TellButton");
  ASSERT_EQ(share->texts.size(), 1u);
  EXPECT_EQ(share->texts[0], "Quorvex");
  auto* net = find("Menu/ShareButtons")->get<game::ShareNetwork>();
  EXPECT_EQ(net->subject, Config::get().text("urls.rate")) << "the store page by default, unused";
}

TEST_F(ShareTest, DefaultLinkOfANewComponent) {
  startMenu();
  auto* net = scene().createObject("Extra")->add<game::ShareNetwork>();
  net->shareText();
  ASSERT_EQ(share->texts.size(), 1u);
  EXPECT_EQ(share->texts[0], "Quorvex");
}

TEST_F(ShareTest, AFailedCaptureEndsTheShareAndTheNextPressWorks) {
  startMenu();
  QuietLog log;
  auto* script = find("Menu/ShareButtons")->get<game::ShareButtonScript>();
  tap("Menu/MainUI/Safe/ShareButton");
  frames(1);
  EXPECT_FALSE(script->isProcessing);
  EXPECT_TRUE(share->images.empty());
  EXPECT_EQ(log.capture.count("the screen could not be read"), 1);
  script->ButtonShare();
  script->ButtonShare();  // a second press while the first waits is ignored
  EXPECT_TRUE(script->isProcessing);
  frames(1);
  EXPECT_FALSE(script->isProcessing);
  EXPECT_EQ(log.capture.count("the screen could not be read"), 2);
}

}  // namespace
