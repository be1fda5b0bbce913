#pragma once
/// On-screen touch controls: named buttons and touchpads laid out in the scene.
///
/// One control per scene object: a `TouchButton` or a `TouchPad` component. The game addresses
/// them by name ("Fire", "Zoom", "MouseLook") through the static queries of `TouchControls`:
///
///   if (TouchControls::buttonUp("Fire")) gunHanddle->Shoot();
///   float yaw = TouchControls::axis("MouseLook", "Horizontal");
///
/// Layout. `Area` = (x, y, width, height) in pixels of the 1920 x 1080 reference screen,
/// placed against `Anchor` = (ax, ay), a point of the screen in 0..1 (0, 0 top left; 1, 1
/// bottom right) that is also the same point of the rectangle. With scale s (min(W / 1920,
/// H / 1080) when `ScaleWithScreen`, else 1) the control covers, in GUI pixels:
///   left = ax * W + (x - ax * width) * s,   top = ay * H + (y - ay * height) * s,
///   size = (width * s, height * s).
/// Example: Anchor (1, 1), Area (-20, -20, 200, 200) on 1920 x 1080 covers (1700, 860, 200, 200).
///
/// Fingers. A finger belongs to the control where it went down (the one enabled last when
/// controls overlap) until it lifts, wherever it moves. A control is held while it owns a
/// finger; it went down in the frame its first finger arrived and went up in the frame its
/// last finger lifted (both in one frame for a quick tap). A cancelled finger (app sent to
/// the background) releases the control without a went-up. Several fingers work at once: one
/// thumb on the pad, the other on a button.
///
/// Drawing: each control draws its artwork in the GUI pass through the render module's 2D
/// layer (the only reason this module includes render headers).
///
/// Shown and hidden: an inactive object's control is not drawn and takes no fingers; a
/// disabled component likewise. `Interactable` false keeps it drawn (dimmed) but lets fingers
/// through to nothing. Losing any of these releases the control without a went-up.
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/render/draw2d.h"
#include "platform/render/texture.h"

namespace qv {

class InputSystem;

/// What TouchButton and TouchPad share: name, layout, artwork, finger state.
class TouchControl : public Component {
 public:
  /// Name the queries use; empty means the object's name.
  std::string Name;
  /// (x, y, width, height) in reference pixels relative to the anchor (see the file comment).
  Vec4 Area{0, 0, 200, 200};
  /// Point of the screen and of the rectangle that coincide, 0..1 each. Default top left.
  Vec2 Anchor{0, 0};
  /// Scale the rectangle with the screen (min(W / 1920, H / 1080)). Default true.
  bool ScaleWithScreen = true;
  /// Artwork stretched into the rectangle (an image asset path in scene files); none draws
  /// nothing.
  TextureRef Artwork;
  /// Tint of the artwork, and while held.
  Color Tint{1, 1, 1, 1};
  Color PressedTint{0.75f, 0.75f, 0.75f, 1};
  /// False: drawn dimmed, takes no fingers.
  bool Interactable = true;

  void describe(Describer& d) override;
  void onEnable() override;
  void onDisable() override;
  void onGuiPass() override;

  /// The name the queries match.
  const std::string& controlName() const;
  /// Where the control is on a screen of w x h pixels, in GUI pixels.
  Rect screenRect(int w, int h) const;
  /// The same on the input system's screen (1920 x 1080 without one).
  Rect screenRect() const;

  bool held() const { return fingers_ > 0; }
  bool wentDown() const { return down_; }
  bool wentUp() const { return up_; }
  /// Drag of this frame of every finger the control owns, GUI pixels (x right, y down).
  Vec2 frameDrag() const { return drag_; }
  /// Fingers the control owns now.
  int fingerCount() const { return fingers_; }

 protected:
  friend class InputSystem;
  /// Forgets its fingers without a went-up.
  void releaseFingers();
  int fingers_ = 0;
  int fingersBefore_ = 0;  // at the start of this frame's update
  bool began_ = false;     // a finger arrived this frame
  bool lifted_ = false;    // a finger lifted (not cancelled) this frame
  uint64_t epoch_ = 1;     // bumped by releaseFingers: older finger claims lapse
  bool down_ = false;
  bool up_ = false;
  Vec2 drag_{0.0f};
  bool registered_ = false;
};

/// A button: went down, held, went up.
class TouchButton : public TouchControl {
  QV_COMPONENT(TouchButton)
};

/// A touchpad: its axes are the drag of this frame × Sensitivity.
class TouchPad : public TouchControl {
  QV_COMPONENT(TouchPad)
 public:
  /// Multiplier of the drag. Default 1. Finite values only (others are refused with a warning).
  float Sensitivity = 1.0f;
  /// Drag units per reference pixel (the drag is divided by the layout scale first, so a drag
  /// across the same share of the screen gives the same axis on any screen). Default 0.02:
  /// a drag across a 1920-wide screen is 38.4 units.
  float DragScale = 0.02f;

  void describe(Describer& d) override;

  /// "Horizontal": drag right positive; "Vertical": drag up positive. Units: reference pixels
  /// × DragScale × Sensitivity. 0 in a frame without motion; other names read 0 (one warning).
  float axis(std::string_view axisName) const;
  void setSensitivity(float v);
  float sensitivity() const { return Sensitivity; }
};

/// Queries by control name. A name that matches no enabled control reads as released (and a
/// name never enabled logs one warning); with no input module they read as released too.
struct TouchControls {
  /// The control went down in this frame.
  static bool buttonDown(std::string_view name);
  /// The control went up in this frame.
  static bool buttonUp(std::string_view name);
  static bool buttonHeld(std::string_view name);
  /// Axis of the touchpad `pad` ("Horizontal" or "Vertical"); 0 when it is no enabled pad.
  static float axis(std::string_view pad, std::string_view axisName);
  /// Sets the touchpad's sensitivity; reaches a hidden pad too (found in the scene).
  static void setSensitivity(std::string_view pad, float v);
  /// The touchpad's sensitivity, or 0 when there is no pad of that name.
  static float sensitivity(std::string_view pad);
  /// The enabled control of that name, else an inactive or disabled one in the scene, or
  /// nullptr.
  static TouchControl* find(std::string_view name);
};

}  // namespace qv
