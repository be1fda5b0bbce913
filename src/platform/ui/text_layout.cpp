/*
 * Breaks coloured characters into lines and places their glyphs in a rectangle. layoutText parses
 * the markup, settles the pixel size (by binary search for best fit), breaks lines for that size,
 * then walks them to fill `out` with positioned quads; drawTextLayout later sends those to the
 * drawer. measureText shares the parsing and line breaking, so its sizes follow the same rules.
 * Lines are index ranges into the parsed characters, which must stay unchanged while the lines are
 * in use.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

struct Line {
  size_t begin = 0, end = 0;  // chars [begin, end), trailing spaces excluded
  float width = 0;
};

// These characters can be trimmed from a line's end and offer a break after them. Line feeds are
// handled apart, in breakLines.
bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0;
}

float advanceOf(FontFace& face, const std::vector<StyledChar>& chars, size_t i) {
  float adv = face.metrics(chars[i].codepoint).advance;
  if (i + 1 < chars.size()) adv += face.kerning(chars[i].codepoint, chars[i + 1].codepoint);
  return adv;
}

// Width of chars [begin, end) without trailing spaces.
float widthOf(FontFace& face, const std::vector<StyledChar>& chars, size_t begin, size_t& end) {
  while (end > begin && isSpace(chars[end - 1].codepoint)) --end;
  float w = 0;
  for (size_t i = begin; i < end; ++i) {
    // Kerning with the next char counts only inside the line.
    w += face.metrics(chars[i].codepoint).advance;
    if (i + 1 < end) w += face.kerning(chars[i].codepoint, chars[i + 1].codepoint);
  }
  return w;
}

void breakLines(FontFace& face, const std::vector<StyledChar>& chars, float wrapWidth,
                std::vector<Line>& lines) {
  lines.clear();
  size_t lineStart = 0;
  size_t lastBreak = SIZE_MAX;  // index of the first char after the last space run
  float x = 0;
  auto finish = [&](size_t end, size_t next) {
    Line l;
    l.begin = lineStart;
    l.end = end;
    // l.end is passed by reference and moves back over trailing spaces, so the stored range and
    // width both leave them out.
    l.width = widthOf(face, chars, l.begin, l.end);
    lines.push_back(l);
    lineStart = next;
    lastBreak = SIZE_MAX;
    x = 0;
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i].codepoint;
    if (c == U'\n') {
      finish(i, i + 1);
      continue;
    }
    if (c == U'\r') continue;
    float adv = face.metrics(c).advance;
    // Spaces may run past the edge, since they are trimmed later. "i > lineStart" keeps at least
    // one character on a line, so a width narrower than a glyph cannot loop or yield empty lines.
    // The 0.01 absorbs float error.
    if (wrapWidth > 0 && !isSpace(c) && x + adv > wrapWidth + 0.01f && i > lineStart) {
      // Take "aaa bbb", 10 px per character without kerning, width 50. The second "b" would reach
      // 60, so the line ends at index 4 and trims to "aaa", 30 wide; the first "b" is measured
      // again and x restarts at 10.
      if (lastBreak != SIZE_MAX && lastBreak > lineStart) {
        size_t wordStart = lastBreak;
        finish(wordStart, wordStart);
        // Re-measure the word that moved to the new line.
        for (size_t k = wordStart; k < i; ++k) x += advanceOf(face, chars, k);
      } else {
        finish(i, i);  // a word wider than the line breaks between letters
      }
    }
    x += advanceOf(face, chars, i);
    if (isSpace(c) && i + 1 < chars.size() && !isSpace(chars[i + 1].codepoint)) lastBreak = i + 1;
  }
  // Runs even with nothing left, so an empty text has one line and a final "\n" adds an empty one.
  finish(chars.size(), chars.size());
}

// Descent is negative below the baseline. With ascent 12, descent -3, line height 18 and spacing
// 1, three lines take 15 + 36 = 51.
float blockHeight(const FontFace& face, size_t lineCount, float spacing) {
  if (lineCount == 0) return 0;
  return face.ascent() - face.descent() + face.lineHeight() * spacing * float(lineCount - 1);
}

bool fits(FontFace& face, const std::vector<StyledChar>& chars, const Rect& rect, const TextStyle& style,
          std::vector<Line>& scratch) {
  breakLines(face, chars, style.wrap ? rect.w : 0, scratch);
  float widest = 0;
  for (auto& l : scratch) widest = std::max(widest, l.width);
  return widest <= rect.w + 0.01f && blockHeight(face, scratch.size(), style.lineSpacing) <= rect.h + 0.01f;
}

}  // namespace

void layoutText(std::string_view text, const Rect& rect, const TextStyle& style, TextLayout& out) {
  out.glyphs.clear();
  out.face = nullptr;
  out.pixelSize = 0;
  out.width = out.height = 0;
  out.lineCount = 0;
  FontRef font = style.font ? style.font : Font::defaultFont();
  if (!font) return;

  std::vector<StyledChar> chars = parseRichText(text, style.color, style.richText);
  std::vector<Line> lines;

  int size = std::clamp(style.pixelSize, 1, Font::kMaxPixelSize);
  if (style.bestFit) {
    // Largest size in min..max that fits; the smallest when none does.
    int lo = std::clamp(std::min(style.minSize, style.maxSize), 1, Font::kMaxPixelSize);
    int hi = std::clamp(std::max(style.minSize, style.maxSize), 1, Font::kMaxPixelSize);
    size = lo;
    // Relies on a size fitting whenever a larger one does. For 10..40 it tries 25, then 33 if that
    // fits or 17 if not; `size` keeps the last success, or the minimum when none fits.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (fits(font->face(mid), chars, rect, style, lines)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  FontFace& face = font->face(size);
  out.face = &face;
  out.pixelSize = face.pixelSize();
  // Needed after best fit too: `lines` then holds the breaks of the last size tried, which may not
  // be the chosen one.
  breakLines(face, chars, style.wrap ? rect.w : 0, lines);

  const float lineStep = face.lineHeight() * style.lineSpacing;
  const float total = blockHeight(face, lines.size(), style.lineSpacing);
  const int anchor = int(style.alignment);
  // MiddleRight is 5: row 1, column 2.
  const int row = anchor / 3, column = anchor % 3;
  float top = rect.y;
  if (row == 1) top = rect.y + (rect.h - total) * 0.5f;
  if (row == 2) top = rect.y + rect.h - total;

  out.height = total;
  out.lineCount = int(lines.size());
  out.glyphs.reserve(chars.size());
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // Rounded from the unrounded top for each line, so rounding errors do not add up down the
    // block.
    float baseline = std::round(top + face.ascent() + lineStep * float(li));
    // Baseline minus descent is the line's bottom; the half pixel allows for the rounding above.
    // Later lines sit lower, so the loop can stop here.
    if (style.clipLines && baseline - face.descent() > rect.bottom() + 0.5f) {
      out.lineCount = int(li);
      break;
    }
    out.width = std::max(out.width, line.width);
    float x = rect.x;
    if (column == 1) x = rect.x + (rect.w - line.width) * 0.5f;
    if (column == 2) x = rect.x + rect.w - line.width;
    x = std::round(x);
    for (size_t i = line.begin; i < line.end; ++i) {
      char32_t c = chars[i].codepoint;
      if (c == U'\r') continue;
      const Glyph& g = face.glyph(c);
      // A negative page means there are no pixels to draw; the pen still advances below.
      if (g.page >= 0) {
        LaidGlyph lg;
        lg.codepoint = c;
        lg.quad = Rect(x + float(g.x0), baseline + float(g.y0), float(g.width()), float(g.height()));
        lg.uv = face.uv(g);
        lg.color = chars[i].color;
        lg.page = g.page;
        out.glyphs.push_back(lg);
      }
      x += g.advance;
      if (i + 1 < line.end) x += face.kerning(c, chars[i + 1].codepoint);
    }
  }
}

// Breaking follows wrapWidth alone; style.wrap is not consulted.
Vec2 measureText(std::string_view text, const TextStyle& style, float wrapWidth) {
  FontRef font = style.font ? style.font : Font::defaultFont();
  if (!font) return Vec2(0);
  FontFace& face = font->face(style.pixelSize);
  std::vector<StyledChar> chars = parseRichText(text, style.color, style.richText);
  std::vector<Line> lines;
  breakLines(face, chars, wrapWidth, lines);
  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, l.width);
  return {widest, blockHeight(face, lines.size(), style.lineSpacing)};
}

// Atlas pages are looked up through layout.face at draw time, so the face must outlive the layout.
void drawTextLayout(Draw2D& draw, const TextLayout& layout) {
  if (!layout.face) return;
  for (const LaidGlyph& g : layout.glyphs) draw.drawQuad(g.quad, g.color, layout.face->page(g.page), g.uv);
}

}  // namespace qv
