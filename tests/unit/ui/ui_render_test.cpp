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
  /// Frames for a person to look at, beside the test city's (working folder: the repo root).
  static std::string capturePath(const char* name) {
    std::filesystem::create_directories("build/render-out");
    return (std::filesystem::path("build/render-out") / name).string();
  }
  UISystem* ui = nullptr;
  Color sky;
};

TEST(UiRender, GuiTextureCoversExactlyItsSquare) {
  UiFrame f;
  if (!f.render->window()) GTEST_SKIP() << "no offscreen GL context";
  auto red = test::solidTexture(255, 0, 0, 8, 8);
  f.scene().createObject("Scope")->add<test::OnGui>()->draw = [&] {
    gui::drawTexture({420, 0, 1080, 1080}, red.get());
  };
  RgbImage img = f.frame();
  ASSERT_EQ(img.width, 1920);
  ASSERT_EQ(img.height, 1080);
  writePng(UiFrame::capturePath("ui_gui_square.png"), img);
  struct Probe {
    int x, y;
    bool red;
  } probes[] = {
      {420, 540, true},  {419, 540, false},   // left edge
      {1499, 540, true}, {1500, 540, false},  // right edge
      {960, 0, true},    {960, 1079, true},   // the square spans the full height
      {420, 0, true},    {1499, 1079, true}, {0, 0, false}, {1919, 1079, false},
  };
  for (auto& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_TRUE(test::near(img.pixel(p.x, p.y), p.red ? Color::red() : f.sky, 0.03f));
  }
}

TEST(UiRender, ColourMarkupDrawsColouredLettersAndNoTags) {
  UiFrame f(Color::black());
  if (!f.render->window()) GTEST_SKIP() << "no offscreen GL context";
  Canvas* canvas = f.scene().createObject("HUD")->add<Canvas>();
  SceneObject* go = f.scene().createObject("Title", &canvas->transform());
  UIRect* r = go->add<UIRect>();
  r->anchorFrom = r->anchorTo = r->pivot = {0, 0};
  r->anchorOffset = {100, 100};
  r->sizeAdjust = {1700, 300};
  Text* t = go->add<Text>();
  t->fontSize = 120;
  t->text = "<color=red>MMMM</color><color=#00ff00>MMMM</color>";
  RgbImage img = f.frame();
  writePng(UiFrame::capturePath("ui_markup.png"), img);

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

namespace {

UIRect* placed(Scene& s, Component* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject* go = s.createObject(name, &parent->transform());
  UIRect* r = go->add<UIRect>();
  r->anchorFrom = r->anchorTo = r->pivot = anchor;
  r->anchorOffset = pos;
  r->sizeAdjust = size;
  return r;
}

TEST(UiRender, CanvasAt1280x720ScalesAnchoredRectsFillsAndTurns) {
  test::RenderScene f(1280, 720);
  if (!f.render->window()) GTEST_SKIP() << "no offscreen GL context";
  registerUiTypes();
  f.engine->addModule<UISystem>();
  f.camera({0, 0, -10});
  const Color sky{0.2f, 0.4f, 0.8f, 1.0f};
  f.flatSky(sky);
  Scene& s = f.scene();
  Canvas* hud = s.createObject("HUD")->add<Canvas>();
  auto white = test::solidTexture(255, 255, 255);
  // A pause button pinned 20 units from the top-right corner: 300 x 150 units.
  Image* pause = placed(s, hud, "Pause", {1, 0}, {-20, 20}, {300, 150})->object()->add<Image>();
  pause->sprite = white;
  pause->color = Color::red();
  // A radial timer, a quarter full from the top, clockwise: its top-right quarter shows.
  Image* timer = placed(s, hud, "Timer", {0, 0}, {300, 300}, {300, 300})->object()->add<Image>();
  timer->color = Color::green();
  timer->imageType = ImageType::Filled;
  timer->fillMethod = FillMethod::Radial360;
  timer->fillOrigin = 2;
  timer->setFillAmount(0.25f);
  // A health bar, half full from the left.
  Image* health = placed(s, hud, "Health", {0, 1}, {100, -100}, {600, 60})->object()->add<Image>();
  health->color = Color(1, 1, 0, 1);
  health->imageType = ImageType::Filled;
  health->setFillAmount(0.5f);
  // A wheel turned by 45 degrees.
  UIRect* wheelRect = placed(s, hud, "Wheel", {0.5f, 0.5f}, {0, 0}, {300, 300});
  wheelRect->pivot = {0.5f, 0.5f};
  wheelRect->transform().setLocalEuler({0, 0, 45});
  Image* wheel = wheelRect->object()->add<Image>();
  wheel->color = Color(1, 0, 1, 1);
  Text* score = placed(s, hud, "Score", {0, 0}, {700, 40}, {500, 80})->object()->add<Text>();
  score->text = "Score <color=red>120</color>  Cash 4500";
  score->fontSize = 48;

  RgbImage img = f.frame();
  writePng(UiFrame::capturePath("ui_hud_1280x720.png"), img);
  struct Probe {
    const char* what;
    float x, y;
    Color want;
  } probes[] = {
      // Pause: x from 1280 - 320k = 1066.7 to 1266.7, y from 13.3 to 113.3.
      {"pause, left edge inside", 1068, 60, Color::red()},
      {"pause, left of it", 1064, 60, sky},
      {"pause, right edge inside", 1265, 60, Color::red()},
      {"pause, right of it", 1268, 60, sky},
      {"pause, top edge inside", 1100, 15, Color::red()},
      {"pause, above it", 1100, 11, sky},
      {"pause, below it", 1100, 116, sky},
      // Timer: (200, 200) .. (400, 400) px.
      {"timer, top-right quarter", 360, 230, Color::green()},
      {"timer, top-left quarter", 240, 230, sky},
      {"timer, bottom-right quarter", 360, 370, sky},
      // Health: (66.7, 613.3) .. (466.7, 653.3) px, the left half shows.
      {"health, left half", 150, 633, Color(1, 1, 0, 1)},
      {"health, right half", 400, 633, sky},
      // Wheel: a 200 px square turned 45 degrees about (640, 360): a diamond.
      {"wheel, centre", 640, 360, Color(1, 0, 1, 1)},
      {"wheel, near the top tip", 640, 360 - 135, Color(1, 0, 1, 1)},
      {"wheel, unturned corner is outside", 640 - 95, 360 - 95, sky},
  };
  for (auto& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(test::near(img.pixel(int(p.x), int(p.y)), p.want, 0.03f));
  }
}

}  // namespace
