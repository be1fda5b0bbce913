/*
 * Lays out the canvases, routes touches to widgets and draws the result around the immediate GUI
 * pass. layout() flattens the live canvases into nodes_, parents before children and in drawing
 * order; hit tests walk that list backwards and drawCanvases walks it forwards. In each frame
 * frame() comes first and handles input, then beginGui draws the canvases under the GUI pass,
 * components draw, and endGui adds the canvases above it. Touches from the input module and from
 * the pointer calls meet in handle(), which also keeps the finger records that GUI buttons read.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/profiler.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"
#include "platform/ui/gui.h"

namespace qv {

// Finger ids given to pointerDown/Move/Up live apart from the input module's finger ids.
static constexpr int kApiPointerBase = 1 << 20;

// One laid-out rectangle. The nodes below entry i occupy i + 1 up to, but not including, its
// subtreeEnd, so a whole subtree can be clipped by index range alone.
struct UISystem::Node {
  Ref<UIRect> rect;
  Ref<Canvas> canvas;
  bool clipped = false;  // `clip` limits what of it shows and takes touches
  Rect clip;
  bool clipsChildren = false;  // a scroll view's viewport: its subtree is clipped to it
  size_t subtreeEnd = 0;       // one past the last node below it
};

// A finger from its press to its release. `press` and `scroll` can both be set at first; once
// scrolling starts, `press` is dropped and the finger belongs to the scroll view.
struct UISystem::Pointer {
  int id = 0;
  Vec2 position{0.0f};
  Vec2 downPosition{0.0f};
  Ref<Selectable> press;   // the widget the finger works (buttons: until it scrolls)
  Ref<ScrollView> scroll;  // a scroll view the finger can drag
  bool scrolling = false;
  // Decided when the finger goes down and kept until it lifts, wherever it moves.
  bool onUi = false;
};

UISystem::UISystem() : own_(std::make_unique<Draw2D>()) {}
UISystem::~UISystem() = default;

// ============================================================================================
// Screen and drawing
// ============================================================================================

void UISystem::setScreenSize(int width, int height) {
  // A refused size leaves the previous one in force.
  if (width < 1 || height < 1) {
    logWarning("UISystem: screen size ", width, " x ", height, " refused (both sides must be at least 1)");
    return;
  }
  width_ = width;
  height_ = height;
  // From now on this size wins over the input module's, though not over that of a render module or
  // a sized external drawer.
  sizeSet_ = true;
}

std::pair<int, int> UISystem::screenSize() const {
  if (RenderSystem* rs = external_ ? nullptr : RenderSystem::get())
    return {rs->screenWidth(), rs->screenHeight()};
  if (external_ && external_->screenWidth() > 0 && external_->screenHeight() > 0)
    return {external_->screenWidth(), external_->screenHeight()};
  if (!sizeSet_)
    if (Engine* e = Engine::tryGet())
      if (auto* in = e->module<InputSystem>()) return {in->screenWidth(), in->screenHeight()};
  return {width_, height_};
}

int UISystem::screenWidth() const {
  return screenSize().first;
}
int UISystem::screenHeight() const {
  return screenSize().second;
}

// Same preference as screenSize: the external drawer, then the render module's, then the module's
// own. The last is created in the constructor, so there is always one to return.
Draw2D* UISystem::drawer() const {
  if (external_) return external_;
  if (RenderSystem* rs = RenderSystem::get()) return &rs->draw2d();
  return own_.get();
}

Draw2D& UISystem::draw2d() {
  return *drawer();
}

float UISystem::dragThreshold() const {
  // One percent of the height, but at least 8 px: 10.8 on a 1080 px screen, 8 on one of 600.
  return std::max(8.0f, 0.01f * float(screenHeight()));
}

// ============================================================================================
// Layout
// ============================================================================================

void UISystem::layout() {
  // Emptied before the engine check, so without an engine no nodes of an earlier pass stay behind
  // to be hit or drawn.
  nodes_.clear();
  clipRects_.clear();
  Engine* engine = Engine::tryGet();
  if (!engine) return;
  const int w = screenWidth(), h = screenHeight();
  // Counts layout passes rather than frames: frame() and beginGui() each run one, and the
  // rectangles are given this number.
  ++layoutCount_;
  // Only outermost canvases are roots; a canvas inside another is laid out as a plain rect.
  if (!scannedScene_) {
    // Canvases that went live before this module was added never reported themselves.
    scannedScene_ = true;
    for (Canvas* c : engine->scene().all<Canvas>())
      if (c->enabledAndActive()) canvasLive(c, true);
  }
  // Has to come before the loop below, which uses each reference without a null check.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c.valid(); });
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* c = ref.get();
    if (!c->enabledAndActive() || c->object()->isTemplate()) continue;
    Transform* parent = c->transform().parent();
    if (parent && parent->object()->findAbove<Canvas>()) continue;
    roots.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the order in which they went live, the latest
  // on top.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) layoutCanvas(c, w, h, layoutCount_);
}

// Removing first prevents duplicates, and a canvas that goes live again moves to the end of the
// list, above others of equal sortingOrder.
void UISystem::canvasLive(Canvas* canvas, bool live) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c.valid() || c.get() == canvas; });
  if (live) canvases_.emplace_back(canvas);
}

void UISystem::layoutCanvas(Canvas* canvas, int width, int height, int64_t frame) {
  const float s = canvas->scaleFor(width, height);
  canvas->setLaidOutScale(s);
  UIRect* root = UIRect::of(canvas->object());
  if (!root) root = canvas->object()->add<UIRect>();
  // The root is measured in canvas units: at scale 2 a 1920x1080 screen gives 960x540, and
  // toScreen multiplies by 2 to get back to pixels.
  const Rect rootRect{0, 0, float(width) / s, float(height) / s};
  const Affine2 toScreen{s, 0, 0, s, 0, 0};
  root->placeRoot(rootRect, toScreen, canvas, frame);
  Node n;
  n.rect = root;
  n.canvas = canvas;
  // Kept as an index, since layoutChildren grows nodes_ and a reference could be left dangling.
  size_t index = nodes_.size();
  nodes_.push_back(n);
  layoutChildren(canvas->object(), rootRect, toScreen, canvas, frame, nullptr);
  nodes_[index].subtreeEnd = nodes_.size();
}

void UISystem::layoutChildren(SceneObject* obj, const Rect& parentRect, const Affine2& parentToScreen,
                              Canvas* canvas, int64_t frame, const Rect* clip) {
  // Copy: a Scrollbar placing its handle never reparents, but keep the walk safe anyway.
  const std::vector<Transform*> children = obj->transform().children();
  for (Transform* child : children) {
    SceneObject* go = child->object();
    // Skips the whole subtree, which therefore gets no nodes and is neither drawn nor touched.
    if (go->isRemoved() || !go->activeInTree()) continue;
    // An object without a UIRect passes on its parent's rectangle, transform and clip, so its
    // children are laid out as if it were not there.
    Rect rect = parentRect;
    Affine2 toScreen = parentToScreen;
    const Rect* childClip = clip;
    Rect ownClip;
    size_t index = SIZE_MAX;
    if (UIRect* r = UIRect::of(go)) {
      // Must come first: the scroll bar handle, the clip and the children below all build on this
      // placement.
      r->place(parentRect, parentToScreen, canvas, frame);
      const UiParts& parts = r->parts();
      // Viewports are noted before the walk goes further down, so one below its scroll view is
      // recognised when reached. The lookup comes after this step, so a viewport on the scroll
      // view's own object is found too.
      for (const Ref<ScrollView>& sv : parts.scrollViews)
        if (sv && sv->clipContent)
          if (UIRect* v = sv->viewportRect()) clipRects_.push_back(v);
      for (const Ref<Selectable>& sel : parts.selectables)
        if (auto* bar = dynamic_cast<Scrollbar*>(sel.get())) bar->placeHandle();
      Node n;
      n.rect = r;
      n.canvas = canvas;
      // This is the clip inherited from above. A viewport's own rectangle limits its children, not
      // itself.
      n.clipped = clip != nullptr;
      if (clip) n.clip = *clip;
      if (std::find(clipRects_.begin(), clipRects_.end(), r) != clipRects_.end()) {
        n.clipsChildren = true;
        // Nested viewports narrow each other: one spanning x 0..100 inside a clip of 50..200 lets
        // its children show in 50..100.
        ownClip = clip ? r->screenRect().intersect(*clip) : r->screenRect();
        childClip = &ownClip;
      }
      index = nodes_.size();
      nodes_.push_back(n);
      rect = r->rect();
      toScreen = r->toScreen();
    }
    layoutChildren(go, rect, toScreen, canvas, frame, childClip);
    // Filled in after the recursion, once the last descendant has been added.
    if (index != SIZE_MAX) nodes_[index].subtreeEnd = nodes_.size();
  }
}

// ============================================================================================
// Touches
// ============================================================================================

namespace {

// A selectable counts even when it is not interactable, so a disabled button still blocks what
// lies behind it. Graphics need raycastTarget as well.
bool takesTouches(UIRect& r) {
  const UiParts& parts = r.parts();
  for (auto& s : parts.selectables)
    if (s && s->enabledAndActive()) return true;
  for (auto& v : parts.scrollViews)
    if (v && v->enabledAndActive()) return true;
  for (auto& g : parts.graphics)
    if (g && g->raycastTarget && g->enabledAndActive()) return true;
  return false;
}

template <class T>
T* nearestAbove(SceneObject* go) {
  // Starts at the object itself, so a label inside a button leads to the button. The canvas test
  // comes after the component test, so a widget on the canvas object is still found.
  for (Transform* t = &go->transform(); t; t = t->parent()) {
    for (T* c : t->object()->getAll<T>())
      if (c->enabledAndActive()) return c;
    if (t->object()->get<Canvas>()) break;  // stay inside this canvas
  }
  return nullptr;
}

}  // namespace

// The result points into nodes_ and is good only until the next layout.
const UISystem::Node* UISystem::hitNode(Vec2 p) const {
  // Later nodes are drawn on top (and later canvases over earlier ones).
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    UIRect* r = n.rect.get();
    // An object may have been removed or switched off since the layout.
    if (!r || !r->object()->activeInTree()) continue;
    if (n.clipped && !n.clip.contains(p)) continue;
    if (!r->containsScreenPoint(p)) continue;
    if (takesTouches(*r)) return &n;
  }
  return nullptr;
}

SceneObject* UISystem::hitTest(Vec2 p) const {
  const Node* n = hitNode(p);
  return n && n->rect ? n->rect->object() : nullptr;
}

bool UISystem::fingerOnUi(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return p.onUi;
  return false;
}

// The pointer returned is invalid once pointers_ gains or loses an entry.
UISystem::Pointer* UISystem::findPointer(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void UISystem::pointerDown(int id, Vec2 p) {
  // Only queued here; the next frame() handles it after its layout, so it is tested against
  // current positions.
  queued_.push_back({Event::Down, kApiPointerBase + id, p});
}
void UISystem::pointerMove(int id, Vec2 p) {
  queued_.push_back({Event::Move, kApiPointerBase + id, p});
}
void UISystem::pointerUp(int id, Vec2 p) {
  queued_.push_back({Event::Up, kApiPointerBase + id, p});
}
void UISystem::pointerCancel(int id) {
  // Needs no position: handling a cancel never reads it.
  queued_.push_back({Event::Cancel, kApiPointerBase + id, {}});
}

void UISystem::press(Pointer& ptr) {
  const Node* n = hitNode(ptr.position);
  ptr.onUi = n != nullptr;
  if (!n) return;
  SceneObject* go = n->rect->object();
  Selectable* sel = nearestAbove<Selectable>(go);
  ScrollView* sv = nullptr;
  // Takes the nearest scroll view that has something to scroll, so a list that already fits lets
  // the one around it take the drag.
  for (Transform* t = &go->transform(); t && !sv; t = t->parent()) {
    if (ScrollView* c = t->object()->get<ScrollView>(); c && c->canScroll()) sv = c;
    if (t->object()->get<Canvas>()) break;
  }
  // A selectable that is not interactable leaves `press` empty but keeps the scroll view, so a
  // list can still be dragged by a disabled button.
  if (sel && sel->interactable) {
    ptr.press = sel;
    if (!sel->yieldsToScroll()) sv = nullptr;  // a scroll bar drags itself
  }
  ptr.scroll = sv;
  if (Selectable* s = ptr.press.get()) {
    s->setPressed(true);
    s->pointerDown(ptr.position);
  }
}

void UISystem::handle(const Event& e) {
  recordGuiPointer(e);
  switch (e.kind) {
    case Event::Down: {
      if (findPointer(e.id)) handle({Event::Cancel, e.id, e.p});  // its release was lost
      Pointer ptr;
      ptr.id = e.id;
      ptr.position = ptr.downPosition = e.p;
      pointers_.push_back(ptr);
      press(pointers_.back());
      return;
    }
    case Event::Move: {
      Pointer* ptr = findPointer(e.id);
      if (!ptr) return;
      ptr->position = e.p;
      // Once scrolling, the finger does nothing but drag; going back to the start does not restore
      // the press.
      if (ptr->scrolling) {
        if (ScrollView* sv = ptr->scroll.get()) sv->drag(e.p);
        return;
      }
      Selectable* sel = ptr->press.get();
      ScrollView* sv = ptr->scroll.get();
      // On a 1080 px high screen a finger 10 px from its start still presses, and at 11 px it
      // takes hold of the list. Widgets that do not yield to scrolling are never interrupted.
      if (sv && sv->canScroll() && glm::length(e.p - ptr->downPosition) > dragThreshold() &&
          (!sel || sel->yieldsToScroll())) {
        // The finger is scrolling the list, not pressing the button under it.
        if (sel) sel->setPressed(false);
        // With no press left, lifting the finger cannot click the button it started on.
        ptr->press = nullptr;
        ptr->scrolling = true;
        // The drag starts from the point where the finger went down, not from where it crossed the
        // threshold.
        sv->beginDrag(ptr->downPosition);
        sv->drag(e.p);
        return;
      }
      if (sel) {
        sel->pointerDrag(e.p);
        UIRect* r = sel->get<UIRect>();
        // A yielding widget looks pressed only while the finger is over it, and again if it
        // returns; one that does not yield stays pressed wherever the finger goes.
        sel->setPressed(!sel->yieldsToScroll() || (r && r->containsScreenPoint(e.p)));
      }
      return;
    }
    case Event::Up:
    case Event::Cancel: {
      Pointer* ptr = findPointer(e.id);
      if (!ptr) return;
      // Copied because the erase below invalidates ptr. The entry goes before the widget is
      // called, so code run by a click no longer finds this finger.
      Pointer done = *ptr;
      std::erase_if(pointers_, [&](const Pointer& p) { return p.id == e.id; });
      if (e.kind == Event::Up) done.position = e.p;
      if (Selectable* sel = done.press.get()) {
        sel->setPressed(false);
        // A cancel just releases the pressed look; without pointerUp the widget never hears of a
        // lift.
        if (e.kind == Event::Up) {
          UIRect* r = sel->get<UIRect>();
          sel->pointerUp(done.position, r && r->containsScreenPoint(done.position));
        }
      }
      if (done.scrolling)
        if (ScrollView* sv = done.scroll.get()) sv->endDrag();
      return;
    }
  }
}

void UISystem::recordGuiPointer(const Event& e) {
  // Matches held fingers only. A finger that lifted earlier in this frame keeps its record, and a
  // second tap with the same id gets one of its own.
  auto it = std::find_if(guiPointers_.begin(), guiPointers_.end(),
                         [&](const GuiPointer& g) { return g.id == e.id && g.held; });
  switch (e.kind) {
    case Event::Down: {
      if (it != guiPointers_.end()) it->held = false;
      GuiPointer g;
      g.id = e.id;
      g.position = g.downPosition = e.p;
      g.wentDown = g.held = true;
      guiPointers_.push_back(g);
      return;
    }
    case Event::Move:
      if (it != guiPointers_.end()) it->position = e.p;
      return;
    case Event::Up:
      if (it != guiPointers_.end()) {
        // The record is kept, not erased, so the GUI pass later in the frame can see the release.
        // The next frame() removes it.
        it->position = e.p;
        it->wentUp = true;
        it->held = false;
      }
      return;
    case Event::Cancel:
      // Erased at once, so no GUI button sees a release.
      if (it != guiPointers_.end()) guiPointers_.erase(it);
      return;
  }
}

void UISystem::readInput(Engine& engine) {
  auto* in = engine.module<InputSystem>();
  if (!in) return;
  // Collects the fingers still down after this frame; it replaces inputFingers_ at the end, once
  // the old list has been used to find vanished ones.
  std::vector<int> held;
  for (const Touch& t : in->touches()) {
    const bool known =
        std::find(inputFingers_.begin(), inputFingers_.end(), t.fingerId) != inputFingers_.end();
    switch (t.phase) {
      case TouchPhase::Began:
        handle({Event::Down, t.fingerId, t.position});
        held.push_back(t.fingerId);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (!known) handle({Event::Down, t.fingerId, t.startPosition});  // its start was missed
        // A known finger that rests sends nothing. One whose start was missed is pressed at its
        // start and then moved to where it is now.
        if (t.phase == TouchPhase::Moved || !known) handle({Event::Move, t.fingerId, t.position});
        held.push_back(t.fingerId);
        break;
      case TouchPhase::Ended:
        if (!known) handle({Event::Down, t.fingerId, t.startPosition});  // down and up in one frame
        // The move has to come before the lift, since only a move can start a scroll. A quick
        // flick that begins and ends in one frame thus scrolls the list instead of clicking the
        // button under it.
        if (t.startPosition != t.position) handle({Event::Move, t.fingerId, t.position});
        handle({Event::Up, t.fingerId, t.position});
        break;
      case TouchPhase::Canceled:
        handle({Event::Cancel, t.fingerId, t.position});
        break;
    }
  }
  // Fingers that vanished without an end (the input module was reset): no click.
  for (int id : inputFingers_) {
    bool listed = false;
    for (const Touch& t : in->touches()) listed = listed || t.fingerId == id;
    if (!listed) handle({Event::Cancel, id, {}});
  }
  inputFingers_ = std::move(held);
}

// ============================================================================================
// The frame
// ============================================================================================

void UISystem::frame(Engine& engine) {
  PhaseTimer timer(FramePhase::Gui);
  // Last frame's lifted fingers are gone; the rest start this frame unchanged.
  std::erase_if(guiPointers_, [](const GuiPointer& g) { return !g.held; });
  // These flags last from one frame() to the next, so the GUI pass in between sees each press and
  // release once.
  for (GuiPointer& g : guiPointers_) g.wentDown = g.wentUp = false;

  // Before any event, so touches are tested against where the widgets are now.
  layout();
  std::vector<Event> events;
  // Swapped out so that handlers may queue new events without disturbing the loop; those wait for
  // the next frame.
  events.swap(queued_);
  for (const Event& e : events) handle(e);
  if (readInput_) readInput(engine);

  const float dt = engine.clocks().realFrameTime;
  // Runs after the touches, on the nodes laid out before them. A handler may have destroyed some
  // of those objects, hence the null checks.
  for (const Node& n : nodes_)
    if (UIRect* r = n.rect.get())
      for (const Ref<ScrollView>& sv : r->parts().scrollViews)
        if (sv) sv->tick(dt);
}

void UISystem::beginGui(Engine& engine) {
  (void)engine;
  gui::beginPass();
  // The module's own drawer is begun here and flushed in endGui; the other two are not begun here.
  if (!external_ && !RenderSystem::get()) own_->begin(screenWidth(), screenHeight());
  // Laid out a second time so that changes made since frame(), by touch handlers for example, show
  // in this frame.
  layout();
  drawCanvases(false);
}

void UISystem::drawCanvases(bool overGuiPass) {
  Draw2D& d = draw2d();
  if (!overGuiPass)  // once a frame, before anything is drawn
    for (const Node& n : nodes_)
      if (UIRect* r = n.rect.get())
        for (const Ref<Selectable>& s : r->parts().selectables)
          if (s && s->enabledAndActive()) s->applyStateTint();

  // Ends of the open clips, innermost last. Each entry matches one pushed scissor, so the two must
  // be pushed and popped together.
  std::vector<size_t> clipEnds;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // A viewport at node 3 with subtreeEnd 7 clips nodes 4 to 6 and is closed on reaching 7.
    // Nested clips may end at the same node, hence the loop; it stands before the `continue`, so
    // skipped nodes close clips too.
    while (!clipEnds.empty() && clipEnds.back() <= i) {
      d.popScissor();
      clipEnds.pop_back();
    }
    const Node& n = nodes_[i];
    UIRect* r = n.rect.get();
    Canvas* canvas = n.canvas.get();
    if (!r || !canvas || canvas->overGuiPass != overGuiPass) continue;
    UIDrawContext ctx{d, canvas->scale()};
    for (const Ref<Graphic>& g : r->parts().graphics)
      if (g && g->enabledAndActive()) g->draw(ctx, *r);
    // Pushed after the viewport's own graphics are drawn, so it applies to what is below the
    // viewport.
    if (n.clipsChildren) {
      d.pushScissor(r->screenRect());
      clipEnds.push_back(n.subtreeEnd);
    }
  }
  // Closes clips that reach the end of the list; left open, they would also cut off what is drawn
  // next, such as the immediate GUI.
  while (!clipEnds.empty()) {
    d.popScissor();
    clipEnds.pop_back();
  }
}

void UISystem::endGui(Engine&) {
  drawCanvases(true);
  // The render module flushes its own 2D layer when it presents.
  RenderSystem* rs = RenderSystem::get();
  Draw2D* d = drawer();
  // An external drawer or the module's own is flushed here.
  if (!rs || d != &rs->draw2d()) d->flush();
}

// Releases pressed widgets without a click. inputFingers_ is kept, so a finger still held down
// counts as known and does not press something in the next scene.
void UISystem::sceneUnloading(Engine&) {
  for (Pointer& p : pointers_)
    if (Selectable* s = p.press.get()) s->setPressed(false);
  pointers_.clear();
  nodes_.clear();
  clipRects_.clear();
}

void UISystem::suspended(Engine& engine) {
  // The fingers are gone when the app comes back; nothing they held may click.
  sceneUnloading(engine);
  guiPointers_.clear();
  inputFingers_.clear();
}

// ============================================================================================
// Registration
// ============================================================================================

void registerUiTypes() {
  auto& reg = TypeRegistry::instance();
  // The other types ask for a UIRect because layout and drawing reach graphics, selectables and
  // scroll views through the parts of one.
  reg.add<UIRect>();
  reg.add<Canvas>().require<UIRect>();
  reg.add<Image>().require<UIRect>();
  reg.add<Text>().require<UIRect>();
  reg.add<Button>().require<UIRect>();
  reg.add<Scrollbar>().require<UIRect>();
  reg.add<ScrollView>().require<UIRect>();
}

}  // namespace qv
