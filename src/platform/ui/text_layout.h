#pragma once
/// Placing the glyphs of a text inside a rectangle: line breaks, the nine alignments, line
/// spacing, best fit and colour markup. Shared by the Text widget and the immediate GUI.
///
/// Rule: lines break at "\n" and, with `wrap`, before a word that would cross the right edge
/// (a word wider than the whole rectangle breaks between letters). Each line is aligned on its
/// own width without trailing spaces; the block of lines is aligned vertically on its height
/// (line height x spacing between baselines, plus ascent and descent of the outer lines).
/// Pen positions are rounded to whole pixels so glyphs stay sharp.
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/rich_text.h"

namespace qv {

/// Where text sits in its rectangle (scene files write the number: row * 3 + column).
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

/// How a text is set. Sizes are pixels here; the Text widget converts canvas units first.
struct TextStyle {
  FontRef font;        ///< null: the bundled regular font
  int pixelSize = 14;  ///< em height, pixels, 1..Font::kMaxPixelSize
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color color = Color::white();  ///< colour outside markup
  bool richText = true;          ///< read colour markup
  bool wrap = true;              ///< break lines at the rectangle's width
  bool clipLines = false;        ///< drop lines whose bottom passes the rectangle's
  float lineSpacing = 1.0f;      ///< multiple of the font's line height
  bool bestFit = false;          ///< pick the largest size in min..max that fits
  int minSize = 10;              ///< best-fit smallest size, pixels
  int maxSize = 40;              ///< best-fit largest size, pixels
};

/// One glyph placed on the screen.
struct LaidGlyph {
  char32_t codepoint = 0;
  Rect quad;  ///< pixels, top-left origin
  Rect uv;    ///< in its atlas page
  Color color;
  int page = 0;  ///< atlas page of the face
};

/// The result of a layout. Glyphs without pixels (spaces) are left out.
struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  FontFace* face = nullptr;  ///< the face used; null when no font could be loaded
  int pixelSize = 0;         ///< the size used (after best fit)
  float width = 0;           ///< widest line, pixels
  float height = 0;          ///< block height, pixels
  int lineCount = 0;
};

/// Lays `text` out inside `rect` (pixels). Replaces what `out` held.
void layoutText(std::string_view text, const Rect& rect, const TextStyle& style, TextLayout& out);

/// Size in pixels of `text` set in `style` with lines broken at `wrapWidth` (<= 0: only at
/// "\n"). Best fit is not applied.
Vec2 measureText(std::string_view text, const TextStyle& style, float wrapWidth = 0);

/// Appends the glyphs of a layout to the 2D drawer (one batch per atlas page).
void drawTextLayout(Draw2D& draw, const TextLayout& layout);

}  // namespace qv
