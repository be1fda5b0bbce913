#pragma once
/// The UI module: lays out and draws every canvas, turns fingers into button clicks, scroll
/// bar drags and scroll view drags, and hosts the immediate-mode GUI (gui.h).
///
/// In the frame:
///   update    lay out; this frame's fingers (from the input module's touches, plus events
///             given to pointerDown/Move/Up) press, drag and click widgets; scroll views glide
///   beginGui  lay out again (what onFrame changed), draw the canvases into the 2D drawer;
///             the GUI tint goes back to opaque white
///   (components' onGuiPass: the immediate GUI draws on top of the canvases)
///   endGui    the 2D drawer is flushed (the render module's own layer: when it presents)
/// Add it after the render and input modules, so the 2D drawer has begun its frame and this
/// frame's touches are read when it runs.
///
/// A click is a finger that goes down on a button and comes up over the same button. A finger
/// that moves more than dragThreshold() pixels on a button inside a scrollable scroll view
/// scrolls the list instead (the button's press is dropped). Widgets under a non-interactable
/// one, or under any image that takes touches, are shielded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace qv {

class Draw2D;

/// One finger as the immediate GUI sees it in this frame (GUI pixels).
struct GuiPointer {
  int id = 0;
  Vec2 position{0.0f};
  Vec2 downPosition{0.0f};
  bool wentDown = false;  ///< touched this frame
  bool wentUp = false;    ///< lifted this frame (a finger can go down and up in one frame)
  bool held = false;      ///< still down at the end of the frame's events
};

class UISystem : public EngineModule {
 public:
  UISystem();
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  void frame(Engine& engine) override;
  void beginGui(Engine& engine) override;
  void endGui(Engine& engine) override;
  void sceneUnloading(Engine& engine) override;
  void suspended(Engine& engine) override;

  // ---- Screen and drawing ---------------------------------------------------------------
  /// Screen size used when neither the 2D drawer nor the input module knows it (headless runs
  /// without a renderer). Default 1920 x 1080; sizes below 1 are refused with a warning.
  void setScreenSize(int width, int height);
  /// The screen the canvases are laid out for: the render module's, else the drawer given to
  /// setDraw2D once it has begun a frame, else setScreenSize's, else the input module's, else
  /// 1920 x 1080.
  int screenWidth() const;
  int screenHeight() const;
  std::pair<int, int> screenSize() const;
  /// Draws go to `draw` when set, else to the render module's 2D layer, else to the module's
  /// own drawer, which only records (runs without a renderer read its batches).
  void setDraw2D(Draw2D* draw) { external_ = draw; }
  Draw2D& draw2d();

  /// Lays out every canvas for the current screen now (the module does it twice a frame).
  void layout();
  /// The topmost UI object under `p` (GUI pixels) that takes touches, or nullptr.
  SceneObject* hitTest(Vec2 p) const;
  /// True while finger `id` is held after going down on a UI object that takes touches (the
  /// touch controls can leave such fingers alone).
  bool fingerOnUi(int id) const;

  // ---- Fingers without the input module -------------------------------------------------
  /// Finger events in GUI pixels, handled in order at the next update (with the input
  /// module's touches after them).
  void pointerDown(int id, Vec2 p);
  void pointerMove(int id, Vec2 p);
  void pointerUp(int id, Vec2 p);
  void pointerCancel(int id);
  /// Read the input module's touches each frame (default true).
  void setReadInputModule(bool on) { readInput_ = on; }
  /// Movement in pixels after which a press in a scroll view becomes a scroll:
  /// max(8, 1% of the screen height).
  float dragThreshold() const;

  /// Canvas only: a canvas goes live (enabled on an active object) or stops being live.
  void canvasLive(Canvas* canvas, bool live);

  // ---- Immediate GUI ---------------------------------------------------------------------
  /// This frame's fingers (gui::button reads them).
  const std::vector<GuiPointer>& guiPointers() const { return guiPointers_; }

 private:
  struct Node;
  struct Pointer;
  struct Event {
    enum Kind { Down, Move, Up, Cancel } kind;
    int id;
    Vec2 p;
  };
  Draw2D* drawer() const;
  void readInput(Engine& engine);
  void handle(const Event& e);
  Pointer* findPointer(int id);
  void layoutCanvas(Canvas* canvas, int width, int height, int64_t frame);
  void layoutChildren(SceneObject* obj, const Rect& parentRect, const Affine2& parentToScreen, Canvas* canvas,
                      int64_t frame, const Rect* clip);
  const Node* hitNode(Vec2 p) const;
  void press(Pointer& ptr);
  /// Draws the canvases that go under (false) or over (true) the immediate GUI of the pass.
  void drawCanvases(bool overGuiPass);
  void recordGuiPointer(const Event& e);

  std::unique_ptr<Draw2D> own_;
  Draw2D* external_ = nullptr;
  int width_ = 1920, height_ = 1080;
  bool sizeSet_ = false;
  bool readInput_ = true;
  std::vector<Node> nodes_;
  std::vector<Ref<Canvas>> canvases_;  // live ones, in the order they went live
  bool scannedScene_ = false;
  std::vector<UIRect*> clipRects_;  // viewports of clipping scroll views, during layout
  std::vector<Pointer> pointers_;
  std::vector<Event> queued_;
  std::vector<int> inputFingers_;  // finger ids of the input module seen held last frame
  std::vector<GuiPointer> guiPointers_;
  int64_t layoutCount_ = 0;
};

/// Registers the module's component types (Canvas, UIRect, Image, Text, Button, Scrollbar,
/// ScrollView). Call once at boot.
void registerUiTypes();

}  // namespace qv
