/*
 * Turns player input into calls on the rifle holder and the character controller, and loads,
 * places and draws touch zones. Both mappings look up the FPSController and GunHanddle on their
 * own object in onCreate, then poll input in onFrame and forward it to them. The touch mapping
 * also writes the zoom flag and zoom step straight into the addressed gun. A touch zone keeps its
 * authored offset apart from its screen rectangle, which is derived and has to be recomputed after
 * a load or a change of screen size. The pointer lock is one flag shared by the whole process.
 */
#include "game/weapon/input_mapping.h"

#include "game/shared_state.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/gui.h"
#include "platform/ui/widgets.h"

namespace qv {

// The rectangle is assigned after all four elements have been read, so a rejected array leaves v
// as it was.
void FieldCodec<Rect>::read(const Json& j, Rect& v, ReadContext&) {
  if (!j.is_array() || j.size() != 4) throw FieldError("expected [x, y, width, height]");
  for (auto& e : j)
    if (!e.is_number()) throw FieldError("expected [x, y, width, height]");
  v = Rect(readJsonFloat(j[0]), readJsonFloat(j[1]), readJsonFloat(j[2]), readJsonFloat(j[3]));
}

// Keys that are absent keep the value v already had, and an unknown key is an error. Fields are
// stored as they are met, so a throw can leave the earlier ones changed.
void FieldCodec<game::TouchScreenVal>::read(const Json& j, game::TouchScreenVal& v, ReadContext& ctx) {
  if (!j.is_object()) throw FieldError(std::string("expected ") + name());
  for (auto& [key, value] : j.items()) {
    if (key == "Position") {
      if (!value.is_number_integer()) throw FieldError("Position: expected 0..8 (Top .. BottomRight)");
      try {
        // The range 0..8 matches the enum's values. The inner error is replaced so that a wrong
        // type and a wrong number give the same message, with the field's name in it.
        v.Position = game::TouchPosition(readJsonInt(value, 0, 8));
      } catch (const FieldError&) {
        throw FieldError("Position: expected 0..8 (Top .. BottomRight)");
      }
    } else if (key == "ButtonArea") {
      FieldCodec<Rect>::read(value, v.ButtonArea, ctx);
    } else if (key == "ImgBG") {
      FieldCodec<TextureRef>::read(value, v.ImgBG, ctx);
    } else if (key == "ImgButton") {
      FieldCodec<TextureRef>::read(value, v.ImgButton, ctx);
    } else {
      throw FieldError("unknown touch zone field '" + key + "'");
    }
  }
  // Runs after the loop because the keys may come in any order and the screen rectangle needs both
  // Position and ButtonArea.
  v.Initial();
}

// AreaTouch and the button positions are not written; the rectangle and the initial centre are
// derived again on reading.
Json FieldCodec<game::TouchScreenVal>::write(const game::TouchScreenVal& v, WriteContext& ctx) {
  return Json{{"Position", int(v.Position)},
              {"ButtonArea", FieldCodec<Rect>::write(v.ButtonArea, ctx)},
              {"ImgBG", FieldCodec<TextureRef>::write(v.ImgBG, ctx)},
              {"ImgButton", FieldCodec<TextureRef>::write(v.ImgButton, ctx)}};
}

}  // namespace qv

namespace qv::game {

namespace {
// Null when there is no engine or no input module, so callers have to test the result.
InputSystem* input() {
  Engine* e = Engine::tryGet();
  return e ? e->module<InputSystem>() : nullptr;
}
}  // namespace

// ---- Touch zone ------------------------------------------------------------------------------

void TouchScreenVal::Initial() {
  // The render module's screen (1920 x 1080 without one).
  const Vec2 screen = Camera::screenSize();
  // Sizes are cut to whole pixels and the halves use integer division: 1920 x 1080 gives 960 and
  // 540, and a height of 1081 still gives 540.
  const int W = int(screen.x), H = int(screen.y);
  const float hw = float(W / 2), hh = float(H / 2);
  const float x = ButtonArea.x, y = ButtonArea.y, w = ButtonArea.w, h = ButtonArea.h;
  float X = AreaTouch.x, Y = AreaTouch.y;
  switch (Position) {
    case TouchPosition::Top:
      // Centring subtracts half the zone's own width: on a 1920 wide screen, x = 0 and w = 200
      // give X = 960 - 100 = 860.
      X = x + hw - w / 2;
      Y = y;
      break;
    case TouchPosition::Middle:
      X = x + hw - w / 2;
      Y = y + hh - h / 2;
      break;
    case TouchPosition::Bottom:
      X = x + hw - w / 2;
      // Bottom and right anchors subtract the zone's full size, so an offset of 0 touches the
      // edge: H = 1080 and h = 200 give Y = 880. A negative y moves the zone up from there.
      Y = y + float(H) - h;
      break;
    case TouchPosition::TopLeft:
      X = x;
      Y = y;
      break;
    case TouchPosition::TopRight:
      X = x + float(W) - w;
      Y = y;
      break;
    case TouchPosition::MiddleLeft:
      X = x;
      Y = y + hh - h / 2;
      break;
    case TouchPosition::MiddleRight:
      X = x + float(W) - w;
      Y = y + hh - h / 2;
      break;
    case TouchPosition::BottomLeft:
      X = x;
      Y = y + float(H) - h;
      break;
    case TouchPosition::BottomRight:
      X = x + float(W) - w;
      Y = y + float(H) - h;
      break;
    default:
      // A value outside the enum leaves the previous rectangle and centre untouched.
      return;
  }
  AreaTouch = Rect(X, Y, w, h);
  buttonPositionInitial = Vec2(X + w / 2, Y + h / 2);
}

void TouchScreenVal::Refresh() {
  // A touch that ended or was cancelled clears IsPressed wherever it is on the screen; its
  // position is not compared with the zone.
  if (InputSystem* in = input())
    for (int i = 0; i < in->touchCount(); ++i) {
      TouchPhase p = in->touch(i).phase;
      if (p == TouchPhase::Ended || p == TouchPhase::Canceled) IsPressed = false;
    }
  Initial();
}

void TouchScreenVal::Draw() {
  Refresh();
  if (ImgBG) gui::drawTexture(AreaTouch, ImgBG.get());
  if (ImgButton) {
    // The knob is half as wide as the zone and grows by half while pressed: a width of 200 gives
    // 100, or 150 when pressed. It is centred on buttonPosition.
    float side = AreaTouch.w * 0.5f * (IsPressed ? 1.5f : 1.0f);
    gui::drawTexture(Rect(buttonPosition.x - side / 2, buttonPosition.y - side / 2, side, side),
                     ImgButton.get());
  }
}

// ---- Touch mapping ---------------------------------------------------------------------------

void FPSInputControllerMobile::describe(Describer& d) {
  Component::describe(d);
  d.field("gunHanddle", gunHanddle);
  d.field("FPSmotor", FPSmotor);
  d.field("touchMove", touchMove);
  d.field("touchAim", touchAim);
  d.field("touchShoot", touchShoot);
  d.field("touchZoom", touchZoom);
  d.field("touchJump", touchJump);
  d.field("ImgButton", ImgButton);
  d.field("TouchSensMult", TouchSensMult);
  d.field("RT_GunScript", RT_GunScript);
  d.field("zoom", zoom);
  d.field("ScrollHandle", ScrollHandle);
}

void FPSInputControllerMobile::onCreate() {
  FPSmotor = get<FPSController>();
  gunHanddle = get<GunHanddle>();
}

void FPSInputControllerMobile::onStart() {
  // Only the image is switched off, not the object, so onFrame can go on reading the slider's
  // value while it is hidden.
  if (Scrollbar* z = zoom.get())
    if (auto* img = z->object()->get<Image>()) img->setEnabled(false);
  if (SceneObject* h = ScrollHandle.get()) h->setActive(false);
  // The time scale belongs to the engine, not to this object, so a value left by earlier play is
  // overwritten here.
  Engine::get().clocks().timeScale = 1;
}

Gun* FPSInputControllerMobile::addressedGun() const {
  return rifleInHand(RT_GunScript.get(), gunHanddle.get());
}

void FPSInputControllerMobile::onFrame() {
  InputSystem* in = input();
  Gun* g = addressedGun();
  if (!gunHanddle && !warned_) {
    logWarning("FPSInputControllerMobile on '", object()->name(),
               "': no GunHanddle on its object; the fire and zoom buttons do nothing");
    warned_ = true;
  }
  // 1. The zoom slider shows exactly while the scope is up, and not over the bullet camera's view.
  if (g) {
    // Without an addressed gun this block is skipped, and slider and handle keep their last
    // visibility.
    const bool shown = g->Zooming && !shared().AS_ActionCamera.holdingView;
    if (Scrollbar* z = zoom.get())
      if (auto* img = z->object()->get<Image>()) img->setEnabled(shown);
    if (SceneObject* h = ScrollHandle.get()) h->setActive(shown);
  }
  // 2. Z raises the scope.
  if (g && in && in->keyPressed(Key::Z)) g->Zooming = true;
  // 3.-4. The zoom button on touch; a shot when the finger leaves the fire button.
  if (GunHanddle* h = gunHanddle.get()) {
    // These go through the holder, not through g, so they need a GunHanddle even if RT_GunScript
    // names a gun.
    if (TouchControls::buttonDown("Zoom")) h->Zoom();
    if (TouchControls::buttonUp("Fire")) h->Shoot();
  }
  // 5. Jump.
  if (FPSController* c = FPSmotor.get())
    if (CharacterMotor* m = c->motor.get()) m->inputJump = in && in->buttonHeld("Jump");
  // 6. Zoom level from the slider, written every frame.
  if (g && zoom) {
    // Five bands of 0.2 select steps 0 to 4. A lower bound belongs to its own band, so 0.2 gives 1
    // and 0.5 gives 2, and 1.0 is included in the last. A value outside 0..1 leaves IndexZoom
    // alone. While a slider is set, a zoom step written elsewhere is replaced here.
    float v = zoom->value();
    if (v >= 0 && v < 0.2f)
      g->IndexZoom = 0;
    else if (v >= 0.2f && v < 0.4f)
      g->IndexZoom = 1;
    else if (v >= 0.4f && v < 0.6f)
      g->IndexZoom = 2;
    else if (v >= 0.6f && v < 0.8f)
      g->IndexZoom = 3;
    else if (v >= 0.8f && v <= 1.0f)
      g->IndexZoom = 4;
    else
      logInfo("WTH...!!");
  }
}

void FPSInputControllerMobile::onGuiPass() {
  touchZoom.Draw();
}

// ---- Keyboard and mouse ------------------------------------------------------------------------

void FPSInputController::describe(Describer& d) {
  Component::describe(d);
  d.field("gunHanddle", gunHanddle);
  d.field("FPSmotor", FPSmotor);
}

void FPSInputController::onCreate() {
  FPSmotor = get<FPSController>();
  gunHanddle = get<GunHanddle>();
}

void FPSInputController::onStart() {
  Engine::get().clocks().targetFrameRate = 60;
  MouseLock::setMouseLocked(true);
}

void FPSInputController::onFrame() {
  InputSystem* in = input();
  // Without an input module the frame ends before the check for missing components, so no warning
  // is logged either.
  if (!in) return;
  FPSController* c = FPSmotor.get();
  GunHanddle* h = gunHanddle.get();
  // One missing component does not disable the other: movement works without a holder and the gun
  // keys work without a controller.
  if ((!c || !h) && !warned_) {
    logWarning("FPSInputController on '", object()->name(),
               "': needs an FPSController and a GunHanddle on its object");
    warned_ = true;
  }
  if (c) {
    c->Aim(Vec2(in->axis("Mouse X"), in->axis("Mouse Y")));
    c->Move(Vec3(in->axis("Horizontal"), 0, in->axis("Vertical")));
    if (CharacterMotor* m = c->motor.get()) {
      // Written every frame from the held state, so letting go of the button also clears the
      // request.
      m->inputJump = in->buttonHeld("Jump");
      if (in->keyHeld(Key::LeftShift)) m->speedMultiplier = 1.7f;
    }
    c->breathHolderValtarget = in->keyHeld(Key::LeftShift) ? 0.0f : 1.0f;
  }
  if (!h) return;
  // Shoot() is called in every frame the button is down, so the rate of fire has to be limited
  // behind that call. Fire2 reacts to the press alone, giving one Zoom() per click.
  if (in->buttonHeld("Fire1")) h->Shoot();
  if (in->buttonPressed("Fire2")) h->Zoom();
  // Just the sign of the wheel counts: however far it turned, a frame adjusts the zoom by one step
  // at most.
  float wheel = in->axis("Mouse ScrollWheel");
  if (wheel < 0) h->ZoomAdjust(-1);
  if (wheel > 0) h->ZoomAdjust(1);
  if (in->keyPressed(Key::R)) h->Reload();
  if (in->keyPressed(Key::Q)) h->SwitchGun();
  // Z and X step the offset along y, C and V along x, by one unit per key press; holding a key
  // does not repeat.
  if (in->keyPressed(Key::Z)) h->OffsetAdjust(Vec2(0, -1));
  if (in->keyPressed(Key::X)) h->OffsetAdjust(Vec2(0, 1));
  if (in->keyPressed(Key::C)) h->OffsetAdjust(Vec2(-1, 0));
  if (in->keyPressed(Key::V)) h->OffsetAdjust(Vec2(1, 0));
}

// The flag is stored even when there is no input module, so MouseLocked() reports the last
// request, not the state of the device.
void MouseLock::setMouseLocked(bool v) {
  mouseLocked = v;
  if (InputSystem* in = input()) {
    in->setCursorVisible(!v);
    // The lock follows the visibility read back from the input module, so the cursor has to be
    // hidden or shown first.
    in->setCursorLocked(!in->cursorVisible());
  }
}

}  // namespace qv::game
