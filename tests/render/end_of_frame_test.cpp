// A sequence that waits for the end of the frame reads the finished frame: the scene and the GUI
// pass drawn and presented (how a screenshot for sharing is taken).
#include <gtest/gtest.h>

#include "platform/core/scheduler.h"
#include "platform/render/draw2d.h"
#include "render_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {
/// Draws a green square into the GUI layer every frame.
class GreenBadge : public Component {
  QV_COMPONENT(GreenBadge)
 public:
  void onGuiPass() override {
    if (auto* rs = RenderSystem::get()) rs->draw2d().drawQuad(Rect(0, 0, 40, 40), Color(0, 1, 0, 1));
  }
};

Sequence screenshotAtEndOfFrame(RgbImage& out, int64_t& frameSeen) {
  co_await waitEndOfFrame();
  out = RenderSystem::get()->readFrame();
  frameSeen = Engine::get().clocks().frameCount;
}
}  // namespace

TEST(EndOfFrame, ASequenceReadsTheFinishedFrameWithItsGuiLayer) {
  RenderScene rs(320, 240);
  rs.flatSky(Color(0, 0, 1));
  Camera* cam = rs.camera(Vec3(0, 0, -5));
  rs.box(Vec3(0, 0, 0), Color(1, 0, 0));
  SceneObject* holder = rs.scene().createObject("Screenshot");
  holder->add<GreenBadge>();
  rs.engine->frame();  // the badge starts drawing

  RgbImage shot;
  int64_t frameSeen = -1;
  rs.engine->startSequence(holder->get<GreenBadge>(), screenshotAtEndOfFrame(shot, frameSeen));
  EXPECT_TRUE(shot.empty());  // nothing read before the frame is drawn
  rs.engine->frame();
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(frameSeen, rs.engine->clocks().frameCount);                   // the same frame, after present
  EXPECT_TRUE(near(pixelAt(shot, *cam, Vec3(0, 0, 0)), Color(1, 0, 0)));  // the scene
  EXPECT_TRUE(near(shot.pixel(20, 20), Color(0, 1, 0)));                  // the GUI pass on top
  EXPECT_TRUE(near(shot.pixel(300, 20), Color(0, 0, 1)));                 // sky
}
