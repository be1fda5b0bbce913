// SDL's own events through the module's pump (pushed into SDL's queue, offscreen video): real
// fingers in normalised coordinates, SDL's mouse copies of fingers and finger copies of the
// mouse ignored, key repeats ignored, focus loss as a suspend, quit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

using namespace qv;

namespace {

struct SdlEventsTest : ::testing::Test {
  void SetUp() override {
    setLogToStderr(false);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EngineConfig config;
    config.headless = false;  // the pump runs only outside headless runs
    engine = std::make_unique<Engine>(config);
    input = engine->addModule<InputSystem>(true);
    input->setScreenSize(1000, 500);
  }
  void TearDown() override {
    engine.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setLogToStderr(true);
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event mouseButton(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }

  std::unique_ptr<Engine> engine;
  InputSystem* input = nullptr;
};

TEST_F(SdlEventsTest, FingersBecomeTouchesAndSdlsMouseCopiesAreIgnored) {
  // SDL sends a finger together with a mouse copy of it; only the finger counts.
  push(finger(SDL_FINGERDOWN, 900, 0.25f, 0.5f));
  push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 250, 250));
  engine->frame();
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).fingerId, 0);
  EXPECT_EQ(input->touch(0).position, Vec2(250, 250));  // normalised × screen size
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(input->mouseHeld(0));

  push(finger(SDL_FINGERMOTION, 900, 0.5f, 0.5f));
  push(finger(SDL_FINGERDOWN, 901, 0.9f, 0.1f));
  engine->frame();
  ASSERT_EQ(input->touchCount(), 2);
  EXPECT_EQ(input->touch(0).deltaPosition, Vec2(250, 0));
  EXPECT_EQ(input->touch(1).fingerId, 1);
  EXPECT_EQ(input->touch(1).position, Vec2(900, 50));

  push(finger(SDL_FINGERUP, 900, 0.5f, 0.5f));
  push(mouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 500, 250));
  engine->frame();
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(input->mouseReleased(0));
}

TEST_F(SdlEventsTest, RealMouseIsFingerZeroAndSdlsFingerCopiesOfItAreIgnored) {
  push(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 100, 200));
  push(finger(SDL_FINGERDOWN, 1, 0.1f, 0.4f, SDL_MOUSE_TOUCHID));
  engine->frame();
  EXPECT_TRUE(input->mousePressed(0));
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).position, Vec2(100, 200));
}

TEST_F(SdlEventsTest, KeyRepeatsAreNoNewPresses) {
  push(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  engine->frame();
  EXPECT_TRUE(input->buttonPressed("Jump"));
  push(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true));
  engine->frame();
  EXPECT_FALSE(input->buttonPressed("Jump"));
  EXPECT_TRUE(input->buttonHeld("Jump"));
  push(key(SDL_KEYUP, SDL_SCANCODE_SPACE));
  engine->frame();
  EXPECT_TRUE(input->keyReleased(Key::Space));
}

// A desktop window losing the focus stops the game like a phone going to the background, and
// the mouse's finger held at that moment is cancelled (no click when the button comes up later).
TEST_F(SdlEventsTest, FocusLossSuspendsUntilTheFocusComesBack) {
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  push(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 100, 100));
  engine->frame();
  ASSERT_EQ(input->touchCount(), 1);

  push(window(SDL_WINDOWEVENT_FOCUS_LOST));
  input->pumpEvents(*engine);
  EXPECT_TRUE(engine->suspendedNow());
  push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
  input->pumpEvents(*engine);
  EXPECT_FALSE(engine->suspendedNow());
  engine->frame();
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Canceled);

  // Gone to the background while unfocused: only the return from the background resumes.
  push(window(SDL_WINDOWEVENT_FOCUS_LOST));
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  push(background);
  push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
  input->pumpEvents(*engine);
  EXPECT_TRUE(engine->suspendedNow());
  SDL_Event foreground{};
  foreground.type = SDL_APP_DIDENTERFOREGROUND;
  push(foreground);
  input->pumpEvents(*engine);
  EXPECT_FALSE(engine->suspendedNow());
}

TEST_F(SdlEventsTest, QuitEventAsksTheEngineToQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  push(e);
  engine->frame();
  EXPECT_TRUE(engine->quitRequested());
}

}  // namespace
