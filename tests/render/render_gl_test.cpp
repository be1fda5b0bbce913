// Offscreen frames (Mesa, SDL_VIDEODRIVER=offscreen) checked at pixels whose place is known.
#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "platform/render/draw2d.h"
#include "platform/render/particle_effect.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {
const Color kSky{0.2f, 0.4f, 0.8f};
const Color kRed = Color::red();
const Color kGreen = Color::green();
const Color kBlue{0, 0, 1, 1};
constexpr int kW = 320, kH = 240;
}  // namespace

TEST(RenderFrame, RedCubeAtCentreSkyAtCorner) {
  RenderScene s(kW, kH);
  ASSERT_FALSE(s.render->headless()) << "no offscreen GL: is SDL_VIDEODRIVER=offscreen set?";
  s.flatSky(kSky);
  s.camera();
  s.box({0, 0, 5}, kRed);
  RgbImage img = s.frame();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  EXPECT_TRUE(near(img.pixel(kW / 2, kH / 2), kRed));
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
    EXPECT_TRUE(near(img.pixel(x, y), kSky)) << "corner " << x << "," << y;
  EXPECT_EQ(s.render->stats().sceneDrawCalls, 1);
}

TEST(RenderFrame, LitCubeFacingTheSunIsRedAndShaded) {
  RenderScene s(kW, kH);
  s.flatSky(kSky);
  s.camera();
  s.box({0, 0, 5}, kRed, /*lit=*/true);
  auto* sun = s.scene().createObject("Sun")->add<Light>();
  sun->transform().setEuler({20, 30, 0});  // shining forward and down onto the front face
  Color c = s.frame().pixel(kW / 2, kH / 2);
  EXPECT_GT(c.r, 0.5f);
  EXPECT_LT(c.g, 0.15f);
  EXPECT_LT(c.b, 0.15f);
}

// Materials that differ only in colour share one call (the colour goes with each instance, or
// into a merged mesh's vertices); each box still shows its own colour, also after its material
// is recoloured in place.
TEST(RenderFrame, ColoursDifferingOnlyInColourShareACallAndKeepTheirColours) {
  for (bool isStatic : {false, true}) {
    SCOPED_TRACE(isStatic ? "static" : "moving");
    RenderScene s(kW, kH);
    s.flatSky(kSky);
    s.camera({2, 0, 0});  // both boxes in the static cell that starts at x = 0
    MeshRenderer* left = s.box({0.8f, 0, 5}, kRed);
    MeshRenderer* right = s.box({3.2f, 0, 5}, kGreen);
    left->object()->setStatic(isStatic);
    right->object()->setStatic(isStatic);
    RgbImage img = s.frame();
    EXPECT_TRUE(near(img.pixel(kW / 2 - 60, kH / 2), kRed));
    EXPECT_TRUE(near(img.pixel(kW / 2 + 60, kH / 2), kGreen));
    EXPECT_EQ(s.render->stats().sceneDrawCalls, 1);
    right->material->color = kBlue;
    img = s.frame();
    EXPECT_TRUE(near(img.pixel(kW / 2 - 60, kH / 2), kRed));
    EXPECT_TRUE(near(img.pixel(kW / 2 + 60, kH / 2), kBlue));
  }
}

// The second camera (depth-only clear) draws over the first; order is by depth, not creation.
TEST(RenderFrame, CamerasDrawByDepth) {
  struct Case {
    float overlayDepth;
    Color centre;
  };
  for (Case c : {Case{1.0f, kGreen}, Case{-1.0f, kBlue}}) {
    RenderScene s(kW, kH);
    s.flatSky(kSky);
    Camera* view = s.camera();
    view->cullingMask = 1 << 0;
    Camera* overlay = s.camera({0, 0, 0}, {0, 0, 0}, "Weapon");
    overlay->cullingMask = 1 << 8;
    overlay->clearMode = CameraClear::DepthOnly;
    overlay->depth = c.overlayDepth;
    s.box({0, 0, 5}, kBlue, false, 0, Vec3(4.0f));   // big, behind
    s.box({0, 0, 2}, kGreen, false, 8, Vec3(0.3f));  // small, in front, weapon layer
    RgbImage img = s.frame();
    EXPECT_TRUE(near(img.pixel(kW / 2, kH / 2), c.centre)) << "overlay depth " << c.overlayDepth;
    EXPECT_TRUE(near(img.pixel(2, 2), kSky)) << "the depth-only clear keeps the sky of the first camera";
    EXPECT_EQ(s.render->stats().cameras, 2);
  }
}

TEST(RenderFrame, CullingMaskHidesALayer) {
  struct Case {
    int mask;
    bool seen;
  };
  for (Case c : {Case{-1, true}, Case{~(1 << 5), false}, Case{1 << 5, true}, Case{0, false}}) {
    RenderScene s(kW, kH);
    s.flatSky(kSky);
    s.camera()->cullingMask = c.mask;
    s.box({0, 0, 5}, kRed, false, 5);
    Color px = s.frame().pixel(kW / 2, kH / 2);
    EXPECT_TRUE(near(px, c.seen ? kRed : kSky)) << "mask " << std::hex << c.mask;
  }
}

TEST(RenderFrame, PerLayerCullDistance) {
  struct Case {
    float distanceOnLayer3;
    bool seen;
  };
  // The cube's centre is 10 units away.
  for (Case c : {Case{0.0f, true}, Case{5.0f, false}, Case{9.9f, false}, Case{10.5f, true}}) {
    RenderScene s(kW, kH);
    s.flatSky(kSky);
    Camera* cam = s.camera();
    std::vector<float> d(32, 0.0f);
    d[3] = c.distanceOnLayer3;
    d[4] = 1.0f;  // other layers' distances do not matter
    cam->setLayerCullDistances(d);
    s.box({0, 0, 10}, kRed, false, 3);
    Color px = s.frame().pixel(kW / 2, kH / 2);
    EXPECT_TRUE(near(px, c.seen ? kRed : kSky)) << "distance " << c.distanceOnLayer3;
  }
}

TEST(RenderFrame, DisabledCameraAndRendererDrawNothing) {
  RenderScene s(kW, kH);
  s.flatSky(kSky);
  Camera* back = s.camera();
  back->clearMode = CameraClear::Color;
  back->backgroundColor = kGreen;
  Camera* cam = s.camera();
  cam->depth = 1;
  MeshRenderer* r = s.box({0, 0, 5}, kRed);
  r->setEnabled(false);
  EXPECT_TRUE(near(s.frame().pixel(kW / 2, kH / 2), kSky));
  cam->setEnabled(false);
  EXPECT_TRUE(near(s.frame().pixel(kW / 2, kH / 2), kGreen));
}

TEST(RenderFrame, SunShadowDarkensTheGroundUnderABox) {
  RenderScene s(kW, kH);
  s.flatSky(kSky);
  s.camera({0, 6, -6}, {45, 0, 0});  // looking down at the origin
  auto* ground = s.box({0, -0.5f, 0}, Color{0.8f, 0.8f, 0.8f}, true, 0, Vec3(40, 1, 40));
  (void)ground;
  s.box({0, 2.0f, 0}, kRed, true, 0, Vec3(1.5f, 0.2f, 1.5f));  // a floating slab
  auto* sun = s.scene().createObject("Sun")->add<Light>();
  sun->transform().setEuler({90, 0, 0});  // straight down
  sun->shadowStrength = 1.0f;
  Camera* cam = Camera::allCameras().front();
  RgbImage img = s.frame();
  Color shade = pixelAt(img, *cam, {0, 0, -0.3f});  // on the ground, hidden from the sun
  Color lit = pixelAt(img, *cam, {3, 0, 0});
  EXPECT_LT(shade.r, lit.r * 0.7f) << "shadow " << shade.r << " vs lit " << lit.r;
  EXPECT_GT(s.render->stats().shadowDrawCalls, 0);
}

TEST(RenderFrame, DebugLineCrossesTheCentreForItsDuration) {
  RenderScene s(kW, kH);
  s.flatSky(Color::black());
  s.camera();
  debugLine({-5, 0, 10}, {5, 0, 10}, kGreen, 0.05f);  // three frames of 1/60 s
  EXPECT_TRUE(near(s.frame().pixel(kW / 2, kH / 2), kGreen, 0.1f));
  s.engine->runFrames(3);
  EXPECT_TRUE(near(s.frame().pixel(kW / 2, kH / 2), Color::black(), 0.1f));
  EXPECT_EQ(s.render->debugLineCount(), 0u);
}

TEST(RenderFrame, ParticleBurstShowsInFrontOfTheCamera) {
  RenderScene s(kW, kH);
  s.flatSky(Color::black());
  s.camera();
  SceneObject* fx = s.scene().createObject("Flash");
  fx->transform().setPosition({0, 0, 3});
  auto* p = fx->add<ParticleEffect>();  // bursts on enable
  p->speed = 0;
  p->startSize = p->endSize = 1.0f;
  p->startColor = p->endColor = Color{1, 0.8f, 0.2f, 1};
  p->additive = true;
  p->play();
  Color c = s.frame().pixel(kW / 2, kH / 2);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_GT(c.g, 0.7f);
}

// Draw2D uses GUI pixels: top-left origin, y down. A quad covers exactly its rectangle.
TEST(RenderFrame, Draw2DQuadCoversExactlyItsRectangleFromTheTopLeft) {
  RenderScene s(kW, kH);
  s.flatSky(Color::black());
  s.camera();
  s.engine->frame();  // the quad is drawn by the frame below, between render and present
  Draw2D& d = s.render->draw2d();
  s.render->render(*s.engine);
  s.render->beginGui(*s.engine);
  d.drawQuad({40, 20, 100, 60}, kRed);
  d.pushScissor({0, 0, kW, 30});
  d.drawQuad({200, 0, 50, 100}, kGreen);  // clipped to rows 0..29
  d.popScissor();
  s.render->present(*s.engine);
  RgbImage img = captureScreen();
  EXPECT_TRUE(near(img.pixel(40, 20), kRed));
  EXPECT_TRUE(near(img.pixel(139, 79), kRed));
  EXPECT_TRUE(near(img.pixel(39, 20), Color::black()));
  EXPECT_TRUE(near(img.pixel(40, 19), Color::black()));
  EXPECT_TRUE(near(img.pixel(140, 79), Color::black()));
  EXPECT_TRUE(near(img.pixel(139, 80), Color::black()));
  EXPECT_TRUE(near(img.pixel(220, 29), kGreen));
  EXPECT_TRUE(near(img.pixel(220, 30), Color::black()));
  EXPECT_EQ(s.render->stats().draw2dCalls, 2);
}

TEST(RenderCapture, WritesAPngOfTheScreenSize) {
  RenderScene s(kW, kH);
  s.flatSky(kSky);
  s.camera();
  s.box({0, 0, 5}, kRed);
  s.engine->frame();
  auto path = std::filesystem::temp_directory_path() / "qv_render_capture.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(captureFrameToPng(path.string()));
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_EQ(n, 3) << "8-bit RGB, no alpha";
  const unsigned char* centre = data + (size_t(kH / 2) * kW + kW / 2) * 3;
  EXPECT_GT(centre[0], 250);
  EXPECT_LT(centre[1], 5);
  stbi_image_free(data);
}

TEST(RenderCapture, CaptureAtPresentSeesTheGuiLayerToo) {
  RenderScene s(kW, kH);
  s.flatSky(Color::black());
  s.camera();
  RgbImage got;
  s.render->captureAtPresent([&](const RgbImage& img) { got = img; });
  s.render->render(*s.engine);
  s.render->beginGui(*s.engine);
  s.render->draw2d().drawQuad({0, 0, 10, 10}, kGreen);
  s.render->present(*s.engine);
  ASSERT_EQ(got.width, kW);
  EXPECT_TRUE(near(got.pixel(5, 5), kGreen));
  EXPECT_TRUE(near(got.pixel(15, 15), Color::black()));
}

TEST(RenderCapture, WritePngReportsAnUnwritablePath) {
  RgbImage img{2, 2, std::vector<uint8_t>(12, 255)};
  LogCapture log;
  EXPECT_FALSE(writePng("/nonexistent-folder/x.png", img));
  EXPECT_TRUE(log.contains("/nonexistent-folder/x.png"));
  EXPECT_FALSE(writePng("/tmp/empty.png", RgbImage{}));
}

// A texture's uv (0, 0) is its top-left texel, drawn at the quad's top-left corner.
TEST(RenderFrame, Draw2DTextureKeepsItsTopRowOnTop) {
  RenderScene s(kW, kH);
  s.flatSky(Color::black());
  s.camera();
  const uint8_t px[] = {255, 0, 0,   255, 0,   255, 0,   255,   // top row: red, green
                        0,   0, 255, 255, 255, 255, 255, 255};  // bottom row: blue, white
  Texture tex(2, 2, px, TextureFilter::Nearest);
  s.render->render(*s.engine);
  s.render->beginGui(*s.engine);
  s.render->draw2d().drawQuad({100, 50, 100, 100}, Color::white(), &tex);
  s.render->present(*s.engine);
  RgbImage img = captureScreen();
  EXPECT_TRUE(near(img.pixel(125, 75), kRed));
  EXPECT_TRUE(near(img.pixel(175, 75), kGreen));
  EXPECT_TRUE(near(img.pixel(125, 125), kBlue));
  EXPECT_TRUE(near(img.pixel(175, 125), Color::white()));
}

// A spot light brightens the ground inside its cone, only while it is enabled.
TEST(RenderFrame, SpotLightLightsItsConeWhileEnabled) {
  RenderScene s(kW, kH);
  s.flatSky(kSky)->look.ambientColor = {0.1f, 0.1f, 0.1f, 1};
  Camera* cam = s.camera({0, 8, 0}, {90, 0, 0});  // straight down at the origin
  s.box({0, -0.5f, 0}, Color{0.8f, 0.8f, 0.8f}, true, 0, Vec3(40, 1, 40));
  SceneObject* lamp = s.scene().createObject("Lamp");
  lamp->transform().setPosition({0, 5, 0});
  lamp->transform().setEuler({90, 0, 0});  // pointing down
  auto* spot = lamp->add<Light>();
  spot->type = LightType::Spot;
  spot->range = 12;
  spot->spotAngle = 40;  // a cone of radius about 1.8 on the ground
  RgbImage on = s.frame();
  Color inside = pixelAt(on, *cam, {0, 0, 0}), outside = pixelAt(on, *cam, {4, 0, 3});
  EXPECT_GT(inside.r, 0.3f);
  EXPECT_LT(outside.r, 0.15f) << "only ambient light outside the cone";
  spot->setEnabled(false);
  RgbImage off = s.frame();
  EXPECT_TRUE(near(pixelAt(off, *cam, {0, 0, 0}), outside, 0.03f)) << "a disabled spot lights nothing";
}

// Fog: near things keep their colour, things beyond the fog's end take the fog colour; the
// same holds for each mode at its own distances.
TEST(RenderFrame, FogHidesFarThingsInTheFogColour) {
  const Color fogColor{0.9f, 0.9f, 0.6f, 1};
  struct Case {
    const char* what;
    FogMode mode;
    float density;
  };
  for (Case c : {Case{"linear 5..20", FogMode::Linear, 0.0f}, Case{"exponential", FogMode::Exponential, 0.1f},
                 Case{"exponential squared", FogMode::ExponentialSquared, 0.15f}}) {
    SCOPED_TRACE(c.what);
    RenderScene s(kW, kH);
    SceneLook& look = s.flatSky(kSky)->look;
    look.fog = true;
    look.fogMode = c.mode;
    look.fogColor = fogColor;
    look.fogDensity = c.density;
    look.fogStart = 5;
    look.fogEnd = 20;
    Camera* cam = s.camera();
    s.box({-1, 0, 1.5f}, kRed, false, 0, Vec3(1.0f, 1.0f, 0.2f));  // 1.4 units away
    s.box({1.5f, 0, 60}, kRed, false, 0, Vec3(20.0f));             // 50 units away
    RgbImage img = s.frame();
    EXPECT_TRUE(near(pixelAt(img, *cam, {-1, 0, 1.4f}), kRed, 0.2f)) << "near box";
    EXPECT_TRUE(near(pixelAt(img, *cam, {1.5f, 0, 50}), fogColor, 0.03f)) << "far box";
  }
}

// A material's texture is multiplied by its colour; a transparent material blends over what
// is behind it by its alpha.
TEST(RenderFrame, TexturedAndTransparentMaterials) {
  RenderScene s(kW, kH);
  s.flatSky(kSky);
  Camera* cam = s.camera();
  const uint8_t yellow[] = {255, 255, 0, 255};
  auto tex = std::make_shared<Texture>(1, 1, yellow, TextureFilter::Nearest);
  MeshRenderer* left = s.box({-1.2f, 0, 5}, Color::white());
  left->material->texture = tex;  // white x yellow = yellow
  MeshRenderer* right = s.box({1.2f, 0, 5}, Color{0, 1, 1, 1});
  right->material->texture = tex;                      // cyan x yellow = green
  s.box({0, 0, 8}, kBlue, false, 0, Vec3(10, 10, 1));  // a wall behind both
  MeshRenderer* glass = s.box({0, -1.5f, 4}, Color{1, 0, 0, 0.5f}, false, 0, Vec3(6, 0.5f, 0.1f));
  glass->material->transparent = true;
  RgbImage img = s.frame();
  EXPECT_TRUE(near(pixelAt(img, *cam, {-1.2f, 0.2f, 4.5f}), Color(1, 1, 0, 1), 0.03f))
      << "textured white box";
  EXPECT_TRUE(near(pixelAt(img, *cam, {1.2f, 0.2f, 4.5f}), kGreen, 0.03f)) << "textured cyan box";
  EXPECT_TRUE(near(pixelAt(img, *cam, {0, -1.5f, 3.9f}), Color(0.5f, 0, 0.5f, 1), 0.04f))
      << "half-transparent red over blue";
}

// A resized window draws and captures at its new size, the camera's aspect following it; the
// fullscreen toggle reports what SDL did. (The offscreen driver keeps the surface it opened
// with, so the window shrinks here: a larger size would read past the surface.)
TEST(RenderWindow, ResizeAndFullscreenToggle) {
  RenderScene s(kW, kH);
  ASSERT_NE(s.render->window(), nullptr);
  s.flatSky(kSky);
  Camera* cam = s.camera();
  s.box({0, 0, 5}, kRed);
  s.render->setScreenSize(240, 120);
  RgbImage img = s.frame();
  ASSERT_EQ(img.width, 240);
  ASSERT_EQ(img.height, 120);
  EXPECT_EQ(s.render->screenHeight(), 120);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  EXPECT_TRUE(near(img.pixel(120, 60), kRed));
  for (auto [x, y] : {std::pair{0, 0}, {239, 0}, {0, 119}, {239, 119}})
    EXPECT_TRUE(near(img.pixel(x, y), kSky)) << "corner " << x << "," << y;
  // The cube's edges, 0.5 units off the axis at 4.5 units, land where the camera says.
  Vec3 right = cam->worldToScreenPoint({0.5f, 0, 4.5f}), top = cam->worldToScreenPoint({0, 0.5f, 4.5f});
  EXPECT_TRUE(near(img.pixel(int(right.x) - 2, 60), kRed));
  EXPECT_TRUE(near(img.pixel(int(right.x) + 2, 60), kSky));
  EXPECT_TRUE(near(img.pixel(120, 119 - int(top.y) + 2), kRed));
  EXPECT_TRUE(near(img.pixel(120, 119 - int(top.y) - 2), kSky));

  Window* w = s.render->window();
  bool on = w->setFullscreen(true);
  EXPECT_EQ(w->fullscreen(), on);
  w->toggleFullscreen();
  EXPECT_FALSE(w->fullscreen());
  EXPECT_EQ(s.frame().width, s.render->screenWidth());
}

TEST(RenderWindow, ScreenSizeText) {
  struct Case {
    const char* text;
    int w, h;  // 0: refused
  };
  for (Case c : {Case{"1280x720", 1280, 720}, Case{"1920X1080", 1920, 1080}, Case{"1x16384", 1, 16384},
                 Case{"1280", 0, 0}, Case{"0x720", 0, 0}, Case{"1280x", 0, 0}, Case{"12a0x720", 0, 0},
                 Case{"-5x720", 0, 0}, Case{"16385x10", 0, 0}, Case{"1280x720 ", 0, 0}}) {
    auto got = parseScreenSize(c.text);
    if (c.w == 0)
      EXPECT_FALSE(got) << c.text;
    else
      EXPECT_EQ(got, (std::pair{c.w, c.h})) << c.text;
  }
}
