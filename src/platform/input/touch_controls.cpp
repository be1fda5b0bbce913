// On-screen touch controls: layout, registration with the input module, queries by name.
// The finger bookkeeping lives in InputSystem::updateControls (input_system.cpp); drawing in
// touch_draw.cpp.
#include "platform/input/touch_controls.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace qv {

namespace {

// Controls enlist with the input module while enabled, and the static queries look them up there
// by name on each call, so no pointer to the module or to a control is cached here. Finger counts
// and frame flags are read and reset in this code but counted up elsewhere. This lookup yields
// null when no engine runs or it lacks the module, so each caller has to check the result.
InputSystem* inputModule() {
  Engine* e = Engine::tryGet();
  return e ? e->module<InputSystem>() : nullptr;
}

// One line per process: a scene with touch controls but no input module is a set-up mistake.
void warnNoInput() {
  // Shared by onEnable and the name queries, so whichever runs first uses up the single log line.
  static bool warned = false;
  if (!warned) {
    warned = true;
    logWarning("TouchControls: there is no InputSystem module; touch controls do nothing");
  }
}

}  // namespace

// Draws one control's artwork (touch_draw.cpp).
void drawTouchControl(const TouchControl& c, const Rect& screen);

// ---- TouchControl ---------------------------------------------------------------------------

void TouchControl::describe(Describer& d) {
  Component::describe(d);
  d.field("Name", Name);
  d.field("Area", Area);
  d.field("Anchor", Anchor);
  d.field("ScaleWithScreen", ScaleWithScreen);
  d.field("Artwork", Artwork);
  d.field("Tint", Tint);
  d.field("PressedTint", PressedTint);
  d.field("Interactable", Interactable);
}

const std::string& TouchControl::controlName() const {
  return Name.empty() && object() ? object()->name() : Name;
}

// The anchor point follows the real screen size while offsets and size follow s, so a control
// keeps its shape and its corner at any aspect ratio. With Anchor (1, 1) and Area (-20, -20, 200,
// 200) on 2560 x 1080, s is min(1.33, 1) = 1 and left is 2560 + (-20 - 200) = 2340, which leaves a
// 20 pixel margin on the right.
Rect TouchControl::screenRect(int w, int h) const {
  float s = ScaleWithScreen ? std::min(float(w) / 1920.0f, float(h) / 1080.0f) : 1.0f;
  float width = Area.z * s, height = Area.w * s;
  return {Anchor.x * float(w) + (Area.x - Anchor.x * Area.z) * s,
          Anchor.y * float(h) + (Area.y - Anchor.y * Area.w) * s, width, height};
}

Rect TouchControl::screenRect() const {
  InputSystem* in = inputModule();
  return in ? screenRect(in->screenWidth(), in->screenHeight()) : screenRect(1920, 1080);
}

void TouchControl::onEnable() {
  InputSystem* in = inputModule();
  if (!in) {
    warnNoInput();
    return;
  }
  in->addControl(this);
  // Set only after addControl, so a control enabled without a module is not removed from one
  // later.
  registered_ = true;
}

void TouchControl::onDisable() {
  releaseFingers();
  // releaseFingers leaves these flags alone; without the reset, a control disabled in the frame of
  // a tap would go on reporting that tap and its drag.
  down_ = up_ = false;
  drag_ = Vec2(0.0f);
  if (registered_)
    if (InputSystem* in = inputModule()) in->removeControl(this);
  registered_ = false;
}

void TouchControl::releaseFingers() {
  fingers_ = 0;
  ++epoch_;  // fingers claimed before now no longer count here
}

void TouchControl::onGuiPass() {
  drawTouchControl(*this, screenRect());
}

// ---- TouchPad -------------------------------------------------------------------------------

void TouchPad::describe(Describer& d) {
  TouchControl::describe(d);
  d.field("Sensitivity", Sensitivity);
  d.field("DragScale", DragScale);
}

// Dividing by s turns screen pixels back into reference pixels. On 1280 x 720, s is 0.667, so with
// the default factors k is 0.03 and a 64 pixel drag reads 1.92, the same as 96 pixels on 1920 x
// 1080.
float TouchPad::axis(std::string_view axisName) const {
  InputSystem* in = inputModule();
  int w = in ? in->screenWidth() : 1920, h = in ? in->screenHeight() : 1080;
  float s = ScaleWithScreen ? std::min(float(w) / 1920.0f, float(h) / 1080.0f) : 1.0f;
  float k = DragScale * Sensitivity / s;
  if (axisName == "Horizontal") return drag_.x * k;
  if (axisName == "Vertical") return -drag_.y * k;  // GUI y grows downward; the axis reads up positive
  if (in) in->warnOnce("touchpads have the axes Horizontal and Vertical, not ", axisName);
  return 0.0f;
}

void TouchPad::setSensitivity(float v) {
  // NaN and infinities leave the old value in place; zero and negative values pass, and a negative
  // one reverses both axes.
  if (!std::isfinite(v)) {
    logWarning("TouchPad '", controlName(), "': sensitivity ", v, " refused (not a finite number)");
    return;
  }
  Sensitivity = v;
}

// ---- Queries by name ------------------------------------------------------------------------

namespace {

TouchControl* enabledControl(std::string_view name) {
  InputSystem* in = inputModule();
  if (!in) {
    warnNoInput();
    return nullptr;
  }
  TouchControl* c = in->findControl(name);
  if (!c) in->warnUnknownControl(name);
  return c;
}

}  // namespace

bool TouchControls::buttonDown(std::string_view name) {
  TouchControl* c = enabledControl(name);
  return c && c->wentDown();
}

bool TouchControls::buttonUp(std::string_view name) {
  TouchControl* c = enabledControl(name);
  return c && c->wentUp();
}

bool TouchControls::buttonHeld(std::string_view name) {
  TouchControl* c = enabledControl(name);
  return c && c->held();
}

float TouchControls::axis(std::string_view pad, std::string_view axisName) {
  // The cast gives null for a missing control and for a button of that name alike, so both read 0.
  auto* p = dynamic_cast<TouchPad*>(enabledControl(pad));
  return p ? p->axis(axisName) : 0.0f;
}

// Enabled controls are tried first, so one of them wins over a hidden control with the same name.
// Unlike enabledControl, a miss logs nothing and costs a walk over the scene's controls.
TouchControl* TouchControls::find(std::string_view name) {
  if (InputSystem* in = inputModule())
    if (TouchControl* c = in->findControl(name)) return c;
  // A hidden control is still configurable (the HUD sets the pad's sensitivity at start).
  Engine* e = Engine::tryGet();
  if (!e) return nullptr;
  for (TouchControl* c : e->scene().all<TouchControl>(true))
    if (c->controlName() == name) return c;
  return nullptr;
}

void TouchControls::setSensitivity(std::string_view pad, float v) {
  if (auto* p = dynamic_cast<TouchPad*>(find(pad)))
    p->setSensitivity(v);
  else
    logWarning("TouchControls: no touchpad named '", pad, "' to set the sensitivity of");
}

float TouchControls::sensitivity(std::string_view pad) {
  auto* p = dynamic_cast<TouchPad*>(find(pad));
  // A result of 0 can also come from an existing pad whose sensitivity is 0.
  return p ? p->sensitivity() : 0.0f;
}

// ---- Registration ---------------------------------------------------------------------------

void registerInputTypes() {
  auto& r = TypeRegistry::instance();
  // The shared base TouchControl is not registered, so a new kind of control needs its own line
  // here.
  r.add<TouchButton>();
  r.add<TouchPad>();
}

}  // namespace qv
