// Widgets: image fills, button clicks from injected touches and scene bindings, scroll bar
// drags, scroll views.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/virtual_backend.h"
#include "platform/core/loader.h"
#include "ui_fixture.h"

using namespace qv;
using qv::test::covered;
using qv::test::UiScene;

namespace {

// ---- Image fills ------------------------------------------------------------------------------

struct FillCase {
  // One row of the fill table: how a 400 x 200 image is filled, and which points must or must not
  // end up inside a drawn triangle.
  const char* what;
  FillMethod method;
  // What the number means depends on the method: 0 is the left edge for Horizontal but the bottom
  // for Vertical and Radial360; for Radial360, 1 is the right and 2 the top.
  int origin;
  bool clockwise;
  float amount;
  std::vector<Vec2> in, out;  // points of the 400 x 200 image at (0, 0)
};

// Checks the fill shape through the recorded triangles instead of pixels, so it needs no GL
// context. The scene is 1920 x 1080, where canvas units and pixels are the same.
TEST(ImageFill, CoversTheFilledPartOnly) {
  // A point in each quarter of the image: top left, top right, bottom right, bottom left.
  const Vec2 tl{90, 40}, tr{310, 40}, br{310, 160}, bl{90, 160};  // off the fan's seams
  // Worked rows: a vertical quarter from the bottom fills 0.25 * 200 = 50 units, y from 150 to
  // 200, so y = 190 is in and y = 140 is out. In the radial eighth, (390, 190) is 190 right of and
  // 90 below the centre, just on the filled side of the diagonal to (400, 200). New points must
  // keep clear of edges and diagonals, because covered() rejects a point that lies on a triangle's
  // side.
  const FillCase cases[] = {
      {"horizontal half from the left",
       FillMethod::Horizontal,
       0,
       true,
       0.5f,
       {tl, bl, {199, 100}},
       {tr, br, {201, 100}}},
      {"horizontal half from the right", FillMethod::Horizontal, 1, true, 0.5f, {tr, br}, {tl, bl}},
      {"vertical quarter from the bottom",
       FillMethod::Vertical,
       0,
       true,
       0.25f,
       {{200, 190}},
       {{200, 140}, tl}},
      {"radial quarter from the top, clockwise", FillMethod::Radial360, 2, true, 0.25f, {tr}, {tl, br, bl}},
      {"radial half from the top, clockwise", FillMethod::Radial360, 2, true, 0.5f, {tr, br}, {tl, bl}},
      {"radial three quarters from the top", FillMethod::Radial360, 2, true, 0.75f, {tr, br, bl}, {tl}},
      {"radial quarter from the bottom, clockwise",
       FillMethod::Radial360,
       0,
       true,
       0.25f,
       {bl},
       {tl, tr, br}},
      {"radial quarter from the bottom, counter-clockwise",
       FillMethod::Radial360,
       0,
       false,
       0.25f,
       {br},
       {tl, tr, bl}},
      {"radial eighth from the right ends at the corner",
       FillMethod::Radial360,
       1,
       true,
       0.125f,
       {{390, 190}},
       {{390, 10}, {10, 190}}},
      {"radial full", FillMethod::Radial360, 3, true, 1.0f, {tl, tr, br, bl}, {}},
  };
  for (auto& k : cases) {
    // A fresh scene for each row, since covered() searches everything the drawer recorded and
    // another image would spoil the "out" points.
    UiScene ui;
    Image* img = ui.widget<Image>(ui.canvas(), "Bar", {0, 0, 400, 200});
    img->sprite = test::solidTexture(255, 255, 255);
    img->imageType = ImageType::Filled;
    img->fillMethod = k.method;
    img->fillOrigin = k.origin;
    img->fillClockwise = k.clockwise;
    img->setFillAmount(k.amount);
    // The fill settings reach the drawer only when a frame runs, so this comes after them and
    // before drawn() is read.
    ui.frame();
    SCOPED_TRACE(k.what);
    for (Vec2 p : k.in) EXPECT_TRUE(covered(ui.drawn(), p)) << p.x << ", " << p.y;
    for (Vec2 p : k.out) EXPECT_FALSE(covered(ui.drawn(), p)) << p.x << ", " << p.y;
  }
}

TEST(ImageFill, HorizontalFillCutsTheTextureAndClampsTheAmount) {
  UiScene ui;
  // The fill method and origin stay at their defaults here, and the expected 0.5 below depends on
  // them.
  Image* img = ui.widget<Image>(ui.canvas(), "Health", {0, 0, 400, 200});
  img->sprite = test::solidTexture(255, 0, 0);
  img->imageType = ImageType::Filled;
  img->setFillAmount(0.5f);
  ui.frame();
  float maxU = 0;
  for (auto& v : ui.drawn().vertices()) maxU = std::max(maxU, v.uv.x);
  EXPECT_FLOAT_EQ(maxU, 0.5f);  // the left half of the texture, not all of it squeezed
  img->setFillAmount(-0.3f);    // a health below 0
  EXPECT_EQ(img->fillAmount(), 0.0f);
  ui.frame();
  // The image is the only widget in the scene, so an empty list means a zero fill emits no
  // geometry at all, not even flat triangles. It also shows that the vertices of the previous
  // frame are gone.
  EXPECT_TRUE(ui.drawn().vertices().empty());
  img->setFillAmount(1.7f);
  EXPECT_EQ(img->fillAmount(), 1.0f);
}

// ---- Buttons ------------------------------------------------------------------------------------

class Probe : public Component {
  QV_COMPONENT(Probe)
 public:
  int clicks = 0;
  void Clicked() { ++clicks; }
  void describe(Describer& d) override {
    Component::describe(d);
    // This name is what the "method" key of an onClick entry refers to, so it must match the
    // string in kHud.
    d.method("Clicked", &Probe::Clicked);
  }
};

// Shield comes after Pause among Panel's children, so it lies on top and takes touches although it
// has no Button. It spans 150 to 200 units in x, over a button that spans 100 to 300. At 1280 x
// 720 a unit is 2/3 px, which puts the shield at 100 to 133.3 px.
const char* kHud = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "Probe"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [
       {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [1, 1], "sizeAdjust": [0, 0]}],
     "children": [
       {"name": "Pause", "components": [
          {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [0, 0], "pivot": [0, 0],
           "anchorOffset": [100, 100], "sizeAdjust": [200, 100]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Receiver", "method": "Clicked"}]}]},
       {"name": "Shield", "components": [
          {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [0, 0], "pivot": [0, 0],
           "anchorOffset": [150, 100], "sizeAdjust": [50, 100]},
          {"type": "Image", "color": [0, 0, 0, 0.5]}]}]}]}]})";

struct ClickCase {
  const char* what;
  // Screen pixels of the 1280 x 720 scene, not canvas units.
  Vec2 down, up;
  bool interactable = true;
  bool panelActive = true;
  bool pressed;  // held on the button after the finger went down
  int clicks;
};

TEST(Button, InjectedTouchCallsTheBoundMethod) {
  TypeRegistry::instance().add<Probe>();
  // At 1280 x 720 the button covers (66.7, 66.7) .. (200, 133.3) pixels; the shield covers its
  // right quarter from x = 100.
  const ClickCase cases[] = {
      {"down and up inside", {80, 100}, {90, 110}, true, true, true, 1},
      {"released outside", {80, 100}, {400, 400}, true, true, true, 0},
      {"pressed outside, released inside", {400, 400}, {80, 100}, true, true, false, 0},
      {"on the shield over the button", {120, 100}, {120, 100}, true, true, false, 0},
      {"not interactable", {80, 100}, {80, 100}, false, true, false, 0},
      {"panel hidden", {80, 100}, {80, 100}, true, false, false, 0},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each row loads its own scene, so the click count starts at 0 and no press carries over from
    // the row before.
    UiScene ui(1280, 720, /*withInput=*/true);
    loadSceneText(*ui.engine, kHud, "hud.json");
    auto* probe = ui.scene().find("Receiver")->get<Probe>();
    auto* button = ui.scene().find("HUD/Panel/Pause")->get<Button>();
    button->interactable = k.interactable;
    ui.scene().find("HUD/Panel")->setActive(k.panelActive);
    ui.frame();
    ui.input->inject(InputEvent::fingerDown(0, k.down));
    ui.frame();
    // The finger is down but not up: a press alone must not call the method, whichever row is
    // running.
    EXPECT_EQ(probe->clicks, 0);
    EXPECT_EQ(button->isPressed(), k.pressed);
    // fingerUp carries no position, so the release happens where the last move left the finger.
    // Without this move the "released outside" row would let go at (80, 100), inside the button,
    // and click.
    ui.input->inject(InputEvent::fingerMove(0, k.up));
    ui.input->inject(InputEvent::fingerUp(0));
    ui.frame();
    EXPECT_EQ(probe->clicks, k.clicks);
    EXPECT_FALSE(button->isPressed());
  }
}

TEST(Button, TapWithinOneFrameClicksAndTintFollowsTheState) {
  TypeRegistry::instance().add<Probe>();
  UiScene ui(1280, 720, true);
  loadSceneText(*ui.engine, kHud, "hud.json");
  auto* probe = ui.scene().find("Receiver")->get<Probe>();
  auto* image = ui.scene().find("HUD/Panel/Pause")->get<Image>();
  // Both events wait in the input module until the next frame, so the button sees press and
  // release in the same update and must still count one click. Finger 3 shows that the id need not
  // be 0.
  ui.input->inject(InputEvent::fingerDown(3, {80, 100}));
  ui.input->inject(InputEvent::fingerUp(3));
  ui.frame();
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_EQ(image->stateTint(), Color::white());
  ui.input->inject(InputEvent::fingerDown(3, {80, 100}));
  ui.frame();
  EXPECT_EQ(image->stateTint(), Color(0.78f, 0.78f, 0.78f, 1.0f));
  ui.input->inject(InputEvent::fingerUp(3));
  // The release is already injected but not yet handled, so the button is switched off before the
  // frame that delivers it. The press then ends without a click and the tint goes to the half
  // transparent disabled one.
  ui.scene().find("HUD/Panel/Pause")->get<Button>()->interactable = false;
  ui.frame();
  EXPECT_EQ(image->stateTint(), Color(0.78f, 0.78f, 0.78f, 0.5f));
  EXPECT_EQ(probe->clicks, 1);  // no longer interactable when the finger came up
}

TEST(Button, CallsThatNameNothingAreSkippedWithALogLine) {
  TypeRegistry::instance().add<Probe>();
  UiScene ui;
  loadSceneText(*ui.engine, kHud, "hud.json");
  auto* button = ui.scene().find("HUD/Panel/Pause")->get<Button>();
  auto* probe = ui.scene().find("Receiver")->get<Probe>();
  button->onClick.push_back({ui.scene().find("Receiver"), "", "Nope"});
  // Unlike the call above, this one also names the component type that holds the method. It stands
  // after the bad call to show that the loop carries on.
  button->onClick.push_back({ui.scene().find("Receiver"), "Probe", "Clicked"});
  // Has to exist before click(), or the line about the bad call would not be captured.
  LogCapture log;
  button->click();
  EXPECT_TRUE(log.contains("'Nope'")) << log.text();
  EXPECT_EQ(probe->clicks, 2);  // the calls before and after the bad one still run
}

TEST(Button, SceneFileCallWithoutAMethodIsAnError) {
  UiScene ui;
  const char* bad = R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "C"}]}]}]}]})";
  try {
    loadSceneText(*ui.engine, bad, "menu.json");
    // Reached only if loading did not throw. FAIL returns from the test, and the handler below
    // takes SceneLoadError alone, so another exception type fails the test too.
    FAIL() << "loaded";
  } catch (const SceneLoadError& e) {
    std::string what = e.what();
    // The message must carry the file name passed to loadSceneText and the missing key, so that
    // whoever edits the scene can find the entry.
    EXPECT_NE(what.find("menu.json"), std::string::npos) << what;
    EXPECT_NE(what.find("method"), std::string::npos) << what;
  }
}

// ---- Scroll bars and scroll views --------------------------------------------------------------

TEST(Scrollbar, HandleDragsAndTrackTapsMoveTheValue) {
  UiScene ui;
  Scrollbar* bar = ui.widget<Scrollbar>(ui.canvas(), "Zoom", {100, 100, 400, 40});
  bar->object()->add<Image>();
  // The zero rect is only a start value: the bar places and sizes its handle itself. On the 400
  // unit track the handle becomes 80 wide, a fifth of it, and can travel 320.
  UIRect* handle = ui.node(bar, "Handle", {0, 0, 0, 0})->get<UIRect>();
  handle->object()->add<Image>();
  bar->handleRect = handle;
  std::vector<float> seen;
  bar->addListener([&](float v) { seen.push_back(v); });
  ui.frame();
  EXPECT_NEAR(handle->screenRect().x, 100, 1e-3f);
  EXPECT_NEAR(handle->screenRect().w, 80, 1e-3f);

  // Take the handle at its middle and move 160 px: half of the 320 px it can travel.
  ui.ui->pointerDown(0, {140, 120});
  ui.frame();
  EXPECT_TRUE(seen.empty());  // taking the handle does not move it
  ui.ui->pointerMove(0, {300, 120});
  ui.ui->pointerUp(0, {300, 120});
  ui.frame();
  // 160 / 320 = 0.5, and the handle's left edge moves to 100 + 0.5 * 320 = 260.
  EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
  EXPECT_NEAR(handle->screenRect().x, 260, 1e-3f);

  // A tap on the track near the right end brings the handle there (clamped to 1).
  ui.ui->pointerDown(0, {480, 120});
  ui.ui->pointerUp(0, {480, 120});
  ui.frame();
  // Centring the 80 px handle on x = 480 would put its left edge 340 px along a 320 px travel, a
  // value of 1.0625, hence the clamp.
  EXPECT_EQ(bar->value(), 1.0f);
  // One call for the drag and one for the tap; pressing and releasing add none. ASSERT stops the
  // test here because back() on an empty vector is undefined.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back(), 1.0f);

  bar->setValue(0.18f);  // code sets it; listeners hear it
  EXPECT_EQ(seen.size(), 3u);
  bar->setValue(-2);
  EXPECT_EQ(bar->value(), 0.0f);
}

// A 300 unit viewport at (100, 100) over a list of ten 100 unit buttons, so 700 units overflow.
// The button listeners capture this, so an instance must not be copied or moved. The widget
// pointers are borrowed from the scene inside ui.
struct ListScene {
  UiScene ui;
  ScrollView* view = nullptr;
  UIRect* content = nullptr;
  std::vector<Button*> items;
  int clicks = 0;
  ListScene() {
    view = ui.widget<ScrollView>(ui.canvas(), "Levels", {100, 100, 300, 300});
    view->object()->add<Image>();
    // With inertia the list could glide on after the release, and the exact positions the tests
    // expect would not hold.
    view->inertia = false;
    SceneObject* list = ui.scene().createObject("Content", &view->transform());
    content = list->add<UIRect>();
    // Anchored across the full width and to the top edge: the width follows the viewport, while
    // the height is the fixed 1000 below.
    content->anchorFrom = {0, 0}, content->anchorTo = {1, 0}, content->pivot = {0, 0};
    content->sizeAdjust = {0, 1000};
    view->content = content;
    for (int i = 0; i < 10; ++i) {
      Button* b = ui.widget<Button>(content, "Item", {0, float(i) * 100, 300, 100});
      b->object()->add<Image>();
      b->addListener([this] { ++clicks; });
      items.push_back(b);
    }
    ui.frame();
  }
  // Presses, moves 20 px up, moves to the target and releases, with a frame after each step so
  // that the view handles them one by one. The first step is always upwards, even when the target
  // lies below.
  void drag(Vec2 from, Vec2 to) {
    ui.ui->pointerDown(0, from);
    ui.frame();
    ui.ui->pointerMove(0, {from.x, from.y - 20});
    ui.frame();
    ui.ui->pointerMove(0, to);
    ui.frame();
    ui.ui->pointerUp(0, to);
    ui.frame();
  }
  // Screen y of the list's top edge: 100 when scrolled to the start, 400 - 1000 = -600 at the end.
  float top() { return content->rect().y; }
};

TEST(ScrollView, DragScrollsTheListInsteadOfClicking) {
  ListScene s;
  s.drag({250, 350}, {250, 100});
  EXPECT_NEAR(s.top(), 100 - 250, 1e-3f);
  // The list follows the finger: both press and release are 250 units down the list, on item 2.
  // The release is therefore still over the pressed button, and it is the drag that cancels the
  // click.
  EXPECT_EQ(s.clicks, 0);
  // Dragging past the end stops with the list's bottom on the viewport's bottom.
  s.drag({250, 350}, {250, -2000});
  EXPECT_NEAR(s.top(), 400 - 1000, 1e-3f);
  EXPECT_NEAR(s.view->normalizedPosition().y, 0.0f, 1e-5f);
  s.drag({250, 150}, {250, 3000});
  EXPECT_NEAR(s.top(), 100, 1e-3f);
  EXPECT_NEAR(s.view->normalizedPosition().y, 1.0f, 1e-5f);
  // A tap still clicks the item under the finger.
  s.ui.ui->pointerDown(0, {250, 250});
  // A shift of 2 px in x and y is still a tap, not a drag. With the top at 100, y = 250 is 150
  // units down the list, which is item 1.
  s.ui.ui->pointerUp(0, {252, 252});
  s.ui.frame();
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.items[1]->clickCount(), 1);
}

TEST(ScrollView, SwitchedOffScrollingLeavesTheListInPlace) {
  ListScene s;
  s.view->scrollingEnabled = false;
  s.drag({250, 350}, {250, 100});
  EXPECT_NEAR(s.top(), 100, 1e-3f);
  EXPECT_EQ(s.clicks, 0);  // released outside the pressed item
  // Scrolling is allowed again first, so that only the disabled component can hold the list in the
  // second drag.
  s.view->scrollingEnabled = true;
  s.view->setEnabled(false);  // a disabled scroll view does not scroll either
  s.drag({250, 350}, {250, 100});
  EXPECT_NEAR(s.top(), 100, 1e-3f);
}

TEST(ScrollView, ClipsTheListToTheViewport) {
  ListScene s;
  bool sawClip = false;
  for (auto& b : s.ui.drawn().batches())
    if (b.scissored) {
      sawClip = true;
      EXPECT_EQ(b.scissor, Rect(100, 100, 300, 300));
    }
  // Without this flag the loop would pass when no batch is clipped at all.
  EXPECT_TRUE(sawClip);
  // Item 3 lies below the viewport: a touch there does not reach it.
  EXPECT_NE(s.ui.ui->hitTest({250, 450}), s.items[3]->object());
  // The counterpart just inside the viewport: y = 350 is 250 units down the list, so the miss at y
  // = 450 comes from the clipping.
  EXPECT_EQ(s.ui.ui->hitTest({250, 350}), s.items[2]->object());
}

}  // namespace

namespace {

TEST(ScrollView, LinkedScrollBarFollowsTheListAndMovesIt) {
  ListScene s;
  Scrollbar* bar = s.ui.widget<Scrollbar>(s.ui.canvas(), "Bar", {400, 100, 20, 300});
  // With this direction the bar's 1 is the top, the same sense as the view's
  // normalizedPosition().y.
  bar->direction = ScrollbarDirection::BottomToTop;
  s.view->verticalScrollbar = bar;
  // The bar takes its value and size from the view during a frame, so it is read only after one.
  // The same holds the other way for setValue() below.
  s.ui.frame();
  EXPECT_EQ(bar->value(), 1.0f);          // the top is shown
  EXPECT_NEAR(bar->size(), 0.3f, 1e-5f);  // 300 of 1000 units in view
  s.drag({250, 350}, {250, -2000});
  EXPECT_EQ(bar->value(), 0.0f);  // the bottom is shown
  bar->setValue(0.5f);            // a finger or code moves the bar
  s.ui.frame();
  // 1000 - 300 = 700 units can scroll, so half way puts the top at 100 - 350 = -250.
  EXPECT_NEAR(s.top(), 100 - 0.5f * 700, 1e-3f);
}

}  // namespace

namespace {

TEST(Button, ClickPlaysItsSoundOnceOnTheButtonsObject) {
  UiScene ui;
  auto* audio = ui.engine->addModule<AudioSystem>(std::make_unique<RecordingAudioBackend>());
  Button* b = ui.widget<Button>(ui.canvas(), "Play", {0, 0, 100, 50});
  // 2205 mono samples at 22050 Hz, a tenth of a second of sound.
  b->clickSound = AudioClip::fromSamples("click", 22050, 1, std::vector<int16_t>(2205, 1000));
  ASSERT_TRUE(b->clickSound);
  ui.ui->pointerDown(0, {50, 25});
  ui.ui->pointerUp(0, {50, 25});
  ui.frame();
  // Called directly this time: a click from code must sound just like the tap above, which makes
  // two plays in all.
  b->click();
  ui.frame();
  const auto& plays = audio->backendAs<RecordingAudioBackend>()->plays();
  ASSERT_EQ(plays.size(), 2u);
  for (auto& p : plays) {
    EXPECT_TRUE(p.oneShot);
    EXPECT_EQ(p.objectName, "Play");
    EXPECT_FALSE(p.spatial);
  }
  EXPECT_EQ(b->object()->getAll<AudioSource>().size(), 1u);  // one source, reused
}

}  // namespace
