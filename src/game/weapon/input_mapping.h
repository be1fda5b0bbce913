#pragma once
/// The player's controls: the touch mapping (phones), the keyboard-and-mouse mapping, the pointer
/// lock and the touch zone record drawn with the immediate-mode GUI.
#include "game/weapon/fps_controller.h"
#include "game/weapon/gun_handdle.h"
#include "platform/render/draw2d.h"
#include "platform/render/texture.h"

namespace qv {
class Scrollbar;
}

namespace qv::game {

enum class TouchPosition {
  Top = 0,
  Middle,
  Bottom,
  TopLeft,
  TopRight,
  MiddleLeft,
  MiddleRight,
  BottomLeft,
  BottomRight
};

/// A touch zone anchored to the screen (GUI pixels, top left origin).
struct TouchScreenVal {
  TouchPosition Position = TouchPosition::Middle;
  Rect ButtonArea;  ///< the zone relative to its anchor
  Rect AreaTouch;   ///< the zone on the screen (recomputed)
  Vec2 controllerPositionTemp{0.0f};
  Vec2 controllerPositionNext{0.0f};
  TextureRef ImgBG;
  TextureRef ImgButton;
  bool IsPressed = false;
  Vec2 buttonPosition{0.0f};
  Vec2 buttonPositionInitial{0.0f};

  TouchScreenVal() { Initial(); }
  TouchScreenVal(Rect area, TouchPosition position) : Position(position), ButtonArea(area) { Initial(); }
  /// Recomputes AreaTouch from ButtonArea, Position and the screen size.
  void Initial();
  /// Releases on ended touches, then Initial().
  void Refresh();
  /// The GUI pass: refresh, background, knob.
  void Draw();
};

class FPSInputControllerMobile : public Component {
  QV_COMPONENT(FPSInputControllerMobile)
 public:
  Ref<GunHanddle> gunHanddle;
  Ref<FPSController> FPSmotor;
  TouchScreenVal touchMove, touchAim, touchShoot, touchZoom, touchJump;
  TextureRef ImgButton;
  float TouchSensMult = 0.05f;
  Ref<SceneObject> RT_GunScript;
  Ref<Scrollbar> zoom;
  Ref<SceneObject> ScrollHandle;

  /// The rifle the mapping drives: RT_GunScript's, or the holder's selected rifle when the
  /// configured one is not the active one (the player takes the rifle chosen in the shop).
  Gun* addressedGun() const;

  void describe(Describer& d) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onGuiPass() override;

 private:
  bool warned_ = false;
};

class FPSInputController : public Component {
  QV_COMPONENT(FPSInputController)
 public:
  Ref<GunHanddle> gunHanddle;
  Ref<FPSController> FPSmotor;

  void describe(Describer& d) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;

 private:
  bool warned_ = false;
};

/// Hides and locks the pointer. One value for the whole run of the app.
struct MouseLock {
  static inline bool mouseLocked = false;
  static bool MouseLocked() { return mouseLocked; }
  static void setMouseLocked(bool v);
};

}  // namespace qv::game

namespace qv {
/// Touch zones in scene files: {"Position": 8, "ButtonArea": [x, y, w, h], "ImgBG": "textures/..",
/// "ImgButton": "textures/.."}.
template <>
struct FieldCodec<game::TouchScreenVal> {
  static const char* name() { return "a touch zone {Position, ButtonArea, ImgBG, ImgButton}"; }
  static void read(const Json& j, game::TouchScreenVal& v, ReadContext& ctx);
  static Json write(const game::TouchScreenVal& v, WriteContext& ctx);
};
template <>
struct FieldCodec<Rect> {
  static const char* name() { return "a rectangle [x, y, width, height]"; }
  static void read(const Json& j, Rect& v, ReadContext& ctx);
  static Json write(const Rect& v, WriteContext&) { return Json::array({v.x, v.y, v.w, v.h}); }
};
}  // namespace qv
