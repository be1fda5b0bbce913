// The window's size reaches everything that lays out against it: after a resize and after a
// fullscreen switch and back, the camera's viewport, the canvas and its edge-pinned widgets, the
// input module's screen (fingers, touch controls) and the captured frame all match the drawable,
// also when the platform sends no size event for the change.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

using namespace qv;

namespace {

struct WindowResizeTest : ::testing::Test {
  void SetUp() override {
    setLogToStderr(false);
    registerRenderTypes();
    registerUiTypes();
    EngineConfig ec;
    ec.headless = false;  // the input module reads SDL's events only outside headless runs
    engine = std::make_unique<Engine>(ec);
    input = engine->addModule<InputSystem>(true);
    RenderConfig rc;
    rc.window.width = 640;
    rc.window.height = 360;
    rc.window.vsync = false;
    render = engine->addModule<RenderSystem>(rc);
    ASSERT_NE(render->window(), nullptr);
    input->setScreenSize(render->screenWidth(), render->screenHeight());
    ui = engine->addModule<UISystem>();
    camera = engine->scene().createObject("Cam")->add<Camera>();
    SceneObject* hud = engine->scene().createObject("HUD");
    hud->add<Canvas>();
    canvasRect = hud->get<UIRect>();
    SceneObject* button = engine->scene().createObject("Button", &hud->transform());
    pinned = button->add<UIRect>();
    pinned->anchorFrom = pinned->anchorTo = pinned->pivot = Vec2(1, 1);  // bottom right corner
    pinned->sizeAdjust = Vec2(200, 100);
  }
  void TearDown() override {
    engine.reset();
    setLogToStderr(true);
  }
  /// One frame, then everything must agree with the window's drawable.
  void expectAllFollowTheDrawable(const char* when) {
    engine->frame(1.0f / 60);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(render->window()->sdl(), &dw, &dh);
    SCOPED_TRACE(::testing::Message() << when << ": drawable " << dw << " x " << dh);
    EXPECT_EQ(render->screenWidth(), dw);
    EXPECT_EQ(render->screenHeight(), dh);
    const Vec4 viewport = camera->pixelRect();
    EXPECT_FLOAT_EQ(viewport.z, float(dw));
    EXPECT_FLOAT_EQ(viewport.w, float(dh));
    EXPECT_EQ(ui->screenWidth(), dw);
    EXPECT_EQ(ui->screenHeight(), dh);
    const Rect whole = canvasRect->screenRect();
    EXPECT_NEAR(whole.w, float(dw), 0.5f);
    EXPECT_NEAR(whole.h, float(dh), 0.5f);
    const Rect corner = pinned->screenRect();
    EXPECT_NEAR(corner.right(), float(dw), 0.5f) << "the widget pinned to the corner stays in it";
    EXPECT_NEAR(corner.bottom(), float(dh), 0.5f);
    EXPECT_EQ(input->screenWidth(), dw);
    EXPECT_EQ(input->screenHeight(), dh);
    RgbImage img = captureScreen();
    EXPECT_EQ(img.width, dw);
    EXPECT_EQ(img.height, dh);
  }

  std::unique_ptr<Engine> engine;
  InputSystem* input = nullptr;
  RenderSystem* render = nullptr;
  UISystem* ui = nullptr;
  Camera* camera = nullptr;
  UIRect* canvasRect = nullptr;
  UIRect* pinned = nullptr;
};

TEST_F(WindowResizeTest, EveryResizeAndFullscreenSwitchReachesViewportCanvasAndInput) {
  expectAllFollowTheDrawable("at start");
  SDL_SetWindowSize(render->window()->sdl(), 800, 450);  // as a user's drag of the border
  expectAllFollowTheDrawable("resized");
  ASSERT_EQ(render->screenWidth(), 800);
  if (render->window()->setFullscreen(true)) {
    expectAllFollowTheDrawable("fullscreen");
    render->window()->toggleFullscreen();
    expectAllFollowTheDrawable("back from fullscreen");
  }
  // A platform that reports the change late or not at all: the size still follows.
  SDL_SetWindowSize(render->window()->sdl(), 720, 400);
  SDL_FlushEvent(SDL_WINDOWEVENT);
  expectAllFollowTheDrawable("resized with no size event");
  ASSERT_EQ(input->screenWidth(), 720);
}

}  // namespace
