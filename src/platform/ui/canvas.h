#pragma once
/// The UI tree: a Canvas at its root and a UIRect on every UI object below it.
///
/// Layout rule (canvas units, origin at the top left of the canvas, x right, y down):
///   A canvas is referenceResolution-sized in spirit: with ScaleWithScreenSize it measures
///   (W / s) x (H / s) units on a W x H screen, s = the canvas scale (below), so a layout made
///   for 1920 x 1080 keeps its proportions on any screen. One unit is s screen pixels.
///   Each UIRect is placed inside the rectangle P of its nearest ancestor with a UIRect:
///     anchor box   from P.x + anchorFrom.x * P.w  to  P.x + anchorTo.x * P.w   (same for y;
///                  anchor y 0 is P's top edge, 1 its bottom edge)
///     size         anchor box size + sizeAdjust
///     pivot point  anchor box origin + pivot * anchor box size + anchorOffset
///     rect         the rectangle of that size whose point `pivot` (0..1 of its own size,
///                  0,0 = top left) lies on the pivot point
///   So equal anchors pin a fixed-size rect to a point of the parent (sizeAdjust is the size);
///   anchors 0,0 .. 1,1 with sizeAdjust 0 fill the parent; a positive anchorOffset.y moves
///   down. The object's rotation z (degrees, counter-clockwise on screen) and scale x, y turn
///   and scale the rect and its children about the pivot point; its position is not used.
/// Visibility: an inactive object hides itself and everything below it; a disabled widget
/// hides only itself. Draw order is hierarchy order (parent, then children in order), so later
/// siblings draw on top and take touches first. Canvases draw by sortingOrder, then in the
/// order they went live (scene order at load; a canvas enabled again comes last).
#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/geometry.h"

namespace qv {

class Canvas;
class Graphic;
class Selectable;
class ScrollView;
class Scrollbar;

/// The UI components of one object, as the UI module walks them every frame.
struct UiParts {
  std::vector<Ref<Graphic>> graphics;  ///< in component order
  std::vector<Ref<Selectable>> selectables;
  std::vector<Ref<ScrollView>> scrollViews;
};

/// Placement of a UI object (see the layout rule above).
class UIRect final : public Component {
  QV_COMPONENT(UIRect)

 public:
  /// Anchor corners in the parent rect, 0..1 each (0,0 top left). Default 0.5, 0.5.
  Vec2 anchorFrom{0.5f, 0.5f};
  Vec2 anchorTo{0.5f, 0.5f};
  /// The rect's own reference point, 0..1 of its size (0,0 top left). Default centre.
  Vec2 pivot{0.5f, 0.5f};
  /// Offset of the pivot from its anchor reference point, canvas units (y down).
  Vec2 anchorOffset{0.0f, 0.0f};
  /// Size minus the anchor box size, canvas units. Default 100 x 100.
  Vec2 sizeAdjust{100.0f, 100.0f};

  void describe(Describer& d) override;

  // ---- Results of the latest layout (the UI module lays out every frame) ------------------
  /// Rect in canvas units, before this object's and its parents' rotation.
  const Rect& rect() const { return rect_; }
  /// Canvas units of this rect's frame -> screen pixels (canvas scale, rotations, scales).
  const Affine2& toScreen() const { return toScreen_; }
  /// Corners on screen in pixels: top left, top right, bottom right, bottom left.
  std::array<Vec2, 4> screenCorners() const;
  /// Smallest screen rectangle (pixels) holding the corners; equals the rect times the
  /// canvas scale when nothing is rotated.
  Rect screenRect() const;
  /// True when the screen point (GUI pixels) lies inside the (possibly turned) rect.
  bool containsScreenPoint(Vec2 p) const;
  /// Screen pixels -> canvas units in this rect's frame.
  Vec2 screenToLocal(Vec2 p) const { return toScreen_.inverse().apply(p); }
  /// The canvas this rect was last laid out under (nullptr before the first layout).
  Canvas* canvas() const { return canvas_.get(); }
  /// Frame count of the latest layout that placed it (-1: never).
  int64_t layoutFrame() const { return layoutFrame_; }

  /// Layout only (called by the UI module for each rect in hierarchy order).
  void place(const Rect& parentRect, const Affine2& parentToScreen, Canvas* canvas, int64_t frame);
  /// Layout only: sets the result directly (the canvas root).
  void placeRoot(const Rect& rect, const Affine2& toScreen, Canvas* canvas, int64_t frame);
  /// Moves the placed rect by `delta` units until the next layout (a scroll view moving its
  /// content between layouts).
  void shiftPlaced(Vec2 delta);
  /// The object's UI components (looked up again only when its component list changes).
  const UiParts& parts();
  /// The UIRect of `go`, or nullptr (cheaper than get: no casts).
  static UIRect* of(const SceneObject* go);

 private:
  UiParts parts_;
  size_t partsFor_ = SIZE_MAX;  // component count the parts were collected at
  Rect rect_;
  Affine2 toScreen_;
  Ref<Canvas> canvas_;
  int64_t layoutFrame_ = -1;
};

/// How a canvas maps reference units to screen pixels.
enum class CanvasScaleMode {
  ConstantPixelSize = 0,    ///< one unit is `scaleFactor` pixels
  ScaleWithScreenSize = 1,  ///< units follow the screen against referenceResolution (the default)
};

/// Root of a UI tree, drawn over the cameras' image in the GUI pass (below what components
/// draw with the immediate GUI in the same pass, unless `overGuiPass`). Its own UIRect covers
/// the whole screen.
class Canvas : public Component {
  QV_COMPONENT(Canvas)

 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  /// Screen size the layout is made for, pixels. Default 1920 x 1080.
  Vec2 referenceResolution{1920.0f, 1080.0f};
  /// 0: follow the screen width, 1: the height; between: a logarithmic blend of the two.
  float matchWidthOrHeight = 0.0f;
  /// Pixels per unit with ConstantPixelSize. Default 1.
  float scaleFactor = 1.0f;
  /// Canvases with a higher order draw later (on top) and take touches first. Default 0.
  int sortingOrder = 0;
  /// Drawn after what components draw with the immediate GUI (a scope overlay, a crosshair)
  /// instead of before it: the HUD's figures and the mission panels stay readable over the
  /// scope. Default false.
  bool overGuiPass = false;

  void describe(Describer& d) override;
  void onEnable() override;
  void onDisable() override;

  /// The scale s for a `width` x `height` screen:
  /// exp(lerp(ln(W / refW), ln(H / refH), match)) with ScaleWithScreenSize, else scaleFactor.
  /// A non-positive size or reference gives 1.
  float scaleFor(int width, int height) const;
  /// The scale of the latest layout.
  float scale() const { return scale_; }
  void setLaidOutScale(float s) { scale_ = s; }

 private:
  float scale_ = 1.0f;
};

}  // namespace qv
