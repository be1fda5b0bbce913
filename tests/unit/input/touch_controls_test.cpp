// On-screen touch controls declared in a scene file, driven by injected fingers: the "Fire"
// button's went-down / went-up frames, the "MouseLook" pad's axes, several fingers at once,
// ownership of a finger, hidden and disabled controls, layout against the reference screen.
#include "input_fixture.h"
#include "platform/core/loader.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"

using namespace qv;

namespace {

// Fire: 200 x 200 at (1620, 780). MouseLook: the left half of the screen, drag 1:1 in pixels
// so that axis = drag × sensitivity.
const char* kScene = R"({"objects": [
  {"name": "LookPad", "components": [{"type": "TouchPad", "Name": "MouseLook",
     "Area": [0, 0, 960, 1080], "Sensitivity": 5, "DragScale": 1}]},
  {"name": "FireButton", "components": [{"type": "TouchButton", "Name": "Fire",
     "Area": [-100, -100, 200, 200], "Anchor": [1, 1]}]},
  {"name": "Zoom", "components": [{"type": "TouchButton", "Area": [1620, 100, 200, 200]}]}
]})";

const Vec2 kInFire{1720, 880};
const Vec2 kOnPad{400, 500};

struct TouchControlsTest : qv::testing::InputFixture {
  void SetUp() override {
    InputFixture::SetUp();
    loadSceneText(*engine, kScene, "touch_test.json");
  }
  SceneObject* object(const char* name) { return engine->scene().findIncludingInactive(name); }
  struct Frame {
    bool down, held, up;
    bool operator==(const Frame&) const = default;
  };
  Frame fire() const {
    return {TouchControls::buttonDown("Fire"), TouchControls::buttonHeld("Fire"),
            TouchControls::buttonUp("Fire")};
  }
};

std::ostream& operator<<(std::ostream& os, const TouchControlsTest::Frame& f) {
  return os << "{down " << f.down << ", held " << f.held << ", up " << f.up << "}";
}

TEST_F(TouchControlsTest, SceneLaysTheControlsOut) {
  auto* fire = object("FireButton")->get<TouchButton>();
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->screenRect(), Rect(1620, 780, 200, 200));
  // An empty Name means the object's name.
  EXPECT_EQ(TouchControls::find("Zoom"), object("Zoom")->get<TouchButton>());
  EXPECT_FLOAT_EQ(TouchControls::sensitivity("MouseLook"), 5.0f);
}

TEST_F(TouchControlsTest, FireGoesDownThenUpOnlyForAFingerInsideIt) {
  struct Case {
    const char* what;
    Vec2 at;
    bool inside;
  };
  const Case cases[] = {
      {"centre", kInFire, true},
      {"top-left corner", {1620, 780}, true},
      {"just right of it", {1820, 880}, false},
      {"just above it", {1720, 779}, false},
      {"far away, on no control", {1300, 300}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool in = c.inside;
    frame({InputEvent::fingerDown(0, c.at)});
    EXPECT_EQ(fire(), (Frame{in, in, false}));
    frame();
    EXPECT_EQ(fire(), (Frame{false, in, false}));
    frame({InputEvent::fingerUp(0)});
    EXPECT_EQ(fire(), (Frame{false, false, in}));
    frame();
    EXPECT_EQ(fire(), (Frame{false, false, false}));
  }
}

TEST_F(TouchControlsTest, QuickTapInsideOneFrameIsDownAndUp) {
  frame({InputEvent::fingerDown(0, kInFire), InputEvent::fingerUp(0)});
  EXPECT_EQ(fire(), (Frame{true, false, true}));
  frame();
  EXPECT_EQ(fire(), (Frame{false, false, false}));
}

TEST_F(TouchControlsTest, LookPadAxisIsDragTimesSensitivity) {
  frame({InputEvent::fingerDown(0, kOnPad)});
  EXPECT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 0.0f);
  frame({InputEvent::fingerMove(0, kOnPad + Vec2(30, -12))});
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 30 * 5.0f);
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Vertical"), 12 * 5.0f);  // dragged up: positive
  frame();                                                                   // no motion: no turn
  EXPECT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 0.0f);
  EXPECT_EQ(TouchControls::axis("MouseLook", "Vertical"), 0.0f);
  TouchControls::setSensitivity("MouseLook", 0.5f);
  frame({InputEvent::fingerMove(0, kOnPad + Vec2(20, -12))});
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Horizontal"), -10 * 0.5f);
  // The pad is a control like the others: held while the finger is on it.
  EXPECT_TRUE(TouchControls::buttonHeld("MouseLook"));
}

TEST_F(TouchControlsTest, DefaultDragScaleCountsReferencePixels) {
  // On a 1280 x 720 screen a 20-pixel drag crosses 30 reference pixels.
  input->setScreenSize(1280, 720);
  auto* pad = object("LookPad")->get<TouchPad>();
  pad->DragScale = 0.02f;
  frame({InputEvent::fingerDown(0, {100, 100})});
  frame({InputEvent::fingerMove(0, {120, 100})});
  EXPECT_FLOAT_EQ(pad->axis("Horizontal"), 30 * 0.02f * 5.0f);
}

TEST_F(TouchControlsTest, ThumbOnThePadWhileTheOtherFires) {
  frame({InputEvent::fingerDown(0, kOnPad)});
  frame({InputEvent::fingerMove(0, kOnPad + Vec2(10, 0)), InputEvent::fingerDown(1, kInFire)});
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 50.0f);
  EXPECT_EQ(fire(), (Frame{true, true, false}));
  frame({InputEvent::fingerMove(0, kOnPad + Vec2(14, 0)), InputEvent::fingerUp(1)});
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 20.0f);
  EXPECT_EQ(fire(), (Frame{false, false, true}));
  EXPECT_TRUE(TouchControls::buttonHeld("MouseLook"));
  // A second finger on a held button is no new press, and the button goes up with the last.
  frame({InputEvent::fingerDown(2, kInFire)});
  frame({InputEvent::fingerDown(3, kInFire + Vec2(10, 10))});
  EXPECT_EQ(fire(), (Frame{false, true, false}));
  frame({InputEvent::fingerUp(2)});
  EXPECT_EQ(fire(), (Frame{false, true, false}));
  frame({InputEvent::fingerUp(3)});
  EXPECT_EQ(fire(), (Frame{false, false, true}));
}

TEST_F(TouchControlsTest, AFingerBelongsToTheControlWhereItBegan) {
  // From the pad onto Fire: the pad keeps turning, Fire never fires.
  frame({InputEvent::fingerDown(0, kOnPad)});
  frame({InputEvent::fingerMove(0, kInFire)});
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Horizontal"), (kInFire.x - kOnPad.x) * 5.0f);
  EXPECT_EQ(fire(), (Frame{false, false, false}));
  frame({InputEvent::fingerUp(0)});
  EXPECT_EQ(fire(), (Frame{false, false, false}));
  // From Fire off onto the pad: still Fire's finger; lifting it fires, the pad does not turn.
  frame({InputEvent::fingerDown(1, kInFire)});
  frame({InputEvent::fingerMove(1, kOnPad)});
  EXPECT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 0.0f);
  EXPECT_EQ(fire(), (Frame{false, true, false}));
  frame({InputEvent::fingerUp(1)});
  EXPECT_EQ(fire(), (Frame{false, false, true}));
}

// A UI widget over a control (the shield) takes the fingers that go down on it; a finger
// that went down elsewhere keeps its control when it slides under the widget.
TEST_F(TouchControlsTest, FingersThatGoDownOnTheUiReachNoControl) {
  const Rect widget{1620, 780, 100, 200};  // over the left half of Fire
  input->setTouchShield([&](Vec2 p) { return widget.contains(p); });
  frame({InputEvent::fingerDown(0, {1650, 880})});
  frame({InputEvent::fingerUp(0)});
  EXPECT_EQ(fire(), (Frame{false, false, false}));
  frame({InputEvent::fingerDown(0, {1780, 880})});  // the uncovered half
  frame({InputEvent::fingerMove(0, {1650, 880})});
  EXPECT_EQ(fire(), (Frame{false, true, false}));
  frame({InputEvent::fingerUp(0)});
  EXPECT_EQ(fire(), (Frame{false, false, true}));
  input->setTouchShield({});
  frame({InputEvent::fingerDown(0, {1650, 880})});
  EXPECT_EQ(fire(), (Frame{true, true, false}));
}

TEST_F(TouchControlsTest, TheMouseIsAFingerOnTheControls) {
  frame({InputEvent::mouseDown(0, kInFire)});
  EXPECT_EQ(fire(), (Frame{true, true, false}));
  frame({InputEvent::mouseUp(0)});
  EXPECT_EQ(fire(), (Frame{false, false, true}));
}

TEST_F(TouchControlsTest, HiddenOrDisabledControlsTakeNoFingersAndDoNotFireWhenLetGo) {
  struct Case {
    const char* what;
    std::function<void(TouchButton*, bool)> set;  // (button, off)
  };
  const Case cases[] = {
      {"object inactive", [](TouchButton* b, bool off) { b->object()->setActive(!off); }},
      {"component disabled", [](TouchButton* b, bool off) { b->setEnabled(!off); }},
      {"not interactable", [](TouchButton* b, bool off) { b->Interactable = !off; }},
  };
  auto* button = object("FireButton")->get<TouchButton>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Off: a finger inside does nothing.
    c.set(button, true);
    frame({InputEvent::fingerDown(0, kInFire)});
    EXPECT_EQ(fire(), (Frame{false, false, false}));
    frame({InputEvent::fingerUp(0)});
    EXPECT_EQ(fire(), (Frame{false, false, false}));
    // Turned off while held: released without a shot, and the finger stays unowned.
    c.set(button, false);
    frame({InputEvent::fingerDown(0, kInFire)});
    EXPECT_EQ(fire(), (Frame{true, true, false}));
    c.set(button, true);
    frame();
    c.set(button, false);
    frame({InputEvent::fingerUp(0)});
    EXPECT_EQ(fire(), (Frame{false, false, false}));
    // Back on: a new finger works.
    frame({InputEvent::fingerDown(0, kInFire), InputEvent::fingerUp(0)});
    EXPECT_EQ(fire(), (Frame{true, false, true}));
  }
}

TEST_F(TouchControlsTest, CancelledFingerReleasesWithoutFiring) {
  frame({InputEvent::fingerDown(0, kInFire)});
  frame({InputEvent::fingerCancel(0)});
  EXPECT_EQ(fire(), (Frame{false, false, false}));
  frame({InputEvent::fingerDown(1, kInFire)});
  engine->suspend();
  engine->resume();
  frame();
  EXPECT_EQ(fire(), (Frame{false, false, false}));
}

TEST_F(TouchControlsTest, HiddenPadStillTakesItsSensitivity) {
  object("LookPad")->setActive(false);
  TouchControls::setSensitivity("MouseLook", 0.5f);
  EXPECT_FLOAT_EQ(TouchControls::sensitivity("MouseLook"), 0.5f);
  object("LookPad")->setActive(true);
  frame({InputEvent::fingerDown(0, kOnPad)});
  frame({InputEvent::fingerMove(0, kOnPad + Vec2(8, 0))});
  EXPECT_FLOAT_EQ(TouchControls::axis("MouseLook", "Horizontal"), 4.0f);
}

TEST_F(TouchControlsTest, UnknownNamesReadReleasedAndWarnOnce) {
  LogCapture log;
  frame({InputEvent::fingerDown(0, kInFire)});
  EXPECT_FALSE(TouchControls::buttonDown("Fier"));
  EXPECT_FALSE(TouchControls::buttonUp("Fier"));
  EXPECT_EQ(TouchControls::axis("MouseLok", "Horizontal"), 0.0f);
  EXPECT_EQ(TouchControls::sensitivity("MouseLok"), 0.0f);
  TouchControls::setSensitivity("MouseLok", 2.0f);
  EXPECT_EQ(log.count("no touch control is named Fier"), 1);
  EXPECT_EQ(log.count("no touch control is named MouseLok"), 1);
  EXPECT_TRUE(log.contains("no touchpad named 'MouseLok'"));
  EXPECT_EQ(TouchControls::axis("MouseLook", "Sideways"), 0.0f);
  EXPECT_TRUE(log.contains("not Sideways"));
}

TEST(TouchLayout, RectanglesAgainstTheReferenceScreen) {
  struct Case {
    Vec4 area;
    Vec2 anchor;
    bool scale;
    int w, h;
    Rect want;
  };
  const float k = 2.0f / 3.0f;  // 1280 x 720 against 1920 x 1080
  const Case cases[] = {
      {{-20, -20, 200, 200}, {1, 1}, true, 1920, 1080, {1700, 860, 200, 200}},
      {{-20, -20, 200, 200}, {1, 1}, true, 1280, 720, {1280 - 220 * k, 720 - 220 * k, 200 * k, 200 * k}},
      {{-20, -20, 200, 200}, {1, 1}, false, 1280, 720, {1060, 500, 200, 200}},
      {{0, 0, 200, 100}, {0.5f, 0.5f}, true, 1920, 1080, {860, 490, 200, 100}},
      {{10, 20, 100, 100}, {0, 0}, true, 3840, 2160, {20, 40, 200, 200}},
      // A wider phone screen scales with its height and keeps the anchor.
      {{-20, 0, 100, 100}, {1, 0}, true, 2400, 1080, {2280, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    TouchButton b;
    b.Area = c.area;
    b.Anchor = c.anchor;
    b.ScaleWithScreen = c.scale;
    Rect r = b.screenRect(c.w, c.h);
    EXPECT_NEAR(r.x, c.want.x, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(r.y, c.want.y, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(r.w, c.want.w, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(r.h, c.want.h, 1e-3) << c.w << "x" << c.h;
  }
}

TEST_F(TouchControlsTest, HitTestUsesTheScaledRectangle) {
  input->setScreenSize(1280, 720);
  // Fire covers (1080, 520, 133.3, 133.3) here.
  frame({InputEvent::fingerDown(0, {1090, 530}), InputEvent::fingerUp(0)});
  EXPECT_EQ(fire(), (Frame{true, false, true}));
  frame({InputEvent::fingerDown(0, {1075, 530}), InputEvent::fingerUp(0)});
  EXPECT_EQ(fire(), (Frame{false, false, false}));
}

// The artwork goes into the 2D layer at the control's rectangle, darker while held, and not
// at all while the control is hidden.
TEST_F(TouchControlsTest, ArtworkIsDrawnIntoTheControlsRectangle) {
  RenderConfig rc;
  rc.headless = true;
  rc.window.width = 1920;
  rc.window.height = 1080;
  auto* render = engine->addModule<RenderSystem>(rc);
  auto* button = object("FireButton")->get<TouchButton>();
  button->Artwork = std::make_shared<Texture>(4, 4);
  button->PressedTint = Color(0.5f, 0.5f, 0.5f, 1);

  struct Drawn {
    int quads = 0;
    Vec2 min{1e9f}, max{-1e9f};
    Color color;
  };
  auto drawnArtwork = [&] {
    Drawn d;
    const auto& verts = render->draw2d().vertices();
    for (const auto& b : render->draw2d().batches()) {
      if (b.texture != button->Artwork.get()) continue;
      d.quads += int(b.vertexCount / 6);
      for (uint32_t i = b.firstVertex; i < b.firstVertex + b.vertexCount; ++i) {
        d.min = glm::min(d.min, verts[i].position);
        d.max = glm::max(d.max, verts[i].position);
        d.color = verts[i].color;
      }
    }
    return d;
  };

  frame();
  Drawn idle = drawnArtwork();
  ASSERT_EQ(idle.quads, 1);
  EXPECT_EQ(idle.min, Vec2(1620, 780));
  EXPECT_EQ(idle.max, Vec2(1820, 980));
  EXPECT_EQ(idle.color, Color::white());
  frame({InputEvent::fingerDown(0, kInFire)});
  EXPECT_EQ(drawnArtwork().color, Color(0.5f, 0.5f, 0.5f, 1));
  object("FireButton")->setActive(false);
  frame();
  EXPECT_EQ(drawnArtwork().quads, 0);
}

}  // namespace
