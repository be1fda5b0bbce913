#pragma once
// A small engine with an offscreen GL window (or none) and helpers to build test scenes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/light.h"
#include "platform/render/look_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

namespace qv::test {

struct RenderScene {
  explicit RenderScene(int width = 320, int height = 240, bool headless = false,
                       float staticCellSize = RenderConfig{}.staticCellSize) {
    registerRenderTypes();
    EngineConfig ec;
    ec.headless = true;  // fixed frame time; the window is still real unless `headless`
    engine = std::make_unique<Engine>(ec);
    RenderConfig rc;
    rc.headless = headless;
    rc.window.width = width;
    rc.window.height = height;
    rc.window.vsync = false;
    rc.staticCellSize = staticCellSize;
    render = engine->addModule<RenderSystem>(rc);
  }
  ~RenderScene() { engine.reset(); }

  Scene& scene() { return engine->scene(); }

  Camera* camera(const Vec3& pos = Vec3(0.0f), const Vec3& euler = Vec3(0.0f), const char* name = "Cam") {
    SceneObject* o = scene().createObject(name);
    o->transform().setPosition(pos);
    o->transform().setEuler(euler);
    return o->add<Camera>();
  }
  MeshRenderer* box(const Vec3& pos, const Color& c, bool lit = false, int layer = 0,
                    Vec3 scale = Vec3(1.0f)) {
    SceneObject* o = scene().createObject("Box");
    o->setLayer(layer);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    auto* r = o->add<MeshRenderer>();
    r->mesh = Mesh::builtin("box");
    r->material = Material::ofColor(c, lit);
    return r;
  }
  /// Sky of one colour, so a pixel of sky has a known value.
  LookSettings* flatSky(const Color& c) {
    auto* s = scene().createObject("Settings")->add<LookSettings>();
    s->look.skyZenithColor = s->look.skyHorizonColor = s->look.skyGroundColor = c;
    return s;
  }
  RgbImage frame() {
    engine->frame();
    return captureScreen();
  }

  std::unique_ptr<Engine> engine;
  RenderSystem* render = nullptr;
};

/// The image's pixel where `cam` sees the world point `world` (screen points are bottom-left,
/// image rows top-first).
inline Color pixelAt(const RgbImage& img, const Camera& cam, const Vec3& world) {
  Vec3 p = cam.worldToScreenPoint(world);
  return img.pixel(int(p.x), img.height - 1 - int(p.y));
}

/// Pixel colour within `tol` (0..1 per channel).
inline ::testing::AssertionResult near(const Color& got, const Color& want, float tol = 0.02f) {
  if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol &&
      std::fabs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace qv::test
