// Canvas scaling, the anchored-rect layout rule, turned rects, panels and draw order.
#include <gtest/gtest.h>

#include "ui_fixture.h"

using namespace qv;
using qv::test::UiScene;

namespace {

struct ScaleCase {
  int w, h;
  // Weight between the two ratios: 0 follows the width alone, 1 the height alone.
  float match;
  float scale;
};

// The reference is 1920 x 1080. A screen of 1080 x 1080 gives 1080 / 1920 = 0.5625 by width and 1
// by height; 3840 x 1080 gives 2 and 1, whose geometric mean is the square root of 2.
TEST(CanvasScale, FollowsTheScreenAgainstTheReference) {
  const ScaleCase cases[] = {
      {1920, 1080, 0.0f, 1.0f},
      {1280, 720, 0.0f, 2 / 3.0f},
      {1280, 720, 1.0f, 2 / 3.0f},
      {1080, 1080, 0.0f, 0.5625f},
      {1080, 1080, 1.0f, 1.0f},
      {1080, 1080, 0.5f, 0.75f},  // geometric mean of 0.5625 and 1
      {3840, 1080, 0.5f, std::sqrt(2.0f)},
  };
  Engine engine(EngineConfig{true});
  Canvas* c = engine.scene().createObject("C")->add<Canvas>();
  for (auto& k : cases) {
    c->matchWidthOrHeight = k.match;
    EXPECT_NEAR(c->scaleFor(k.w, k.h), k.scale, 1e-5f) << k.w << "x" << k.h << " match " << k.match;
  }
  // In this mode neither the screen size nor the match value counts; the factor is returned as it
  // is.
  c->scaleMode = CanvasScaleMode::ConstantPixelSize;
  c->scaleFactor = 2;
  EXPECT_EQ(c->scaleFor(1280, 720), 2.0f);
}

struct RectCase {
  const char* what;
  // Anchors and pivot are fractions with y running down, so {1, 0} is the top right. Position and
  // size are in reference units, and size is added to the span between the anchors.
  Vec2 anchorFrom, anchorTo, pivot, position, size;
  Rect expected;  // screen pixels at 1280 x 720
};

// For the top right case, the pivot lies at 1920 - 20 = 1900 and the left edge at 1900 - 200 =
// 1700 units, or 1133.3 pixels at a scale of 2/3. For the stretched one, 1920 - 40 = 1880 units
// give 1253.3 pixels.
TEST(CanvasLayout, AnchoredRectsAt1280x720) {
  const float s = 2 / 3.0f;
  const RectCase cases[] = {
      {"pinned to the top right",
       {1, 0},
       {1, 0},
       {1, 0},
       {-20, 20},
       {200, 100},
       {1280 - 220 * s, 20 * s, 200 * s, 100 * s}},
      {"stretched with 20-unit margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -40},
       {20 * s, 20 * s, 1280 - 40 * s, 720 - 40 * s}},
      {"centred and offset",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, -50},
       {300, 150},
       {(1060 - 150) * s, (490 - 75) * s, 300 * s, 150 * s}},
      {"bottom band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {0, 720 - 120 * s, 1280, 120 * s}},
      {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 640, 720}},
  };
  UiScene ui(1280, 720);
  Canvas* canvas = ui.canvas();
  for (auto& k : cases) {
    SceneObject* go = ui.scene().createObject(k.what, &canvas->transform());
    UIRect* r = go->add<UIRect>();
    r->anchorFrom = k.anchorFrom, r->anchorTo = k.anchorTo, r->pivot = k.pivot;
    r->anchorOffset = k.position, r->sizeAdjust = k.size;
    // Screen rects are read only after a layout pass, since the fields above are just inputs to
    // it.
    ui.ui->layout();
    Rect got = r->screenRect();
    SCOPED_TRACE(k.what);
    EXPECT_NEAR(got.x, k.expected.x, 1e-3f);
    EXPECT_NEAR(got.y, k.expected.y, 1e-3f);
    EXPECT_NEAR(got.w, k.expected.w, 1e-3f);
    EXPECT_NEAR(got.h, k.expected.h, 1e-3f);
    // Takes the finished case out of the canvas before the next one is laid out.
    go->setActive(false);
  }
}

TEST(CanvasLayout, ChildrenAnchorToTheirParentsRect) {
  UiScene ui(1280, 720);
  Canvas* canvas = ui.canvas();
  SceneObject* panel = ui.node(canvas, "Panel", {300, 150, 600, 300});
  SceneObject* corner = ui.scene().createObject("Corner", &panel->transform());
  UIRect* child = corner->add<UIRect>();
  // With anchor and pivot both at the bottom right, the child ends at the panel's corner, (900,
  // 450) in reference units, and starts 60 x 30 before it, at pixel (560, 280).
  child->anchorFrom = child->anchorTo = {1, 1};  // the panel's bottom-right corner
  child->pivot = {1, 1};
  child->sizeAdjust = {60, 30};
  ui.ui->layout();
  const float s = 2 / 3.0f;
  EXPECT_NEAR(child->screenRect().x, (900 - 60) * s, 1e-3f);
  EXPECT_NEAR(child->screenRect().y, (450 - 30) * s, 1e-3f);
  EXPECT_NEAR(child->screenRect().w, 60 * s, 1e-3f);
}

TEST(CanvasLayout, RotationZTurnsTheRectCounterClockwiseAboutItsPivot) {
  UiScene ui;
  Canvas* canvas = ui.canvas();
  SceneObject* go = ui.scene().createObject("Wheel", &canvas->transform());
  UIRect* r = go->add<UIRect>();
  r->sizeAdjust = {200, 100};  // centred on (960, 540)
  go->transform().setLocalEuler({0, 0, 90});
  ui.ui->layout();
  // Index 1 is the top-right corner as it was before turning; the numbering goes with the rect,
  // not with the screen.
  auto c = r->screenCorners();
  // The top-right corner, 100 right and 50 up of the pivot, goes 50 left and 100 up.
  EXPECT_NEAR(c[1].x, 910, 1e-3f);
  EXPECT_NEAR(c[1].y, 440, 1e-3f);
  // The box around the turned corners, so width and height change places after a quarter turn.
  Rect b = r->screenRect();
  EXPECT_NEAR(b.w, 100, 1e-3f);
  EXPECT_NEAR(b.h, 200, 1e-3f);
  EXPECT_TRUE(r->containsScreenPoint({960, 620}));    // inside only once turned
  EXPECT_FALSE(r->containsScreenPoint({1040, 540}));  // inside only before
}

// Each image draws one quad of 6 vertices, so the vertex count tells how many images are showing:
// four at first, three without the panel's own image, two without the panel's tree.
TEST(CanvasDraw, InactivePanelsHideTheirTreeAndDrawOrderIsHierarchyOrder) {
  UiScene ui;
  Canvas* canvas = ui.canvas();
  auto white = test::solidTexture(255, 255, 255);
  Image* back = ui.widget<Image>(canvas, "Back", {0, 0, 100, 100});
  SceneObject* panel = ui.node(canvas, "Panel", {200, 0, 100, 100});
  Image* panelImage = panel->add<Image>();
  // Placed relative to the panel, so it covers x from 200 to 250 and y from 0 to 50; the point
  // (230, 20) used below lies in it.
  Image* inPanel = ui.widget<Image>(panelImage, "InPanel", {0, 0, 50, 50});
  Image* front = ui.widget<Image>(canvas, "Front", {0, 0, 100, 100});
  back->color = Color::red();
  front->color = Color::green();

  ui.frame();
  const auto& v = ui.drawn().vertices();
  ASSERT_EQ(v.size(), 4u * 6u);
  EXPECT_EQ(v.front().color, Color::red());   // first sibling first
  EXPECT_EQ(v.back().color, Color::green());  // last sibling on top
  // The later sibling takes the touch where both lie.
  EXPECT_EQ(ui.ui->hitTest({50, 50}), front->object());

  // A disabled image hides itself only; an inactive object hides its whole tree.
  panelImage->setEnabled(false);
  ui.frame();
  // Back, InPanel and Front are left.
  EXPECT_EQ(ui.drawn().vertices().size(), 3u * 6u);
  EXPECT_TRUE(test::covered(ui.drawn(), {230, 20}));  // the child still shows
  panel->setActive(false);
  ui.frame();
  EXPECT_EQ(ui.drawn().vertices().size(), 2u * 6u);
  EXPECT_FALSE(test::covered(ui.drawn(), {230, 20}));
  // An inactive tree takes no touches either, and no other image lies under this point.
  EXPECT_EQ(ui.ui->hitTest({230, 20}), nullptr);
  (void)inPanel;
}

}  // namespace
