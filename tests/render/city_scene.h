#pragma once
// A test city shared by the look-at-it test and the benchmarks: a grid of boxes of different
// sizes and colours on a ground plane, a low sun with shadows, fog and a gradient sky.
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/look_settings.h"
#include "platform/render/renderer.h"

namespace qv::test {

/// Builds `count` buildings on a grid with blocks of `spacing` metres, seeded so every run is
/// the same. Returns the view camera (tagged MainCamera).
inline Camera* buildCity(Scene& scene, int count, float spacing = 9.0f) {
  uint32_t seed = 0x2545F491u;
  auto rnd = [&]() {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / 16777216.0f;
  };
  const Color palette[] = {{0.80f, 0.76f, 0.68f}, {0.62f, 0.66f, 0.72f}, {0.85f, 0.60f, 0.45f},
                           {0.55f, 0.60f, 0.52f}, {0.92f, 0.90f, 0.86f}, {0.45f, 0.48f, 0.55f}};
  MaterialRef mats[6];
  for (int i = 0; i < 6; ++i) mats[i] = Material::ofColor(palette[i]);

  auto* settings = scene.createObject("LookSettings")->add<LookSettings>();
  settings->look.fog = true;
  settings->look.fogMode = FogMode::ExponentialSquared;
  settings->look.fogDensity = 0.006f;
  settings->look.fogColor = {0.70f, 0.76f, 0.82f, 1};
  settings->look.skyHorizonColor = {0.75f, 0.80f, 0.86f, 1};
  settings->look.skyZenithColor = {0.32f, 0.50f, 0.80f, 1};
  settings->look.ambientColor = {0.42f, 0.45f, 0.52f, 1};
  settings->look.shadowDistance = 90.0f;

  SceneObject* sunObj = scene.createObject("Sun");
  sunObj->transform().setEuler({28, -50, 0});  // low in the sky: long shadows
  auto* sun = sunObj->add<Light>();
  sun->color = {1.0f, 0.95f, 0.85f, 1};
  sun->intensity = 0.9f;
  sun->shadowStrength = 0.75f;

  int side = 1;
  while (side * side < count) ++side;
  float half = float(side) * spacing * 0.5f;
  SceneObject* ground = scene.createObject("Ground");
  ground->transform().setPosition({0, -0.5f, half - 10.0f});
  ground->transform().setLocalScale({side * spacing + 400.0f, 1.0f, side * spacing + 400.0f});
  auto* gr = ground->add<MeshRenderer>();
  gr->mesh = Mesh::builtin("box");
  gr->material = Material::ofColor({0.36f, 0.37f, 0.36f});

  for (int i = 0; i < count; ++i) {
    int gx = i % side, gz = i / side;
    float w = 3.0f + rnd() * 4.5f, d = 3.0f + rnd() * 4.5f, h = 2.0f + rnd() * rnd() * 28.0f;
    SceneObject* b = scene.createObject("Building");
    b->transform().setPosition({float(gx) * spacing - half, h * 0.5f, float(gz) * spacing});
    b->transform().setLocalScale({w, h, d});
    auto* r = b->add<MeshRenderer>();
    r->mesh = Mesh::builtin("box");
    r->material = mats[int(rnd() * 6) % 6];
  }

  SceneObject* camObj = scene.createObject("ViewCamera");
  camObj->setTag("MainCamera");
  camObj->transform().setPosition({-half * 0.35f, 28.0f, -30.0f});
  camObj->transform().setEuler({22, 18, 0});
  auto* cam = camObj->add<Camera>();
  cam->farClipPlane = 600.0f;
  return cam;
}

}  // namespace qv::test
