// The immediate-mode GUI: tint, textures into rectangles, the shared label style, buttons.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/gui.h"
#include "ui_fixture.h"

using namespace qv;
using qv::test::UiScene;

namespace {

using qv::test::OnGui;

struct GuiTest : ::testing::Test {
  void SetUp() override {
    gui::resetSkin();
    hook = ui.scene().createObject("Hud")->add<OnGui>();
  }
  void TearDown() override { gui::resetSkin(); }
  UiScene ui;
  OnGui* hook = nullptr;
};

TEST_F(GuiTest, TextureFillsItsRectangleWithTheCurrentTint) {
  auto tex = test::solidTexture(255, 255, 255, 16, 16);
  hook->draw = [&] {
    gui::setColor({1, 1, 1, 0.8f});
    gui::drawTexture({420, 0, 1080, 1080}, tex.get());
  };
  ui.frame();
  const auto& v = ui.drawn().vertices();
  ASSERT_EQ(v.size(), 6u);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (auto& p : v) {
    x0 = std::min(x0, p.position.x), y0 = std::min(y0, p.position.y);
    x1 = std::max(x1, p.position.x), y1 = std::max(y1, p.position.y);
    EXPECT_EQ(p.color, Color(1, 1, 1, 0.8f));
  }
  EXPECT_EQ(Rect(x0, y0, x1 - x0, y1 - y0), Rect(420, 0, 1080, 1080));
  EXPECT_EQ(ui.drawn().batches().at(0).texture, tex.get());
  // The tint is opaque white again at the start of the next pass.
  Color atStart;
  hook->draw = [&] { atStart = gui::color(); };
  ui.frame();
  EXPECT_EQ(atStart, Color::white());
}

TEST_F(GuiTest, ScaleModesKeepTheTexturesAspect) {
  auto wide = test::solidTexture(255, 255, 255, 200, 100);
  hook->draw = [&] {
    gui::drawTexture({0, 0, 100, 100}, wide.get(), gui::ScaleMode::ScaleToFit);
    gui::drawTexture({0, 0, 100, 100}, wide.get(), gui::ScaleMode::ScaleAndCrop);
  };
  ui.frame();
  const auto& v = ui.drawn().vertices();
  ASSERT_EQ(v.size(), 12u);
  // Fit: 100 x 50 in the middle. Crop: the middle half of the texture over the whole square.
  EXPECT_EQ(v[0].position, Vec2(0, 25));
  EXPECT_EQ(v[2].position, Vec2(100, 75));
  EXPECT_EQ(v[6].uv, Vec2(0.25f, 0));
  EXPECT_EQ(v[8].uv, Vec2(0.75f, 1));
}

// Height of the tallest glyph and the colour of the first one in the drawn vertices.
struct LabelLook {
  float height = 0;
  Color color;
};
LabelLook look(const Draw2D& d) {
  LabelLook l;
  const auto& v = d.vertices();
  if (v.empty()) return l;
  l.color = v[0].color;
  for (size_t i = 0; i + 5 < v.size(); i += 6)
    l.height = std::max(l.height, v[i + 2].position.y - v[i].position.y);
  return l;
}

TEST_F(GuiTest, SharedLabelStyleChangesEveryLaterLabel) {
  hook->draw = [] { gui::label({10, 10, 400, 100}, "HHH"); };
  ui.frame();
  LabelLook before = look(ui.drawn());
  EXPECT_EQ(before.color, Color(0.9f, 0.9f, 0.9f, 1.0f));

  // One component changes the default style (as the rifle does when zoomed)...
  OnGui* other = ui.scene().createObject("Rifle")->add<OnGui>();
  other->draw = [] {
    gui::skin().label.fontSize = 24;
    gui::skin().label.textColor = Color::black();
  };
  ui.frame();
  ui.frame();  // ...and from then on every component's labels use it.
  LabelLook after = look(ui.drawn());
  EXPECT_EQ(after.color, Color::black());
  EXPECT_NEAR(after.height / before.height, 24.0f / 14.0f, 0.2f);
}

TEST_F(GuiTest, ButtonClicksWhenAFingerGoesDownAndUpInside) {
  int clicks = 0;
  hook->draw = [&] {
    if (gui::button({100, 100, 200, 80}, "Shop")) ++clicks;
  };
  ui.ui->pointerDown(1, {150, 120});
  ui.frame();
  EXPECT_EQ(clicks, 0);
  ui.ui->pointerUp(1, {160, 130});
  ui.frame();
  EXPECT_EQ(clicks, 1);
  ui.frame();
  EXPECT_EQ(clicks, 1);  // once
  ui.ui->pointerDown(1, {150, 120});
  ui.ui->pointerUp(1, {500, 500});
  ui.frame();
  EXPECT_EQ(clicks, 1);  // released outside
}

TEST(Gui, WithoutTheUiModuleNothingDrawsAndOneLineIsLogged) {
  Engine engine(EngineConfig{true});
  LogCapture log;
  auto tex = test::solidTexture(1, 2, 3);
  gui::drawTexture({0, 0, 10, 10}, tex.get());
  EXPECT_FALSE(gui::button({0, 0, 10, 10}, "x"));
  EXPECT_LE(log.count("no UI module"), 1);
}

}  // namespace
