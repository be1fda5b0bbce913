// Label text: colour markup, UTF-8, and placing glyphs (alignment, wrapping, best fit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/ui/text_layout.h"
#include "ui_fixture.h"

using namespace qv;

namespace {

std::string visible(const std::vector<StyledChar>& chars) {
  std::string s;
  for (auto& c : chars) s += c.codepoint < 128 ? char(c.codepoint) : '?';
  return s;
}

// Colours along the text as one letter per char: W white, R red, G green (web green), Y
// #ffff00, b half-alpha blue; '.' anything else.
std::string colours(const std::vector<StyledChar>& chars) {
  std::string s;
  for (auto& c : chars) {
    Color k = c.color;
    if (k == Color(1, 1, 1, 1))
      s += 'W';
    else if (k == Color(1, 0, 0, 1))
      s += 'R';
    else if (k == Color(0, 128 / 255.0f, 0, 1))
      s += 'G';
    else if (k == Color(1, 1, 0, 1))
      s += 'Y';
    else if (std::fabs(k.b - 1) < 1e-6f && std::fabs(k.a - 128 / 255.0f) < 1e-3f)
      s += 'b';
    else
      s += '.';
  }
  return s;
}

struct MarkupCase {
  const char* text;
  const char* shown;
  const char* colours;
};
void PrintTo(const MarkupCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\"";
}

class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, HidesTagsAndColoursTheText) {
  const MarkupCase& c = GetParam();
  auto chars = parseRichText(c.text, Color::white());
  EXPECT_EQ(visible(chars), c.shown);
  EXPECT_EQ(colours(chars), c.colours);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(MarkupCase{"Select <color=green>Mode</color>", "Select Mode", "WWWWWWWGGGG"},
                      MarkupCase{"<color=red>No</color> way", "No way", "RRWWWW"},
                      MarkupCase{"a<color=white>b</color>c", "abc", "WWW"},
                      MarkupCase{"<color=#ffff00>y</color>", "y", "Y"},
                      MarkupCase{"<color=#0000ff80>b</color>", "b", "b"},
                      MarkupCase{"<COLOR=\"Red\">r</color>", "r", "R"},
                      // Nesting returns to the outer colour.
                      MarkupCase{"<color=red>a<color=green>b</color>c</color>d", "abcd", "RGRW"},
                      // Not colour tags: shown as written.
                      MarkupCase{"<color=banana>x</color>", "<color=banana>x</color>",
                                 "WWWWWWWWWWWWWWWWWWWWWWW"},
                      MarkupCase{"a</color>b", "a</color>b", "WWWWWWWWWW"},
                      MarkupCase{"<b>x</b>", "<b>x</b>", "WWWWWWWW"}, MarkupCase{"1 < 2", "1 < 2", "WWWWW"},
                      // An open tag without its close colours to the end.
                      MarkupCase{"a<color=red>bc", "abc", "WRR"}),
    [](const auto& info) {
      std::string n = std::to_string(info.index) + "_" + info.param.shown;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Markup, TagColourKeepsTheLabelsFade) {
  auto chars = parseRichText("<color=red>x</color>y", Color(1, 1, 1, 0.5f));
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(chars[1].color, Color(1, 1, 1, 0.5f));
  EXPECT_EQ(stripMarkup("Kill the <color=white> Terrorist  </color>"), "Kill the  Terrorist  ");
}

TEST(Markup, PlainTextWhenRichTextIsOff) {
  EXPECT_EQ(visible(parseRichText("<color=red>x</color>", Color::white(), false)), "<color=red>x</color>");
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"abc", U"abc"},
      {"\xC3\xA9t\xC3\xA9", U"\u00e9t\u00e9"},
      {"\xE2\x82\xAC", U"\u20ac"},
      {"\xF0\x9F\x8E\xAF", U"\U0001F3AF"},
      {"a\x80"
       "b",
       U"a\uFFFDb"},  // stray continuation byte
      {"\xC3"
       "b",
       U"\uFFFDb"},                 // truncated: the next char survives
      {"\xC0\xAF", U"\uFFFD"},      // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD"},  // surrogate
      {"\xE2\x82", U"\uFFFD"},      // cut at the end
  };
  for (auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

// ---- Layout ------------------------------------------------------------------------------

struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds boundsOf(const TextLayout& l) {
  Bounds b;
  for (auto& g : l.glyphs) {
    b.x0 = std::min(b.x0, g.quad.x), b.y0 = std::min(b.y0, g.quad.y);
    b.x1 = std::max(b.x1, g.quad.right()), b.y1 = std::max(b.y1, g.quad.bottom());
  }
  return b;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Font::defaultFont(), nullptr) << "assets/fonts/DejaVuSans.ttf missing"; }
};

TEST_F(TextLayoutTest, NineAlignmentsPlaceTheBlockInTheRect) {
  const Rect r{100, 100, 400, 200};
  TextStyle st;
  st.pixelSize = 32;
  const float tol = 4;  // side bearings and the ascent above capitals
  for (int a = 0; a < 9; ++a) {
    st.alignment = TextAnchor(a);
    TextLayout l;
    layoutText("HOH", r, st, l);
    ASSERT_EQ(l.glyphs.size(), 3u);
    Bounds b = boundsOf(l);
    const int row = a / 3, col = a % 3;
    SCOPED_TRACE("alignment " + std::to_string(a));
    const float expectedX = col == 0 ? r.x : col == 1 ? r.x + r.w / 2 : r.right();
    const float gotX = col == 0 ? b.x0 : col == 1 ? (b.x0 + b.x1) / 2 : b.x1;
    EXPECT_NEAR(gotX, expectedX, tol);
    // Capitals sit between the ascent line and the baseline.
    const float top = row == 0 ? r.y : row == 1 ? r.y + (r.h - l.height) / 2 : r.bottom() - l.height;
    EXPECT_GE(b.y0, top - 1);
    EXPECT_LE(b.y1, top + l.height + 1);
    EXPECT_NEAR(b.y1, top + l.face->ascent(), 2.0f);  // capitals end on the baseline
  }
}

TEST_F(TextLayoutTest, WrapsAtWordsInsideTheWidth) {
  TextStyle st;
  st.pixelSize = 20;
  const Rect r{0, 0, 150, 400};
  TextLayout l;
  layoutText("Kill  the  Terrorist  before  he  takes  any  action", r, st, l);
  EXPECT_GT(l.lineCount, 2);
  EXPECT_LE(boundsOf(l).x1, r.right() + 1);
  // The same text without wrapping is one line wider than the rect.
  st.wrap = false;
  layoutText("Kill  the  Terrorist  before  he  takes  any  action", r, st, l);
  EXPECT_EQ(l.lineCount, 1);
  EXPECT_GT(l.width, r.w);
  // Line feeds always break.
  layoutText("a\nb\nc", r, st, l);
  EXPECT_EQ(l.lineCount, 3);
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
  TextStyle st;
  st.bestFit = true;
  st.minSize = 8;
  st.maxSize = 120;
  st.wrap = false;
  const Rect r{0, 0, 300, 80};
  TextLayout l;
  layoutText("Mission 12", r, st, l);
  ASSERT_GT(l.pixelSize, 8);
  ASSERT_LT(l.pixelSize, 120);
  TextStyle at = st;
  at.bestFit = false;
  at.pixelSize = l.pixelSize;
  Vec2 fits = measureText("Mission 12", at);
  at.pixelSize = l.pixelSize + 1;
  Vec2 next = measureText("Mission 12", at);
  EXPECT_LE(fits.x, r.w + 0.01f);
  EXPECT_LE(fits.y, r.h + 0.01f);
  EXPECT_TRUE(next.x > r.w || next.y > r.h);
}

TEST_F(TextLayoutTest, GlyphRunHidesTagsAndCarriesTheirColours) {
  TextStyle st;
  st.pixelSize = 24;
  TextLayout l;
  layoutText("Select <color=green>Mode</color>", Rect{0, 0, 800, 100}, st, l);
  std::string run;
  for (auto& g : l.glyphs) run += char(g.codepoint);
  EXPECT_EQ(run, "SelectMode");  // no tag letters; the space has no pixels
  ASSERT_EQ(l.glyphs.size(), 10u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(l.glyphs[i].color, Color::white());
  for (size_t i = 6; i < 10; ++i) EXPECT_EQ(l.glyphs[i].color, Color(0, 128 / 255.0f, 0, 1));
  // The glyph run advances from left to right without gaps for the hidden tag.
  EXPECT_LT(l.glyphs[6].quad.x - l.glyphs[5].quad.right(), 24.0f);
}

TEST_F(TextLayoutTest, GlyphsLandInTheAtlasWithTheirCoverage) {
  FontFace& face = Font::defaultFont()->face(40);
  const Glyph& g = face.glyph(U'W');
  ASSERT_GE(g.page, 0);
  const Texture* page = face.page(g.page);
  ASSERT_NE(page, nullptr);
  // Coverage inside the glyph box, none in the padding around it.
  float inside = 0;
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x) inside += page->pixel(g.atlasX + x, g.atlasY + y).a;
  EXPECT_GT(inside, 0.2f * float(g.width() * g.height()));
  EXPECT_EQ(page->pixel(g.atlasX - 1, g.atlasY - 1).a, 0.0f);
  // A later glyph does not move earlier ones: their uv stays valid.
  Rect before = face.uv(g);
  for (char32_t c = U'a'; c <= U'z'; ++c) face.glyph(c);
  EXPECT_EQ(face.uv(face.glyph(U'W')), before);
}

TEST_F(TextLayoutTest, MissingFontFileIsNamed) {
  std::string error;
  EXPECT_EQ(Font::load("fonts/NoSuchFont.ttf", &error), nullptr);
  EXPECT_NE(error.find("fonts/NoSuchFont.ttf"), std::string::npos) << error;
  EXPECT_EQ(Font::load(std::string(QV_SOURCE_DIR) + "/.clang-format", &error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

// The font reader trusts no offset or count of the file: each kind of damage is refused with a
// reason, where the rasteriser would read past the bytes, recurse forever or divide by zero.
TEST(FontFile, DamagedFontsAreRefusedWithTheReason) {
  // A three-glyph font (box, triangle 'A', space) kept with the fuzz seeds.
  const std::string seed = std::string(QV_SOURCE_DIR) + "/fuzz/corpus/font/seed_tiny.ttf";
  std::ifstream in(seed, std::ios::binary);
  const std::vector<unsigned char> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(good.size(), 100u) << seed;
  auto table = [&](const char* tag) -> size_t {
    for (size_t e = 12; e + 16 <= good.size(); e += 16)
      if (std::memcmp(&good[e], tag, 4) == 0)
        return size_t(good[e + 8]) << 24 | good[e + 9] << 16 | good[e + 10] << 8 | good[e + 11];
    return 0;
  };
  const size_t glyf = table("glyf"), head = table("head"), loca = table("loca");
  ASSERT_TRUE(glyf && head && loca);
  const size_t triangle = glyf + 2 * (size_t(good[loca + 2]) << 8 | good[loca + 3]);  // glyph 1
  auto put16 = [](std::vector<unsigned char>& b, size_t at, unsigned v) {
    b[at] = (unsigned char)(v >> 8);
    b[at + 1] = (unsigned char)v;
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short", [](auto& b) { b.resize(b.size() - 40); }, "outside the file"},
      {"points beyond the outline", [&](auto& b) { put16(b, triangle + 10, 200); }, "glyph 1: point"},
      {"a glyph built from itself",
       [&](auto& b) {
         put16(b, triangle, 0xFFFF);  // composite
         put16(b, triangle + 10, 2);  // offsets as x, y bytes; no more parts
         put16(b, triangle + 12, 1);  // part: glyph 1
       },
       "glyph 1 is built from itself"},
      {"no units per em", [&](auto& b) { put16(b, head + 18, 0); }, "units per em"},
      {"a contour of one point off the curve",  // the rasteriser would look past the last point
       [&](auto& b) {
         put16(b, triangle + 10, 0);  // the one contour ends at point 0
         b[triangle + 14] = 0;        // its flag: off the curve, two-byte coordinates
       },
       "a contour of one off-curve point"},
  };
  const std::string file = (std::filesystem::temp_directory_path() / "qv_damaged_font.ttf").string();
  auto loadBytes = [&](const std::vector<unsigned char>& b, std::string& error) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return Font::load(file, &error);
  };
  std::string error;
  FontRef font = loadBytes(good, error);
  ASSERT_TRUE(font) << error;
  EXPECT_GT(font->face(16).glyph(U'A').width(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bad = good;
    c.damage(bad);
    error.clear();
    EXPECT_FALSE(loadBytes(bad, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(file), std::string::npos) << error;
  }
  std::filesystem::remove(file);
}

}  // namespace
