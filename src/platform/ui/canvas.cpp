#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace qv {

// ============================================================================================
// UIRect
// ============================================================================================

void UIRect::describe(Describer& d) {
  Component::describe(d);
  d.field("anchorFrom", anchorFrom);
  d.field("anchorTo", anchorTo);
  d.field("pivot", pivot);
  d.field("anchorOffset", anchorOffset);
  d.field("sizeAdjust", sizeAdjust);
}

std::array<Vec2, 4> UIRect::screenCorners() const {
  return {toScreen_.apply({rect_.x, rect_.y}), toScreen_.apply({rect_.right(), rect_.y}),
          toScreen_.apply({rect_.right(), rect_.bottom()}), toScreen_.apply({rect_.x, rect_.bottom()})};
}

Rect UIRect::screenRect() const {
  auto c = screenCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool UIRect::containsScreenPoint(Vec2 p) const {
  Vec2 local = screenToLocal(p);
  return local.x >= rect_.x && local.y >= rect_.y && local.x < rect_.right() && local.y < rect_.bottom();
}

void UIRect::place(const Rect& parent, const Affine2& parentToScreen, Canvas* canvas, int64_t frame) {
  const float ax0 = parent.x + anchorFrom.x * parent.w, ax1 = parent.x + anchorTo.x * parent.w;
  const float ay0 = parent.y + anchorFrom.y * parent.h, ay1 = parent.y + anchorTo.y * parent.h;
  const Vec2 size{ax1 - ax0 + sizeAdjust.x, ay1 - ay0 + sizeAdjust.y};
  const Vec2 pivotPoint{ax0 + pivot.x * (ax1 - ax0) + anchorOffset.x,
                        ay0 + pivot.y * (ay1 - ay0) + anchorOffset.y};
  rect_ = Rect(pivotPoint.x - pivot.x * size.x, pivotPoint.y - pivot.y * size.y, size.x, size.y);

  // The object's turn about the screen's normal, read as where its x axis points (y up, so a
  // positive angle is counter-clockwise as seen).
  const Transform& t = transform();
  const Vec3 xAxis = t.localRotation() * kRight;
  const float degrees =
      (std::fabs(xAxis.y) < 1e-7f && xAxis.x > 0) ? 0.0f : std::atan2(xAxis.y, xAxis.x) * kRad2Deg;
  const Vec3 s = t.localScale();
  if (degrees == 0.0f && s.x == 1.0f && s.y == 1.0f)
    toScreen_ = parentToScreen;
  else
    toScreen_ = parentToScreen * Affine2::rotateScaleAbout(pivotPoint, degrees, s.x, s.y);
  canvas_ = canvas;
  layoutFrame_ = frame;
}

void UIRect::placeRoot(const Rect& rect, const Affine2& toScreen, Canvas* canvas, int64_t frame) {
  rect_ = rect;
  toScreen_ = toScreen;
  canvas_ = canvas;
  layoutFrame_ = frame;
}

void UIRect::shiftPlaced(Vec2 delta) {
  rect_.x += delta.x;
  rect_.y += delta.y;
}

const UiParts& UIRect::parts() {
  const auto& all = object()->components();
  if (partsFor_ == all.size()) return parts_;
  // Components are only appended, and removed ones leave the list at the end of the frame, so
  // the count tells when to look again; removed ones read empty through their Refs meanwhile.
  partsFor_ = all.size();
  parts_ = UiParts{};
  for (auto& c : all) {
    if (c->isRemoved()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) parts_.graphics.emplace_back(g);
    if (auto* s = dynamic_cast<Selectable*>(c.get())) parts_.selectables.emplace_back(s);
    if (auto* v = dynamic_cast<ScrollView*>(c.get())) parts_.scrollViews.emplace_back(v);
  }
  return parts_;
}

UIRect* UIRect::of(const SceneObject* go) {
  // UIRect is final, so its registered name identifies it; the name pointer is one object.
  for (auto& c : go->components())
    if (c->typeName() == kTypeName && !c->isRemoved()) return static_cast<UIRect*>(c.get());
  return nullptr;
}

// ============================================================================================
// Canvas
// ============================================================================================

void Canvas::onEnable() {
  if (Engine* e = Engine::tryGet())
    if (UISystem* ui = e->module<UISystem>()) ui->canvasLive(this, true);
}

void Canvas::onDisable() {
  if (Engine* e = Engine::tryGet())
    if (UISystem* ui = e->module<UISystem>()) ui->canvasLive(this, false);
}

void Canvas::describe(Describer& d) {
  Component::describe(d);
  d.field("scaleMode", scaleMode);
  d.field("referenceResolution", referenceResolution);
  d.field("matchWidthOrHeight", matchWidthOrHeight);
  d.field("scaleFactor", scaleFactor);
  d.field("sortingOrder", sortingOrder);
  d.field("overGuiPass", overGuiPass);
}

float Canvas::scaleFor(int width, int height) const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (width <= 0 || height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Blending the logarithms keeps the result symmetric: halving the width and doubling the
  // height at match 0.5 leaves the scale at 1.
  const float lw = std::log2(float(width) / referenceResolution.x);
  const float lh = std::log2(float(height) / referenceResolution.y);
  return std::exp2(lerpUnclamped(lw, lh, clamp01(matchWidthOrHeight)));
}

}  // namespace qv
