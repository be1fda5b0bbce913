// Offscreen frames of the GUI pass and of a canvas label: what reaches the pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/ui/gui.h"
#include "platform/ui/ui_system.h"
#include "render/render_fixture.h"
#include "ui_fixture.h"

using namespace qv;

namespace {

struct UiFrame : test::RenderScene {
  explicit UiFrame(Color skyColor = {0.2f, 0.4f, 0.8f, 1.0f}) : RenderScene(1920, 1080), sky(skyColor) {
    registerUiTypes();
    TypeRegistry::instance().add<test::OnGui>();
    ui = engine->addModule<UISystem>();
    camera({0, 0, -10});
    flatSky(sky);
  }
  static std::string capturePath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
  }
  UISystem* ui = nullptr;
  Color sky;
};

TEST(UiRender, GuiTextureCoversExactlyItsSquare) {
  UiFrame f;
  if (!f.render->window()) GTEST_SKIP() << "no offscreen GL context";
  auto red = test::solidTexture(255, 0, 0, 8, 8);
  f.scene().createObject("Scope")->addComponent<test::OnGui>()->draw = [&] {
    gui::drawTexture({420, 0, 1080, 1080}, red.get());
  };
  RgbImage img = f.frame();
  ASSERT_EQ(img.width, 1920);
  ASSERT_EQ(img.height, 1080);
  writePng(UiFrame::capturePath("quorvex_ui_gui_square.png"), img);
  struct Probe {
    int x, y;
    bool red;
  } probes[] = {
      {420, 540, true},  {419, 540, false},  // left edge
      {1499, 540, true}, {1500, 540, false},  // right edge
      {960, 0, true},    {960, 1079, true},   // the square spans the full height
      {420, 0, true},    {1499, 1079, true},  {0, 0, false}, {1919, 1079, false},
  };
  for (auto& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_TRUE(test::near(img.pixel(p.x, p.y), p.red ? Color::red() : f.sky, 0.03f));
  }
}

TEST(UiRender, ColourMarkupDrawsColouredLettersAndNoTags) {
  UiFrame f(Color::black());
  if (!f.render->window()) GTEST_SKIP() << "no offscreen GL context";
  Canvas* canvas = f.scene().createObject("HUD")->addComponent<Canvas>();
  GameObject* go = f.scene().createObject("Title", &canvas->transform());
  UIRect* r = go->addComponent<UIRect>();
  r->anchorMin = r->anchorMax = r->pivot = {0, 0};
  r->anchoredPosition = {100, 100};
  r->sizeDelta = {1700, 300};
  Text* t = go->addComponent<Text>();
  t->fontSize = 120;
  t->text = "<color=red>MMMM</color><color=#00ff00>MMMM</color>";
  RgbImage img = f.frame();
  writePng(UiFrame::capturePath("quorvex_ui_markup.png"), img);

  int redCount = 0, greenCount = 0, other = 0, maxRedX = -1, minGreenX = 1 << 30;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Color c = img.pixel(x, y);
      if (c.r + c.g + c.b < 0.1f) continue;
      if (c.r > 0.5f && c.g < 0.1f && c.b < 0.1f) {
        ++redCount, maxRedX = std::max(maxRedX, x);
      } else if (c.g > 0.5f && c.r < 0.1f && c.b < 0.1f) {
        ++greenCount, minGreenX = std::min(minGreenX, x);
      } else if (c.r > 0.3f && c.g > 0.3f) {
        ++other;  // white or yellow: tag letters would be white
      }
    }
  EXPECT_GT(redCount, 2000);
  EXPECT_GT(greenCount, 2000);
  EXPECT_EQ(other, 0);
  EXPECT_LT(maxRedX, minGreenX);  // red word first, then green
  // Eight letters and nothing else were set.
  EXPECT_EQ(t->layout().glyphs.size(), 8u);
}

}  // namespace
