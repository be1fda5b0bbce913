// Keys, mouse, virtual axes and buttons, frame by frame, driven by injected events.
#include <cmath>

#include "input_fixture.h"

using namespace qv;
using qv::testing::InputFixture;

namespace {

TEST(KeyNames, NamesTheGameUsesResolve) {
  struct Case {
    const char* name;
    Key key;
  };
  // Lookup ignores case, plain digits mean the Alpha keys, and "enter" and "return" share one key.
  // Empty and unknown names both give Key::None.
  const Case cases[] = {
      {"z", Key::Z},
      {"Z", Key::Z},
      {"space", Key::Space},
      {"left shift", Key::LeftShift},
      {"Left Shift", Key::LeftShift},
      {"escape", Key::Escape},
      {"1", Key::Alpha1},
      {"4", Key::Alpha4},
      {"r", Key::R},
      {"q", Key::Q},
      {"e", Key::E},
      {"up", Key::Up},
      {"left ctrl", Key::LeftCtrl},
      {"left alt", Key::LeftAlt},
      {"return", Key::Return},
      {"enter", Key::Return},
      {"back", Key::Back},
      {"f1", Key::F1},
      {"", Key::None},
      {"no such key", Key::None},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << "'" << c.name << "'";
  // The reverse lookup gives the lower-case spelling, which must resolve to the same key again.
  EXPECT_EQ(keyName(Key::LeftShift), "left shift");
  EXPECT_EQ(keyFromName(keyName(Key::Space)), Key::Space);
}

using InputStateTest = InputFixture;

TEST_F(InputStateTest, KeyEdgesPerFrame) {
  // Each row: events before the frame, then what the frame reads for "left shift".
  struct Row {
    std::vector<InputEvent> events;
    bool down, held, up;
  };
  const InputEvent dn = InputEvent::keyDown(Key::LeftShift), upE = InputEvent::keyUp(Key::LeftShift);
  // The rows form one continuous run, so their order matters: each starts from the state the row
  // before left behind. In the tap row the key goes down and up before the frame, so both edges
  // are true while held is already false.
  const std::vector<Row> rows = {
      {{dn}, true, true, false},      {{}, false, true, false},
      {{dn}, false, true, false},  // a second down while held is no new press
      {{upE}, false, false, true},    {{}, false, false, false},
      {{dn, upE}, true, false, true},  // a tap inside one frame is seen
      {{}, false, false, false},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (auto& e : rows[i].events) input->inject(e);
    engine->frame();
    EXPECT_EQ(input->keyPressed("left shift"), rows[i].down) << "frame " << i;
    EXPECT_EQ(input->keyHeld("left shift"), rows[i].held) << "frame " << i;
    EXPECT_EQ(input->keyReleased("left shift"), rows[i].up) << "frame " << i;
  }
}

TEST_F(InputStateTest, UnknownNamesReadNothingAndWarnOnce) {
  // The capture has to exist before the first unknown name is read, since each warning is logged
  // once and would otherwise be missed.
  LogCapture log;
  frame({InputEvent::keyDown(Key::Z)});
  EXPECT_FALSE(input->keyHeld("zed"));
  // The repeated read is what tests the single warning: two reads of "zed" must log one line.
  EXPECT_FALSE(input->keyHeld("zed"));
  EXPECT_EQ(input->axis("Sideways"), 0.0f);
  EXPECT_FALSE(input->buttonPressed("Fire3"));
  EXPECT_EQ(log.count("unknown key name: zed"), 1);
  EXPECT_EQ(log.count("unknown axis: Sideways"), 1);
  EXPECT_EQ(log.count("unknown button: Fire3"), 1);
}

TEST_F(InputStateTest, VirtualButtonsFollowEverySource) {
  struct Case {
    const char* button;
    InputEvent down, up;
  };
  // Every row is one physical source that must drive the named button by itself. The right trigger
  // is an axis, yet it acts as a button: 1.0 counts as down and 0 as up.
  const Case cases[] = {
      {"Jump", InputEvent::keyDown(Key::Space), InputEvent::keyUp(Key::Space)},
      {"Jump", InputEvent::padButton(PadButton::A, true), InputEvent::padButton(PadButton::A, false)},
      {"Fire1", InputEvent::mouseDown(0), InputEvent::mouseUp(0)},
      {"Fire1", InputEvent::keyDown(Key::LeftCtrl), InputEvent::keyUp(Key::LeftCtrl)},
      {"Fire1", InputEvent::padAxis(PadAxis::TriggerRight, 1.0f),
       InputEvent::padAxis(PadAxis::TriggerRight, 0)},
      {"Fire2", InputEvent::mouseDown(1), InputEvent::mouseUp(1)},
      {"Fire2", InputEvent::keyDown(Key::LeftAlt), InputEvent::keyUp(Key::LeftAlt)},
      {"Fire2", InputEvent::padButton(PadButton::LeftShoulder, true),
       InputEvent::padButton(PadButton::LeftShoulder, false)},
  };
  // All rows share one engine, so each must end with its source released. The four frames check
  // the press edge, holding without a new edge, the release edge, and that this edge lasts one
  // frame only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    frame({c.down});
    EXPECT_TRUE(input->buttonPressed(c.button));
    EXPECT_TRUE(input->buttonHeld(c.button));
    frame();
    EXPECT_FALSE(input->buttonPressed(c.button));
    EXPECT_TRUE(input->buttonHeld(c.button));
    frame({c.up});
    EXPECT_FALSE(input->buttonHeld(c.button));
    EXPECT_TRUE(input->buttonReleased(c.button));
    frame();
    EXPECT_FALSE(input->buttonReleased(c.button));
  }
}

// A button is held while at least one of its sources is. Its edges come from that combined state
// changing, not from the single sources, so here four events make one press and one release.
TEST_F(InputStateTest, TwoSourcesOfOneButtonMakeOnePress) {
  frame({InputEvent::keyDown(Key::Space)});
  EXPECT_TRUE(input->buttonPressed("Jump"));
  frame({InputEvent::padButton(PadButton::A, true)});
  EXPECT_FALSE(input->buttonPressed("Jump"));  // already held through the space bar
  frame({InputEvent::keyUp(Key::Space)});
  EXPECT_FALSE(input->buttonReleased("Jump"));  // still held through the controller
  EXPECT_TRUE(input->buttonHeld("Jump"));
  frame({InputEvent::padButton(PadButton::A, false)});
  EXPECT_TRUE(input->buttonReleased("Jump"));
}

TEST_F(InputStateTest, KeyboardAxisRampsUpFallsBackAndSnapsOnReversal) {
  // The ramp is defined per second, so the expected steps are multiples of the engine's fixed
  // frame time.
  const float dt = engine->config().fixedFrameTime;
  // Oracle: 3 units a second toward the target, capped at 1.
  frame({InputEvent::keyDown(Key::D)});
  EXPECT_NEAR(input->axis("Horizontal"), 3 * dt, 1e-5);
  // The raw axis jumps straight to the target in the same frame where the smoothed one has made a
  // single step.
  EXPECT_EQ(input->rawAxis("Horizontal"), 1.0f);
  // Enough frames to reach the cap: 31 steps of 3 * dt add up to 1 or more once dt is at least
  // 1/93 of a second. The capped value is exact, so it can be compared with ==.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(input->axis("Horizontal"), 1.0f);
  frame({InputEvent::keyUp(Key::D)});
  EXPECT_NEAR(input->axis("Horizontal"), 1 - 3 * dt, 1e-5);
  EXPECT_EQ(input->rawAxis("Horizontal"), 0.0f);
  // Reversed while still positive: through 0 at once, then toward -1.
  frame({InputEvent::keyDown(Key::Left)});
  // The axis stood at 1 - 3 * dt. Without the snap to 0, one step towards -1 would leave it at 1 -
  // 6 * dt, still well above zero for a short frame.
  EXPECT_NEAR(input->axis("Horizontal"), -3 * dt, 1e-5);
  frame({InputEvent::keyUp(Key::Left), InputEvent::keyDown(Key::W)});
  EXPECT_EQ(input->rawAxis("Vertical"), 1.0f);
  EXPECT_NEAR(input->axis("Vertical"), 3 * dt, 1e-5);
}

TEST_F(InputStateTest, StickBeyondDeadZoneIsTakenRaw) {
  frame({InputEvent::padAxis(PadAxis::LeftX, 0.1f), InputEvent::padAxis(PadAxis::LeftY, -0.1f)});
  EXPECT_EQ(input->axis("Horizontal"), 0.0f);  // inside the dead zone
  EXPECT_EQ(input->axis("Vertical"), 0.0f);
  // Beyond the dead zone the value is neither rescaled nor ramped: 0.6 reads 0.6 in the very first
  // frame, where a key would have made only one step. The vertical stick value changes sign, from
  // -0.8 to 0.8.
  frame({InputEvent::padAxis(PadAxis::LeftX, 0.6f), InputEvent::padAxis(PadAxis::LeftY, -0.8f)});
  EXPECT_FLOAT_EQ(input->axis("Horizontal"), 0.6f);
  EXPECT_FLOAT_EQ(input->axis("Vertical"), 0.8f);  // stick pushed up reads positive
}

TEST_F(InputStateTest, MouseAxesAndPositions) {
  // The screen height is needed to turn the top-left mouse position into the bottom-left one: y
  // 180 becomes 720 - 180 = 540.
  input->setScreenSize(1280, 720);
  // This move only sets a known starting point, so that the next frame's delta is exactly (30,
  // -20).
  frame({InputEvent::mouseMoveTo({100, 200})});
  frame({InputEvent::mouseMoveTo({130, 180})});
  EXPECT_EQ(input->mouseGuiPosition(), Vec2(130, 180));
  EXPECT_EQ(input->mousePosition(), Vec2(130, 720 - 180));  // bottom-left origin
  // The delta keeps the top-left direction, so moving up is negative here, while "Mouse Y" flips
  // the sign and scales by 0.1 to give 2.
  EXPECT_EQ(input->mouseDelta(), Vec2(30, -20));
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 30 * 0.1f);
  EXPECT_FLOAT_EQ(input->axis("Mouse Y"), 20 * 0.1f);  // moved up: positive
  frame();
  EXPECT_EQ(input->axis("Mouse X"), 0.0f);  // no motion this frame
  // Wheel notches within one frame add up: two notches at 0.1 each read 0.2.
  frame({InputEvent::mouseWheel(1), InputEvent::mouseWheel(1)});
  EXPECT_FLOAT_EQ(input->axis("Mouse ScrollWheel"), 0.2f);
  frame({InputEvent::mouseWheel(-1)});
  EXPECT_FLOAT_EQ(input->axis("Mouse ScrollWheel"), -0.1f);
  frame();
  EXPECT_EQ(input->axis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputStateTest, MouseButtonsDownHeldUp) {
  frame({InputEvent::mouseDown(2, {5, 5})});
  EXPECT_TRUE(input->mousePressed(2));
  EXPECT_TRUE(input->mouseHeld(2));
  EXPECT_FALSE(input->mouseHeld(0));
  frame({InputEvent::mouseUp(2)});
  EXPECT_TRUE(input->mouseReleased(2));
  EXPECT_FALSE(input->mouseHeld(2));
  // A button number outside the known ones reads as not held.
  EXPECT_FALSE(input->mouseHeld(7));
}

TEST_F(InputStateTest, SuspendReleasesHeldInputWithoutWentUp) {
  frame({InputEvent::keyDown(Key::Space), InputEvent::keyDown(Key::LeftShift)});
  // No frame runs between suspend and resume, so the release has to come from the suspend itself.
  // No key-up event is injected either.
  engine->suspend();
  engine->resume();
  frame();
  EXPECT_FALSE(input->keyHeld(Key::LeftShift));
  EXPECT_FALSE(input->keyReleased(Key::LeftShift));
  EXPECT_FALSE(input->buttonHeld("Jump"));
  EXPECT_FALSE(input->buttonReleased("Jump"));
  // A fresh press after the return counts again.
  frame({InputEvent::keyDown(Key::Space)});
  // This counts as a press only because the suspend cleared the held state; otherwise it would be
  // a second down on a held key, which makes no edge.
  EXPECT_TRUE(input->buttonPressed("Jump"));
}

// With no window to apply them to, the cursor settings must still read back as they were set.
TEST_F(InputStateTest, PointerStateIsKeptWithoutAWindow) {
  input->setCursorVisible(false);
  input->setCursorLocked(true);
  EXPECT_FALSE(input->cursorVisible());
  EXPECT_TRUE(input->cursorLocked());
  input->setCursorLocked(false);
  EXPECT_FALSE(input->cursorLocked());
}

}  // namespace
