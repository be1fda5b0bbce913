#pragma once
/// The immediate-mode GUI: what components draw from their onGuiPass hook.
///
///   void Crosshair::onGuiPass() {
///     if (!CrosshairImg) return;
///     gui::setColor({1, 1, 1, 0.8f});
///     float w = CrosshairImg->width(), h = CrosshairImg->height();
///     gui::drawTexture({gui::screenWidth() / 2 - w / 2, gui::screenHeight() / 2 - h / 2, w, h},
///                      CrosshairImg.get());
///     gui::setColor(Color::white());
///   }
///
/// GUI pixels: origin at the top left of the screen, x right, y down, real screen pixels (no
/// canvas scaling). Everything goes through the UI module's 2D drawer, on top of the canvases,
/// in call order. The tint (color) goes back to opaque white at the start of every GUI pass;
/// the skin is shared by every component and keeps its changes for the run of the app.
/// Without the UI module the calls draw nothing (one log line) and buttons read false.
#include <string_view>

#include "platform/render/draw2d.h"
#include "platform/ui/text_layout.h"

namespace qv {
class Texture;
}

namespace qv::gui {

/// How drawTexture fits a texture into its rectangle.
enum class ScaleMode {
  StretchToFill,  ///< the whole texture, stretched to the rectangle
  ScaleAndCrop,   ///< keeps the texture's aspect, fills the rectangle, crops the overflow
  ScaleToFit,     ///< keeps the texture's aspect, fits inside the rectangle
};

/// How labels, boxes and buttons set their text and background.
struct Style {
  /// Em height in pixels; 0 uses the skin's default of 14.
  int fontSize = 0;
  Color textColor{0.9f, 0.9f, 0.9f, 1.0f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = true;
  bool richText = true;
  /// Null: the bundled regular font.
  FontRef font;
  /// Fill behind the content (transparent: none).
  Color background = Color::clear();
  /// Space between the rectangle's edges and the text, pixels.
  float padding = 0;
};

/// The shared styles. Changing a field changes every later label (box, button) of any
/// component.
struct Skin {
  Style label;
  Style box;
  Style button;
};

/// The shared skin (labels: 14 px, light grey, upper left, wrapped; boxes and buttons: centred
/// text on a dark translucent fill).
Skin& skin();
/// Puts the skin back to its defaults (tests).
void resetSkin();

/// The current tint: multiplies everything drawn. Opaque white at the start of each GUI pass.
Color color();
void setColor(const Color& c);

/// Screen size in pixels.
int screenWidth();
int screenHeight();

/// Draws `texture` into `r` tinted by color(). A null texture draws nothing.
void drawTexture(const Rect& r, const Texture* texture, ScaleMode mode = ScaleMode::StretchToFill);
/// Draws the `uv` part (0..1, top left origin) of `texture` into `r` tinted by color().
void drawTextureWithTexCoords(const Rect& r, const Texture* texture, const Rect& uv);
/// Text in `r` with the skin's label style (or `style`), colour = textColor x color().
void label(const Rect& r, std::string_view text);
void label(const Rect& r, std::string_view text, const Style& style);
/// A filled rectangle with centred text (skin().box).
void box(const Rect& r, std::string_view text = {});
/// A box that a finger can press (skin().button). True in the frame a finger that went down
/// inside `r` comes up inside it.
bool button(const Rect& r, std::string_view text);

/// UI module only: starts a GUI pass (the tint goes back to opaque white).
void beginPass();

}  // namespace qv::gui
