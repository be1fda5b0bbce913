#pragma once
// A headless engine with the UI module (and the input module when asked), helpers that build a
// canvas tree in code, and a coverage oracle over what the 2D drawer recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_system.h"

namespace qv::test {

/// Runs `draw` in the GUI pass.
class OnGui : public Component {
  QV_COMPONENT(OnGui)
 public:
  std::function<void()> draw;
  void onGuiPass() override {
    if (draw) draw();
  }
};

struct UiScene {
  explicit UiScene(int width = 1920, int height = 1080, bool withInput = false) {
    registerUiTypes();
    TypeRegistry::instance().add<OnGui>();
    EngineConfig ec;
    ec.headless = true;
    engine = std::make_unique<Engine>(ec);
    if (withInput) {
      input = engine->addModule<InputSystem>(false);
      input->setScreenSize(width, height);
    }
    ui = engine->addModule<UISystem>();
    ui->setScreenSize(width, height);
  }
  ~UiScene() { engine.reset(); }

  Scene& scene() { return engine->scene(); }

  Canvas* canvas(const char* name = "Canvas") { return scene().createObject(name)->add<Canvas>(); }

  /// A UI object under `parent` with a rect pinned by its top-left corner to the parent's
  /// top-left corner: x, y, w, h in canvas units.
  SceneObject* node(Component* parent, const char* name, Rect r) {
    SceneObject* go = scene().createObject(name, &parent->transform());
    UIRect* rect = go->add<UIRect>();
    rect->anchorFrom = rect->anchorTo = rect->pivot = {0, 0};
    rect->anchorOffset = {r.x, r.y};
    rect->sizeAdjust = {r.w, r.h};
    return go;
  }
  template <class T>
  T* widget(Component* parent, const char* name, Rect r) {
    return node(parent, name, r)->add<T>();
  }

  void frame() { engine->frame(); }
  const Draw2D& drawn() { return ui->draw2d(); }

  std::unique_ptr<Engine> engine;
  InputSystem* input = nullptr;
  UISystem* ui = nullptr;
};

/// True when `p` lies inside a triangle recorded by `d` (strictly, by a margin of 1e-3 px).
inline bool covered(const Draw2D& d, Vec2 p) {
  const auto& v = d.vertices();
  auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
    float area = cross(a, b, c);
    if (std::fabs(area) < 1e-9f) continue;
    float s = area > 0 ? 1.0f : -1.0f;
    if (s * cross(a, b, p) > 1e-3f && s * cross(b, c, p) > 1e-3f && s * cross(c, a, p) > 1e-3f) return true;
  }
  return false;
}

inline std::shared_ptr<Texture> solidTexture(uint8_t r, uint8_t g, uint8_t b, int w = 4, int h = 4) {
  std::vector<uint8_t> px(size_t(w * h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  return std::make_shared<Texture>(w, h, px.data(), TextureFilter::Nearest);
}

}  // namespace qv::test
