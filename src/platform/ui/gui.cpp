/*
 * Draws labels, boxes, buttons and textures immediately, keeping no widget state between calls:
 * the draw functions look up the UI module, multiply their colours by the shared tint and add
 * quads to that module's 2D drawer. Text takes a single path, through drawStyled and layoutText.
 * The skin and the tint are shared by all callers; beginPass resets the tint and has to run before
 * components draw. Buttons read finger records that the UI module refreshes once a frame.
 */
#include "platform/ui/gui.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_system.h"

namespace qv::gui {
namespace {

Skin defaultSkin() {
  Skin s;
  s.label.textColor = {0.9f, 0.9f, 0.9f, 1.0f};
  s.box.alignment = TextAnchor::MiddleCenter;
  s.box.textColor = Color::white();
  s.box.background = {0.0f, 0.0f, 0.0f, 0.6f};
  s.box.padding = 4;
  // Copied after the box is filled in, so the button takes over its centring, white text and
  // padding and differs in fill alone.
  s.button = s.box;
  s.button.background = {0.25f, 0.25f, 0.25f, 0.85f};
  return s;
}

// Built on the first call, so a use during another file's static initialisation still finds a
// ready skin.
Skin& skinRef() {
  static Skin skin = defaultSkin();
  return skin;
}

Color& tintRef() {
  static Color tint = Color::white();
  return tint;
}

Color multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Asks the engine again on each call, so a module added later is picked up; `warned` stays set, so
// the log line comes once per run.
UISystem* ui() {
  static bool warned = false;
  Engine* e = Engine::tryGet();
  UISystem* u = e ? e->module<UISystem>() : nullptr;
  if (!u && !warned) {
    warned = true;
    logWarning("gui: no UI module in the engine; the immediate GUI draws nothing");
  }
  return u;
}

bool inside(const Rect& r, Vec2 p) {
  return r.w > 0 && r.h > 0 && r.contains(p);
}

// fillTint reaches the background alone, so a pressed button darkens behind unchanged text. With
// padding 4, a rectangle 100 px wide leaves 92 px for the text. The static layout is overwritten
// by the next call.
void drawStyled(UISystem& u, const Rect& r, std::string_view text, const Style& style,
                const Color& fillTint) {
  Draw2D& d = u.draw2d();
  if (style.background.a > 0) d.drawQuad(r, multiply(multiply(style.background, fillTint), tintRef()));
  if (text.empty()) return;
  TextStyle ts;
  ts.font = style.font;
  ts.pixelSize = style.fontSize > 0 ? style.fontSize : 14;
  ts.alignment = style.alignment;
  ts.color = multiply(style.textColor, tintRef());
  ts.richText = style.richText;
  ts.wrap = style.wordWrap;
  const Rect inner{r.x + style.padding, r.y + style.padding, r.w - 2 * style.padding,
                   r.h - 2 * style.padding};
  static TextLayout layout;  // reused: labels are laid out every pass
  layoutText(text, inner, ts, layout);
  drawTextLayout(d, layout);
}

}  // namespace

Skin& skin() {
  return skinRef();
}
void resetSkin() {
  skinRef() = defaultSkin();
}

Color color() {
  return tintRef();
}
void setColor(const Color& c) {
  tintRef() = c;
}
void beginPass() {
  tintRef() = Color::white();
}

int screenWidth() {
  UISystem* u = ui();
  return u ? u->screenWidth() : 0;
}

int screenHeight() {
  UISystem* u = ui();
  return u ? u->screenHeight() : 0;
}

void drawTextureWithTexCoords(const Rect& r, const Texture* texture, const Rect& uv) {
  if (!texture) return;
  UISystem* u = ui();
  if (!u) return;
  u->draw2d().drawQuad(r, tintRef(), texture, uv);
}

void drawTexture(const Rect& r, const Texture* texture, ScaleMode mode) {
  if (!texture || r.w <= 0 || r.h <= 0) return;
  const float ta = float(texture->width()) / float(std::max(1, texture->height()));
  const float ra = r.w / r.h;
  switch (mode) {
    case ScaleMode::StretchToFill:
      drawTextureWithTexCoords(r, texture, {0, 0, 1, 1});
      return;
    case ScaleMode::ScaleToFit:
      // A 200x100 texture in a 100x100 rectangle gives ta 2 and ra 1: h becomes 50 and the image
      // moves down by 25.
      if (ta > ra) {
        const float h = r.w / ta;
        drawTextureWithTexCoords({r.x, r.y + (r.h - h) * 0.5f, r.w, h}, texture, {0, 0, 1, 1});
      } else {
        const float w = r.h * ta;
        drawTextureWithTexCoords({r.x + (r.w - w) * 0.5f, r.y, w, r.h}, texture, {0, 0, 1, 1});
      }
      return;
    case ScaleMode::ScaleAndCrop:
      // With those same sizes uw is 0.5, so u runs from 0.25 to 0.75 and both sides are cut
      // equally.
      if (ta > ra) {
        const float uw = ra / ta;
        drawTextureWithTexCoords(r, texture, {0.5f - uw * 0.5f, 0, uw, 1});
      } else {
        const float vh = ta / ra;
        drawTextureWithTexCoords(r, texture, {0, 0.5f - vh * 0.5f, 1, vh});
      }
      return;
  }
}

void label(const Rect& r, std::string_view text) {
  label(r, text, skinRef().label);
}

void label(const Rect& r, std::string_view text, const Style& style) {
  UISystem* u = ui();
  if (!u) return;
  drawStyled(*u, r, text, style, Color::white());
}

void box(const Rect& r, std::string_view text) {
  UISystem* u = ui();
  if (!u) return;
  drawStyled(*u, r, text, skinRef().box, Color::white());
}

bool button(const Rect& r, std::string_view text) {
  UISystem* u = ui();
  if (!u) return false;
  bool pressed = false, clicked = false;
  for (const GuiPointer& p : u->guiPointers()) {
    // A finger that slid in from outside neither shades nor clicks; one that slid out before
    // lifting does not click either.
    if (!inside(r, p.downPosition)) continue;
    if (p.held && inside(r, p.position)) pressed = true;
    if (p.wentUp && inside(r, p.position)) clicked = true;
  }
  const float shade = pressed ? 0.7f : 1.0f;
  drawStyled(*u, r, text, skinRef().button, Color(shade, shade, shade, 1.0f));
  return clicked;
}

}  // namespace qv::gui
