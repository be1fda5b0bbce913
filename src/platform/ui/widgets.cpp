// Buttons reach sideways into the audio module: a click sound is part of a button.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui_system.h"

namespace qv {
namespace {

// Multiplies channel by channel, alpha included, so white leaves a colour as it is and a factor
// with zero alpha makes the result invisible.
Color multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The scale and turn terms get a tighter limit than the shift because their error grows with the
// coordinate: 1e-5 at x = 2000 is 0.02 pixels, while the shift is already in pixels and may be off
// by up to 0.001.
bool nearlyIdentity(const Affine2& m) {
  constexpr float e = 1e-5f;
  return std::fabs(m.a - 1) < e && std::fabs(m.d - 1) < e && std::fabs(m.b) < e && std::fabs(m.c) < e &&
         std::fabs(m.tx) < 1e-3f && std::fabs(m.ty) < 1e-3f;
}

// Decides whether Text::draw may reuse its cached glyph layout. A style field that affects layout
// or glyph colour has to be compared here, or changing it leaves the old glyphs on screen.
bool sameStyle(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.pixelSize == b.pixelSize && a.alignment == b.alignment && a.color == b.color &&
         a.richText == b.richText && a.wrap == b.wrap && a.clipLines == b.clipLines &&
         a.lineSpacing == b.lineSpacing && a.bestFit == b.bestFit && a.minSize == b.minSize &&
         a.maxSize == b.maxSize;
}

// Accepts null, so warnings can name an object that may be missing.
std::string objectName(const SceneObject* go) {
  return go ? "'" + go->name() + "'" : std::string("(none)");
}

}  // namespace

// ============================================================================================
// Graphic
// ============================================================================================

void Graphic::describe(Describer& d) {
  Component::describe(d);
  d.field("color", color);
  d.field("raycastTarget", raycastTarget);
}

// The widget's own colour is never overwritten by button states: the tint is kept apart in
// stateTint_ and multiplied in at draw time, so setting the tint back to white restores the
// original look.
Color Graphic::drawColor() const {
  return multiply(color, stateTint_);
}

// ============================================================================================
// Image
// ============================================================================================

void Image::describe(Describer& d) {
  Graphic::describe(d);
  d.field("sprite", sprite);
  d.field("imageType", imageType);
  d.field("fillMethod", fillMethod);
  d.field("fillOrigin", fillOrigin);
  d.field("fillClockwise", fillClockwise);
  // Bound straight to the member, so a loaded amount does not pass through a setter.
  d.field("fillAmount", fillAmount_);
}

// Emits a whole quad, a cropped quad or a triangle fan. Partial fills crop the texture coordinates
// by the same fraction as the rect, so the picture is revealed rather than squeezed.
void Image::draw(UIDrawContext& ctx, const UIRect& rect) {
  const Color c = drawColor();
  if (c.a <= 0) return;
  const Rect r = rect.rect();
  const Affine2& m = rect.toScreen();
  const Texture* tex = sprite.get();
  const float f = fillAmount();
  // A full fill takes the plain quad path whatever the method. Below this point f is under 1, so
  // the radial span stays short of a full turn.
  if (imageType == ImageType::Simple || f >= 1.0f) {
    drawQuadMapped(ctx.draw, r, c, tex, {0, 0, 1, 1}, m);
    return;
  }
  if (f <= 0.0f) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      // For a rect 200 wide and f = 0.25, w is 50. Filling from the right draws the last 50 units
      // with texture x from 0.75 to 1; any origin other than 1 fills from the left with x from 0
      // to 0.25.
      const float w = r.w * f;
      if (fillOrigin == 1)
        drawQuadMapped(ctx.draw, {r.right() - w, r.y, w, r.h}, c, tex, {1 - f, 0, f, 1}, m);
      else
        drawQuadMapped(ctx.draw, {r.x, r.y, w, r.h}, c, tex, {0, 0, f, 1}, m);
      return;
    }
    case FillMethod::Vertical: {
      // Origin 1 fills from the top down; any other value grows up from the bottom edge, showing
      // the lower part of the texture.
      const float h = r.h * f;
      if (fillOrigin == 1)
        drawQuadMapped(ctx.draw, {r.x, r.y, r.w, h}, c, tex, {0, 0, 1, f}, m);
      else
        drawQuadMapped(ctx.draw, {r.x, r.bottom() - h, r.w, h}, c, tex, {0, 1 - f, 1, f}, m);
      return;
    }
    case FillMethod::Radial360: {
      // Worked in the unit square [-1, 1]^2 (y down) so that a quarter fill always ends at a
      // corner whatever the rect's aspect; then mapped onto the rect.
      static constexpr Vec2 kOrigins[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // bottom right top left
      // The double modulo keeps the index within 0 to 3 for negative origins too: -1 gives 3, the
      // left side.
      const Vec2 o = kOrigins[((fillOrigin % 4) + 4) % 4];
      const float span = f * 2.0f * 3.14159265358979f;
      // Angle of direction v from the origin, turning clockwise on screen (or the other way).
      auto angleOf = [&](Vec2 v) {
        // The cross and dot products with the origin give the signed angle between the two. As y
        // points down, positive means clockwise on screen: from the bottom (0, 1), the left (-1,
        // 0) comes out at +90 degrees.
        float a = std::atan2(o.x * v.y - o.y * v.x, o.x * v.x + o.y * v.y);
        if (!fillClockwise) a = -a;
        // Wraps into 0 to 2 pi, so the corners can be sorted and compared with the span in the
        // order the sweep meets them.
        if (a < 0) a += 2.0f * 3.14159265358979f;
        return a;
      };
      // The inverse of angleOf: turns the origin by the angle, then divides by the larger
      // component to push the point out to the square's border. The turned vector has length 1, so
      // that component is at least about 0.7 and the division cannot hit zero.
      auto edgePoint = [&](float angle) {
        float a = fillClockwise ? angle : -angle;
        float cs = std::cos(a), sn = std::sin(a);
        Vec2 v{o.x * cs - o.y * sn, o.x * sn + o.y * cs};
        return v / std::max(std::fabs(v.x), std::fabs(v.y));
      };
      std::pair<float, Vec2> corners[4];
      const Vec2 cornerPoints[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int i = 0; i < 4; ++i) corners[i] = {angleOf(cornerPoints[i]), cornerPoints[i]};
      // The fan needs its rim points in sweep order; unsorted corners would make the triangles
      // overlap and leave gaps.
      std::sort(std::begin(corners), std::end(corners), [](auto& a, auto& b) { return a.first < b.first; });
      // Room for the worst case: a start point, four corners and an end point.
      Vec2 poly[6];
      int n = 0;
      // With origin 0, clockwise and f = 0.25, the span is 90 degrees. The rim starts at (0, 1),
      // passes the one corner inside the span, (-1, 1) at 45 degrees, and ends at (-1, 0): three
      // points, two triangles.
      poly[n++] = edgePoint(0);
      for (auto& [angle, p] : corners)
        if (angle > 0 && angle < span) poly[n++] = p;
      poly[n++] = edgePoint(span);
      const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
      // Maps a point of the unit square onto the rect for the position and onto 0 to 1 for the
      // texture, so both use the same cut and the image stays undistorted.
      auto vertex = [&](Vec2 u) {
        Vertex2D v;
        v.position = m.apply({centre.x + u.x * r.w * 0.5f, centre.y + u.y * r.h * 0.5f});
        v.uv = {(u.x + 1) * 0.5f, (u.y + 1) * 0.5f};
        v.color = c;
        return v;
      };
      // Six rim points make at most five triangles of three vertices each.
      Vertex2D tris[15];
      int count = 0;
      for (int i = 0; i + 1 < n; ++i) {
        tris[count++] = vertex({0, 0});
        tris[count++] = vertex(poly[i]);
        tris[count++] = vertex(poly[i + 1]);
      }
      ctx.draw.drawTriangles(std::span<const Vertex2D>(tris, size_t(count)), tex);
      return;
    }
  }
}

// ============================================================================================
// Text
// ============================================================================================

void Text::describe(Describer& d) {
  Graphic::describe(d);
  d.field("text", text);
  d.field("font", font);
  d.field("fontStyle", fontStyle);
  d.field("fontSize", fontSize);
  d.field("alignment", alignment);
  d.field("richText", richText);
  d.field("wrap", wrap);
  d.field("truncate", truncate);
  d.field("lineSpacing", lineSpacing);
  d.field("bestFit", bestFit);
  d.field("minSize", minSize);
  d.field("maxSize", maxSize);
}

// Font sizes are in canvas units and become whole pixels here: size 14 at scale 1.5 gives 21. The
// lower limit of 1 keeps tiny scales from rounding to zero.
TextStyle Text::styleAt(float canvasScale) const {
  TextStyle st;
  // An explicit font wins; fontStyle only picks between the two default fonts when none is set.
  st.font = font ? font : (fontStyle == FontStyle::Bold ? Font::defaultBold() : Font::defaultFont());
  st.pixelSize = std::max(1, int(std::lround(float(fontSize) * canvasScale)));
  st.alignment = alignment;
  st.color = drawColor();
  st.richText = richText;
  st.wrap = wrap;
  st.clipLines = truncate;
  st.lineSpacing = lineSpacing;
  st.bestFit = bestFit;
  st.minSize = std::max(1, int(std::lround(float(minSize) * canvasScale)));
  st.maxSize = std::max(1, int(std::lround(float(maxSize) * canvasScale)));
  return st;
}

// Laying out at the final pixel size keeps glyphs sharp under canvas scaling. The layout is cached
// and rebuilt only when the text, the pixel rect or the style changes; a change in the rest of the
// transform reuses it.
void Text::draw(UIDrawContext& ctx, const UIRect& rect) {
  const float s = ctx.canvasScale > 0 ? ctx.canvasScale : 1.0f;
  const Rect r = rect.rect();
  // Glyphs are set in pixels of the unturned canvas, then carried by the rest of the map.
  const Rect pixelRect{r.x * s, r.y * s, r.w * s, r.h * s};
  // Takes the canvas scale back out of the full map, since the glyphs already contain it. At scale
  // 1.5 a rect {10, 20, 100, 40} is laid out as {15, 30, 150, 60}, and an unturned, unshifted map
  // leaves the identity here.
  const Affine2 rest = rect.toScreen() * Affine2{1 / s, 0, 0, 1 / s, 0, 0};
  TextStyle st = styleAt(s);
  if (!cacheValid_ || cachedText_ != text || !(cachedRect_ == pixelRect) || !sameStyle(st, cachedStyle_)) {
    layoutText(text, pixelRect, st, layout_);
    cachedText_ = text;
    cachedRect_ = pixelRect;
    cachedStyle_ = st;
    cacheValid_ = true;
  }
  if (st.color.a <= 0) return;  // markup colours share the label's alpha: all invisible
  if (nearlyIdentity(rest)) {
    drawTextLayout(ctx.draw, layout_);
    return;
  }
  // A layout without a face has no glyph pages to sample, so the mapped path stops here.
  if (!layout_.face) return;
  for (const LaidGlyph& g : layout_.glyphs)
    drawQuadMapped(ctx.draw, g.quad, g.color, layout_.face->page(g.page), g.uv, rest);
}

// Measured at scale 1, so the result and wrapWidth are in canvas units, not screen pixels.
Vec2 Text::preferredSize(float wrapWidth) const {
  return measureText(text, styleAt(1.0f), wrapWidth);
}

// ============================================================================================
// Calls
// ============================================================================================

void runUiCalls(const std::vector<UiCall>& calls, const char* who, const SceneObject* owner) {
  for (const UiCall& call : calls) {
    SceneObject* go = call.target.get();
    if (!go) {
      logWarning(who, " on ", objectName(owner), ": the target of '", call.method, "' is gone; call skipped");
      continue;
    }
    Component* target = nullptr;
    // A named component is looked up directly. Without a name, the first component not marked
    // removed whose registered type has the method is used, so component order decides when
    // several offer it.
    if (!call.component.empty()) {
      target = go->get(call.component);
    } else {
      for (auto& c : go->components()) {
        if (c->isRemoved()) continue;
        const ComponentType* type = TypeRegistry::instance().find(c->typeName());
        if (type && type->methods.count(call.method)) {
          target = c.get();
          break;
        }
      }
    }
    if (!target || !callMethod(target, call.method))
      logWarning(who, " on ", objectName(owner), ": ", objectName(go), " has no ",
                 call.component.empty() ? std::string("component") : call.component, " with method '",
                 call.method, "'; call skipped");
  }
}

// Reads one call strictly: method and target are required, component is optional, and any other
// key is an error. A misspelt "component" would otherwise silently fall back to searching all
// components.
void FieldCodec<UiCall>::read(const Json& j, UiCall& v, ReadContext& ctx) {
  if (!j.is_object()) throw FieldError(std::string("expected ") + name());
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
    throw FieldError("a call needs \"method\": the name of the method to run");
  v.method = j["method"].get<std::string>();
  // Cleared first, so a value left from an earlier read cannot survive when the key is absent.
  v.component.clear();
  if (j.contains("component")) {
    if (!j["component"].is_string()) throw FieldError("\"component\" of a call must be a type name");
    v.component = j["component"].get<std::string>();
  }
  if (!j.contains("target")) throw FieldError("a call needs \"target\": the path of an object");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "method")
      throw FieldError("unknown key \"" + it.key() + "\" in a call");
  FieldCodec<Ref<SceneObject>>::read(j["target"], v.target, ctx);
}

Json FieldCodec<UiCall>::write(const UiCall& v, WriteContext& ctx) {
  Json o{{"target", FieldCodec<Ref<SceneObject>>::write(v.target, ctx)}, {"method", v.method}};
  // Left out when empty, which read() turns back into an empty name, so the call survives a round
  // trip.
  if (!v.component.empty()) o["component"] = v.component;
  return o;
}

// ============================================================================================
// Selectable, Button
// ============================================================================================

void Selectable::describe(Describer& d) {
  Component::describe(d);
  d.field("interactable", interactable);
  d.field("targetGraphic", targetGraphic);
  d.field("normalColor", normalColor);
  d.field("pressedColor", pressedColor);
  d.field("disabledColor", disabledColor);
}

// Drops a press in progress and returns the graphic to its untinted colour, so a disabled widget
// does not stay stuck in its pressed look.
void Selectable::onDisable() {
  pressed_ = false;
  if (Graphic* g = tintedGraphic()) g->setStateTint(Color::white());
}

// The explicit target comes first, then a Graphic on the same object; null when there is neither,
// which callers must check.
Graphic* Selectable::tintedGraphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return get<Graphic>();
}

void Selectable::applyStateTint() {
  Graphic* g = tintedGraphic();
  if (!g) return;
  // Being non-interactable outranks being pressed, so a button switched off under a finger shows
  // the disabled colour at once.
  g->setStateTint(!interactable ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Button::describe(Describer& d) {
  Selectable::describe(d);
  d.field("onClick", onClick);
  d.field("clickSound", clickSound);
  d.field("clickSource", clickSource);
}

void Button::playClickSound() {
  if (!AudioSystem::current()) {
    // Static, so the warning appears once per run for all buttons together rather than once per
    // button.
    static bool warned = false;
    if (!warned) {
      warned = true;
      logWarning("Button on ", objectName(object()), ": no audio module; click sounds are silent");
    }
    return;
  }
  // Looks for a source in order: the assigned one, one on this object, then a newly added one.
  // Later clicks find the added source through the second step, so a button adds no more than one
  // while it stays there.
  AudioSource* source = clickSource.get();
  if (!source) source = get<AudioSource>();
  if (!source) {
    source = object()->add<AudioSource>();
    // The added source must not start by itself and plays without positioning, as a click belongs
    // to the screen and not to a place in the scene.
    source->playOnAwake = false;
    source->spatialBlend = 0.0f;
  }
  source->playOneShot(clickSound);
}

void Button::pointerUp(Vec2, bool inside) {
  if (inside) click();
}

void Button::click() {
  // Tested again at the click itself, because the button may have been switched off between press
  // and release.
  if (!interactable || !enabledAndActive()) return;
  // The count and the sound come before the callbacks, so a callback already sees this click
  // counted.
  ++clicks_;
  if (clickSound) playClickSound();
  runUiCalls(onClick, "Button", object());
  listeners_.run();
}

// ============================================================================================
// Scrollbar
// ============================================================================================

void Scrollbar::describe(Describer& d) {
  Selectable::describe(d);
  d.field("handleRect", handleRect);
  d.field("direction", direction);
  d.field("value", value_);
  d.field("size", size_);
  d.field("numberOfSteps", numberOfSteps);
  d.field("onValueChanged", onValueChanged);
}

// Loading writes value_ and size_ directly, past the setters, so both are brought into range here
// before the handle is placed. No callbacks run for this.
void Scrollbar::onStart() {
  value_ = snapped(clamp01(value_));
  size_ = clamp01(size_);
  placeHandle();
}

// Steps include both ends, so 5 steps make 4 intervals: 0.3 becomes round(1.2) / 4 = 0.25. With 0
// or 1 steps the value stays continuous.
float Scrollbar::snapped(float v) const {
  if (numberOfSteps > 1) {
    float steps = float(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

// Lets ScrollView mirror its position onto the bar without firing the bar's callbacks.
void Scrollbar::setValueWithoutNotify(float v) {
  value_ = snapped(clamp01(v));
  placeHandle();
}

void Scrollbar::setValue(float v) {
  float next = snapped(clamp01(v));
  // Compared after snapping, so a drag that stays within one step notifies nobody.
  if (next == value_) return;
  value_ = next;
  placeHandle();
  runUiCalls(onValueChanged, "Scrollbar", object());
  listeners_.run(value_);
}

// Expresses the handle as anchor fractions of its parent. With size 0.2 and value 0.5, start is
// 0.8 * 0.5 = 0.4 and the handle covers 0.4 to 0.6. The reversed directions mirror that span, so
// value 0 of BottomToTop sits at the lower end.
void Scrollbar::placeHandle() {
  UIRect* h = handleRect.get();
  if (!h) return;
  const float sz = size(), start = (1.0f - sz) * value();
  switch (direction) {
    case ScrollbarDirection::LeftToRight:
      h->anchorFrom = {start, 0}, h->anchorTo = {start + sz, 1};
      break;
    case ScrollbarDirection::RightToLeft:
      h->anchorFrom = {1 - start - sz, 0}, h->anchorTo = {1 - start, 1};
      break;
    case ScrollbarDirection::TopToBottom:
      h->anchorFrom = {0, start}, h->anchorTo = {1, start + sz};
      break;
    case ScrollbarDirection::BottomToTop:
      h->anchorFrom = {0, 1 - start - sz}, h->anchorTo = {1, 1 - start};
      break;
  }
}

// Inverts placeHandle for a handle centred on the point: with size 0.2, halfway along the area
// gives (0.5 - 0.1) / 0.8 = 0.5. The result is not clamped, so the very start gives -0.125;
// setValue does the clamping.
float Scrollbar::valueAt(Vec2 p) const {
  // The handle travels in its parent's rect (the sliding area); without a handle, in ours.
  const UIRect* area = nullptr;
  if (UIRect* h = handleRect.get())
    if (Transform* parent = h->transform().parent()) area = parent->object()->get<UIRect>();
  if (!area) area = get<UIRect>();
  if (!area) return value();
  const Rect ar = area->rect();
  const Vec2 local = area->screenToLocal(p);
  float t = 0;
  switch (direction) {
    case ScrollbarDirection::LeftToRight:
      t = ar.w > 0 ? (local.x - ar.x) / ar.w : 0;
      break;
    case ScrollbarDirection::RightToLeft:
      t = ar.w > 0 ? 1 - (local.x - ar.x) / ar.w : 0;
      break;
    case ScrollbarDirection::TopToBottom:
      t = ar.h > 0 ? (local.y - ar.y) / ar.h : 0;
      break;
    case ScrollbarDirection::BottomToTop:
      t = ar.h > 0 ? 1 - (local.y - ar.y) / ar.h : 0;
      break;
  }
  const float travel = 1.0f - size();
  // A handle that fills the track has nowhere to go; this also avoids dividing by zero.
  if (travel <= 0) return 0;
  return (t - size() * 0.5f) / travel;
}

void Scrollbar::pointerDown(Vec2 p) {
  UIRect* h = handleRect.get();
  if (h && h->enabledAndActive() && h->containsScreenPoint(p)) {
    // Kept in value units. Grabbing at 0.55 while the value is 0.5 stores 0.05, so the handle does
    // not jump, and a later drag to 0.65 sets 0.6.
    grabOffset_ = valueAt(p) - value();  // drag the handle from where it was taken
  } else {
    grabOffset_ = 0;
    setValue(valueAt(p));  // a touch on the track brings the handle's centre there
  }
}

void Scrollbar::pointerDrag(Vec2 p) {
  setValue(valueAt(p) - grabOffset_);
}

// ============================================================================================
// ScrollView
// ============================================================================================

void ScrollView::describe(Describer& d) {
  Component::describe(d);
  d.field("content", content);
  d.field("viewport", viewport);
  d.field("horizontal", horizontal);
  d.field("vertical", vertical);
  d.field("scrollingEnabled", scrollingEnabled);
  d.field("clipContent", clipContent);
  d.field("inertia", inertia);
  d.field("decelerationRate", decelerationRate);
  d.field("horizontalScrollbar", horizontalScrollbar);
  d.field("verticalScrollbar", verticalScrollbar);
}

void ScrollView::onDisable() {
  dragging_ = false;
  velocity_ = Vec2(0);
}

bool ScrollView::canScroll() const {
  return enabledAndActive() && scrollingEnabled && content.valid() && (horizontal || vertical);
}

// Without an explicit viewport the view's own rect acts as one.
UIRect* ScrollView::viewportRect() const {
  if (UIRect* v = viewport.get()) return v;
  return get<UIRect>();
}

// Gives the range allowed for the content's top left corner. Content 1000 wide in a viewport 400
// wide at x = 0 may lie between -600 and 0. Content that fits gets lo equal to hi, which pins it
// to the viewport's left or top edge. Returns false, with lo and hi unset, when either rect is
// missing.
bool ScrollView::bounds(Vec2& lo, Vec2& hi) const {
  const UIRect* c = content.get();
  const UIRect* v = viewportRect();
  if (!c || !v) return false;
  const Rect cr = c->rect(), vr = v->rect();
  lo.x = cr.w > vr.w ? vr.right() - cr.w : vr.x;
  hi.x = vr.x;
  lo.y = cr.h > vr.h ? vr.bottom() - cr.h : vr.y;
  hi.y = vr.y;
  return true;
}

// The one place where content is moved: dragging, gliding, scrollBy and setNormalizedPosition all
// end here, so axis locks and limits hold for all of them.
void ScrollView::moveContent(Vec2 delta) {
  UIRect* c = content.get();
  Vec2 lo, hi;
  if (!c || !bounds(lo, hi)) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  const Rect cr = c->rect();
  const Vec2 from{cr.x, cr.y};
  // Clamping applies on a locked axis too, so content lying outside its range is pulled back even
  // by a zero delta.
  const Vec2 to{std::clamp(from.x + delta.x, lo.x, hi.x), std::clamp(from.y + delta.y, lo.y, hi.y)};
  const Vec2 applied = to - from;
  // Stopped at an end: the glide on that axis is over.
  if (applied.x != delta.x) velocity_.x = 0;
  if (applied.y != delta.y) velocity_.y = 0;
  if (applied.x == 0 && applied.y == 0) return;
  // The offset makes the move last through later layouts, while shiftPlaced moves the rect already
  // laid out. Both are needed: drag() and syncScrollbars() read rect() again before the next
  // layout.
  c->anchorOffset += applied;
  c->shiftPlaced(applied);
}

void ScrollView::scrollBy(Vec2 delta) {
  moveContent(delta);
}

// x runs from 0 at the left end to 1 at the right, but y is 1 at the top and 0 at the bottom. With
// 1000 high content in a 400 high viewport, scrolled down by 150, y is (-150 + 600) / 600 = 0.75.
// An axis with no room to scroll reports 0.
Vec2 ScrollView::normalizedPosition() const {
  const UIRect* c = content.get();
  Vec2 lo, hi;
  if (!c || !bounds(lo, hi)) return Vec2(0);
  const Rect cr = c->rect();
  Vec2 n{0, 0};
  if (hi.x > lo.x) n.x = clamp01((hi.x - cr.x) / (hi.x - lo.x));
  if (hi.y > lo.y) n.y = clamp01((cr.y - lo.y) / (hi.y - lo.y));
  return n;
}

void ScrollView::setNormalizedPosition(Vec2 p) {
  const UIRect* c = content.get();
  Vec2 lo, hi;
  if (!c || !bounds(lo, hi)) {
    // The flag is shared with beginDrag, so a view warns about missing content once, whichever is
    // called first.
    if (!c && !warnedNoContent_) {
      warnedNoContent_ = true;
      logWarning("ScrollView on ", objectName(object()), ": no content set; nothing scrolls");
    }
    return;
  }
  const Rect cr = c->rect();
  // Exact inverse of normalizedPosition, including the flipped y: 0.75 over a range of -600 to 0
  // gives -600 + 450 = -150.
  const Vec2 target{hi.x - clamp01(p.x) * (hi.x - lo.x), lo.y + clamp01(p.y) * (hi.y - lo.y)};
  moveContent(target - Vec2(cr.x, cr.y));
}

void ScrollView::beginDrag(Vec2 p) {
  if (!content.valid()) {
    if (!warnedNoContent_) {
      warnedNoContent_ = true;
      logWarning("ScrollView on ", objectName(object()), ": no content set; nothing scrolls");
    }
    return;
  }
  dragging_ = true;
  lastPointer_ = p;
  // Putting a finger down stops a glide still running from the last fling.
  velocity_ = Vec2(0);
  frameMove_ = Vec2(0);
}

void ScrollView::drag(Vec2 p) {
  if (!dragging_) return;
  const UIRect* v = viewportRect();
  if (!v) return;
  // Finger movement in canvas units of the viewport's frame.
  const Affine2 inv = v->toScreen().inverse();
  // Both points go through the same inverse, so its shift cancels and only scale and turn remain:
  // 10 pixels at scale 2 move the content 5 units.
  const Vec2 delta = inv.apply(p) - inv.apply(lastPointer_);
  lastPointer_ = p;
  const UIRect* c = content.get();
  const Vec2 before = c ? Vec2(c->rect().x, c->rect().y) : Vec2(0);
  moveContent(delta);
  // Adds up what the content really moved, not what the finger did, so pushing against an end
  // builds no speed. Several moves in one frame are summed until tick() uses them.
  if (c) frameMove_ += Vec2(c->rect().x, c->rect().y) - before;
}

void ScrollView::endDrag() {
  dragging_ = false;
  // With inertia the velocity is kept, and tick() turns it into the glide.
  if (!inertia) velocity_ = Vec2(0);
}

// Meant to run once per frame: measures speed while a finger drags, glides after release, then
// brings the scroll bars in line, even when the view cannot scroll.
void ScrollView::tick(float dt) {
  if (!canScroll()) {
    velocity_ = Vec2(0);
    frameMove_ = Vec2(0);
  } else if (dragging_) {
    // Averages old and new speed to even out jitter. Moving 10 units in 0.02 s is 500 per second,
    // so the velocity goes 0, 250, 375. A finger held still halves it each frame, so pausing
    // before release leaves little glide.
    if (dt > 0) velocity_ = velocity_ * 0.5f + (frameMove_ / dt) * 0.5f;
    frameMove_ = Vec2(0);
  } else if (inertia && dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
    // The rate is the share of speed left after one second, and the power makes this independent
    // of frame rate: with 0.25, two half-second frames each keep 0.5, which is again 0.25.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    // Decay alone would never reach zero, so speeds under 1 unit per second are cut off.
    if (std::fabs(velocity_.x) < 1.0f) velocity_.x = 0;
    if (std::fabs(velocity_.y) < 1.0f) velocity_.y = 0;
    moveContent(velocity_ * dt);
  }
  syncScrollbars();
}

// Links content and bars both ways. Each pushed value remembers where the bar stood after the last
// sync; a difference now means someone else moved the bar, and then the content follows it instead
// of the reverse.
void ScrollView::syncScrollbars() {
  const UIRect* c = content.get();
  const UIRect* v = viewportRect();
  if (!c || !v) return;
  const Vec2 pos = normalizedPosition();
  auto follow = [&](Scrollbar* bar, float& pushed, int axis) {
    if (!bar) return;
    // A negative value means nothing has been pushed yet, so the first sync sets the bar from the
    // content.
    if (pushed >= 0 && bar->value() != pushed) {
      // The bar was moved (by a finger or code): the content follows it.
      Vec2 p = pos;
      p[axis] = bar->value();
      setNormalizedPosition(p);
    } else {
      bar->setValueWithoutNotify(pos[axis]);
    }
    const float cs = axis == 0 ? c->rect().w : c->rect().h;
    const float vs = axis == 0 ? v->rect().w : v->rect().h;
    // The handle shows the visible share: a 400 viewport over 1000 of content gives 0.4, capped at
    // 1 when everything fits.
    bar->setSize(cs > 0 ? std::min(1.0f, vs / cs) : 1.0f);
    // Read back from the bar rather than taken from pos, because the bar may snap to its steps;
    // storing the unsnapped number would look like a move by the user in the next frame.
    pushed = bar->value();
  };
  follow(horizontalScrollbar.get(), pushedH_, 0);
  follow(verticalScrollbar.get(), pushedV_, 1);
}

}  // namespace qv
