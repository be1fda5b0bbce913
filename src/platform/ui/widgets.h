#pragma once
/// The widgets of a canvas: images, text labels, buttons, scroll bars and scroll views.
///
/// [SECTION] Graphic     what draws (Image, Text), with colour and touch blocking
/// [SECTION] Calls       {target, method} lists bound in scene files (button clicks)
/// [SECTION] Selectable  interactable widgets with state tints (Button, Scrollbar)
/// [SECTION] ScrollView  a clipped list that scrolls by drag
///
/// Every widget needs a UIRect on its object (added with it when missing) and a Canvas above.
/// Touch handling lives in the UI module (ui_system.h); the widgets hold state and react.
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_layout.h"

namespace qv {

class Draw2D;
class AudioSource;

/// Code listeners of a widget event, by id. Running works on a copy, so a listener may add or
/// remove listeners (or remove the widget) while it runs.
template <class... A>
class Listeners {
 public:
  int add(std::function<void(A...)> fn) {
    list_.emplace_back(next_, std::move(fn));
    return next_++;
  }
  void remove(int id) {
    std::erase_if(list_, [id](auto& l) { return l.first == id; });
  }
  void run(A... args) const {
    auto copy = list_;
    for (auto& [id, fn] : copy)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<int, std::function<void(A...)>>> list_;
  int next_ = 1;
};

// ============================================================================================
// [SECTION] Graphic
// ============================================================================================

/// What a graphic draws into (the UI module fills it in).
struct UIDrawContext {
  Draw2D& draw;
  /// Pixels per canvas unit of the canvas being drawn.
  float canvasScale = 1.0f;
};

/// Base of Image and Text.
class Graphic : public Component {
 public:
  /// Colour (tint of the texture for images, text colour outside markup for labels).
  Color color = Color::white();
  /// Takes touches: a press on it goes to the nearest button, scroll bar or scroll view at or
  /// above it, or stops there when there is none (a panel's backdrop shields what is behind).
  bool raycastTarget = true;

  void describe(Describer& d) override;
  /// UI module only: draws into the context, using `rect`'s latest layout.
  virtual void draw(UIDrawContext& ctx, const UIRect& rect) = 0;

  /// Multiplier set by a Selectable that targets this graphic (its state tint). White when none.
  void setStateTint(const Color& c) { stateTint_ = c; }
  const Color& stateTint() const { return stateTint_; }
  /// color x state tint: what is drawn.
  Color drawColor() const;

 private:
  Color stateTint_ = Color::white();
};

/// How an Image covers its rect.
/// (Scene files write enums as their numbers, given here.)
enum class ImageType {
  Simple = 0,  ///< the whole texture stretched to the rect
  Filled = 1,  ///< only the part given by fillMethod and fillAmount
};
enum class FillMethod {
  Horizontal = 0,  ///< a band from the fillOrigin side: 0 left, 1 right
  Vertical = 1,    ///< a band from the fillOrigin side: 0 bottom, 1 top
  Radial360 = 2,   ///< a pie around the centre starting at fillOrigin: 0 bottom, 1 right, 2 top, 3 left
};

/// A textured (or plain coloured) rectangle. Turned with its object's rotation z.
class Image : public Graphic {
  QV_COMPONENT(Image)

 public:
  /// Texture drawn stretched into the rect; null draws the colour alone.
  TextureRef sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Side or direction the fill starts from (see FillMethod). Default 0.
  int fillOrigin = 0;
  /// Radial fill turns clockwise on screen from its origin (false: counter-clockwise).
  bool fillClockwise = true;

  void describe(Describer& d) override;
  void draw(UIDrawContext& ctx, const UIRect& rect) override;

  /// Fraction shown by a Filled image, 0..1 (values outside are clamped when set). Default 1.
  float fillAmount() const { return clamp01(fillAmount_); }
  void setFillAmount(float v) { fillAmount_ = clamp01(v); }

 private:
  float fillAmount_ = 1.0f;
};

/// Bold or regular face of the bundled font (used when `font` is not set).
enum class FontStyle { Normal = 0, Bold = 1 };

/// A text label. Sizes are canvas units; glyphs are rasterised at the on-screen pixel size.
class Text : public Graphic {
  QV_COMPONENT(Text)

 public:
  /// UTF-8 text, with colour markup when richText is on.
  std::string text;
  /// Font asset; null uses the bundled DejaVu Sans (bold with fontStyle Bold).
  FontRef font;
  FontStyle fontStyle = FontStyle::Normal;
  /// Em height in canvas units. Default 14.
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  /// Break lines at the rect's width. Default true.
  bool wrap = true;
  /// Drop lines that pass the rect's bottom. Default false (they overflow).
  bool truncate = false;
  float lineSpacing = 1.0f;
  /// Use the largest size in minSize..maxSize (canvas units) at which the text fits the rect.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;

  /// Labels let touches through by default (raycastTarget false), so a caption or a long line
  /// of text never shields the button beside it.
  Text() { raycastTarget = false; }
  void describe(Describer& d) override;
  void draw(UIDrawContext& ctx, const UIRect& rect) override;

  /// The glyphs of the latest draw (pixels, screen space before rotation); empty before.
  const TextLayout& layout() const { return layout_; }
  /// Size in canvas units the text needs at fontSize with lines broken at `wrapWidth` units
  /// (<= 0: only at line feeds).
  Vec2 preferredSize(float wrapWidth = 0) const;

 private:
  TextStyle styleAt(float canvasScale) const;
  TextLayout layout_;
  // Inputs of the cached layout: it is redone only when one of them changes.
  std::string cachedText_;
  Rect cachedRect_{-1, -1, -1, -1};
  TextStyle cachedStyle_;
  bool cacheValid_ = false;
};

// ============================================================================================
// [SECTION] Calls
// ============================================================================================

/// One call bound in a scene: run method `method` of a component on `target`. In files:
///   {"target": "HUD/GuiScript", "component": "GuiScript", "method": "PauseButton"}
/// `component` (a registered type name) is optional: without it the first component of the
/// object that lists the method is called.
struct UiCall {
  Ref<SceneObject> target;
  std::string component;
  std::string method;
};

/// Runs each call in order. A call whose object is gone, or that names no method of it, is
/// skipped with one log line naming `who` and the method.
void runUiCalls(const std::vector<UiCall>& calls, const char* who, const SceneObject* owner);

template <>
struct FieldCodec<UiCall> {
  static const char* name() { return "a call {\"target\": path, \"method\": name}"; }
  static void read(const Json& j, UiCall& v, ReadContext& ctx);
  static Json write(const UiCall& v, WriteContext& ctx);
};

// ============================================================================================
// [SECTION] Selectable
// ============================================================================================

/// Base of the widgets a finger works: interactable flag and state tints of a target graphic.
class Selectable : public Component {
 public:
  /// Takes presses. A non-interactable widget shows disabledColor and ignores touches (but
  /// still shields what is behind it).
  bool interactable = true;
  /// Graphic tinted by the state; when unset, the first Graphic on this object.
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void describe(Describer& d) override;
  void onDisable() override;

  /// Held down by a finger that is still over it.
  bool isPressed() const { return pressed_; }
  /// UI module only: state from the pointer handling; applies the tint.
  void setPressed(bool on) { pressed_ = on; }
  void applyStateTint();
  /// The graphic tinted: targetGraphic, else the first Graphic here.
  Graphic* tintedGraphic() const;

  // Pointer callbacks, UI module only. `p` is in GUI pixels.
  virtual void pointerDown(Vec2 /*p*/) {}
  virtual void pointerDrag(Vec2 /*p*/) {}
  /// `inside`: released over this widget.
  virtual void pointerUp(Vec2 /*p*/, bool /*inside*/) {}
  /// True when a press on it should be handed to a scroll view that a drag starts
  /// (buttons in a list); false when it drags itself (scroll bars).
  virtual bool yieldsToScroll() const { return true; }

 private:
  bool pressed_ = false;
};

/// Calls its onClick list when a finger goes down and up on it (same finger, released inside).
class Button : public Selectable {
  QV_COMPONENT(Button)

 public:
  /// Called in order on each click (see UiCall).
  std::vector<UiCall> onClick;
  /// Sound played once on each click (null: none), on `clickSource`; when that is unset, on an
  /// AudioSource of the button's object (one is added, 2D and silent until then, when there is
  /// none). Without the audio module the click is silent (one log line).
  AudioClipRef clickSound;
  Ref<AudioSource> clickSource;

  void describe(Describer& d) override;
  void pointerUp(Vec2 p, bool inside) override;

  /// Clicks as a finger would: sound, onClick, then the code listeners. Does nothing when
  /// not interactable or not active and enabled.
  void click();
  /// Code listener run after onClick on every click; returns an id for removeListener.
  int addListener(std::function<void()> fn) { return listeners_.add(std::move(fn)); }
  void removeListener(int id) { listeners_.remove(id); }
  /// Clicks so far (tests, diagnostics).
  int clickCount() const { return clicks_; }

 private:
  void playClickSound();
  Listeners<> listeners_;
  int clicks_ = 0;
};

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

/// A bar with a handle that a finger drags; value 0..1 along `direction`.
/// The handle (handleRect) is a child of a sliding area whose rect the handle travels in; the
/// scroll bar sets the handle's anchors from value and size each layout (its sizeAdjust and
/// anchorOffset stay as authored, usually 0).
class Scrollbar : public Selectable {
  QV_COMPONENT(Scrollbar)

 public:
  Ref<UIRect> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  /// Calls run when the value changes (by a finger or by setValue).
  std::vector<UiCall> onValueChanged;

  void describe(Describer& d) override;
  void onStart() override;

  /// 0..1. Default 0.
  float value() const { return clamp01(value_); }
  /// Clamps to 0..1 (and to steps when numberOfSteps > 1); runs the change calls when the
  /// value differs from the current one.
  void setValue(float v);
  /// Sets the value without change calls (a scroll view following its content).
  void setValueWithoutNotify(float v);
  /// Handle length as a fraction of the sliding area, 0..1. Default 0.2.
  float size() const { return clamp01(size_); }
  void setSize(float s) { size_ = clamp01(s); }
  /// Steps the value snaps to (0 or 1: continuous).
  int numberOfSteps = 0;
  /// Code listener of value changes; returns an id for removeListener.
  int addListener(std::function<void(float)> fn) { return listeners_.add(std::move(fn)); }
  void removeListener(int id) { listeners_.remove(id); }

  /// UI module only: sets the handle's anchors from value and size.
  void placeHandle();
  void pointerDown(Vec2 p) override;
  void pointerDrag(Vec2 p) override;
  bool yieldsToScroll() const override { return false; }

 private:
  float snapped(float v) const;
  /// Position of `p` along the travel of the handle, 0..1 (the value a handle centred there has).
  float valueAt(Vec2 p) const;
  float value_ = 0.0f;
  float size_ = 0.2f;
  float grabOffset_ = 0.0f;  // value under the finger minus the value, while dragging
  Listeners<float> listeners_;
};

// ============================================================================================
// [SECTION] ScrollView
// ============================================================================================

/// A viewport that shows part of a larger content rect and moves it by drag.
/// The content is a child of the viewport, normally anchored to its top (vertical lists) or
/// left (horizontal ones). It is kept covering the viewport: it cannot be pulled past its
/// ends, and a content smaller than the viewport stays at the top / left.
/// Scrolling happens only while the component is enabled and `scrollingEnabled` is on; a
/// disabled scroll view still clips and shows its content.
class ScrollView : public Component {
  QV_COMPONENT(ScrollView)

 public:
  Ref<UIRect> content;
  /// The visible window; when unset, this object's own rect.
  Ref<UIRect> viewport;
  bool horizontal = false;
  bool vertical = true;
  /// Drags move the content. Switch off to freeze the list in place.
  bool scrollingEnabled = true;
  /// Hide the parts of the content outside the viewport. Default true.
  bool clipContent = true;
  /// Keep gliding after a flick, slowing down. Default true.
  bool inertia = true;
  /// Fraction of the glide speed left after one second. Default 0.135.
  float decelerationRate = 0.135f;
  /// Scroll bars that follow the content and move it when dragged (optional).
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;

  void describe(Describer& d) override;
  void onDisable() override;

  /// True when drags would move the content now.
  bool canScroll() const;
  /// Content position: x 0 = left end shown, 1 = right end; y 1 = top shown, 0 = bottom.
  /// 0 on an axis where the content is not larger than the viewport.
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);
  /// Moves the content by `delta` canvas units (x right, y down), kept in bounds.
  void scrollBy(Vec2 delta);

  /// UI module only.
  UIRect* viewportRect() const;
  void beginDrag(Vec2 p);
  void drag(Vec2 p);
  void endDrag();
  bool dragging() const { return dragging_; }
  /// Glide and scroll-bar follow-up, once a frame after the pointers.
  void tick(float unscaledDt);

 private:
  // How far the content may move on each axis: [min, max] of its top-left, canvas units.
  bool bounds(Vec2& lo, Vec2& hi) const;
  void moveContent(Vec2 delta);
  void syncScrollbars();

  bool dragging_ = false;
  Vec2 lastPointer_{0.0f};
  Vec2 velocity_{0.0f};                      // canvas units per second
  Vec2 frameMove_{0.0f};                     // content movement by drags in this frame
  float pushedH_ = -1.0f, pushedV_ = -1.0f;  // values last written to the scroll bars
  bool warnedNoContent_ = false;
};

}  // namespace qv
