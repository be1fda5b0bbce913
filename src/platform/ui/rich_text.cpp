/*
 * Turns label text into code points with a colour each. parseRichText scans for '<', lets readTag
 * judge whether a colour tag starts there, and keeps a stack of open colours; the bytes between
 * accepted tags go through decodeUtf8 in runs. Text that is not an accepted tag stays in its run
 * and comes out as written. stripMarkup runs the same parser and encodes the code points again, so
 * both agree on what counts as a tag. Nothing is kept between calls.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <cctype>

namespace qv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte carries the top bits and each further byte six more: U+20AC becomes E2 82 AC. The
// code point is not checked here; it has to be valid already, as those from decodeUtf8 are.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// The usual web colour names; "green" is the web's dark green, "lime" the pure one.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"gray", 0x808080},
    {"green", 0x008000},   {"grey", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},
}};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which a UTF-8 byte can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A tag starting at text[pos] == '<': what it is and where it ends (one past '>').
struct Tag {
  enum Kind { None, Open, Close } kind = None;
  Color color;
  // Stays 0 for None, so it may be read only after checking `kind`.
  size_t end = 0;
};

Tag readTag(std::string_view text, size_t pos) {
  Tag tag;
  size_t close = text.find('>', pos);
  if (close == std::string_view::npos) return tag;
  std::string_view body = text.substr(pos + 1, close - pos - 1);
  if (equalsNoCase(body, "/color")) {
    tag.kind = Tag::Close;
    tag.end = close + 1;
    return tag;
  }
  constexpr std::string_view kOpen = "color=";
  // "<=" also turns away "<color=>", which has no value.
  if (body.size() <= kOpen.size() || !equalsNoCase(body.substr(0, kOpen.size()), kOpen)) return tag;
  std::string_view value = body.substr(kOpen.size());
  // The quotes must match, and the size test keeps a lone quote from serving as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!parseMarkupColor(value, tag.color)) return tag;
  tag.kind = Tag::Open;
  tag.end = close + 1;
  return tag;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += char32_t(c);
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    // Smallest code point that needs this length. C0 80 decodes to 0, below 0x80, so this overlong
    // form is rejected.
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, minimum = 0x10000;
    } else {
      out += kReplacement;  // a stray continuation byte or an invalid lead byte
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += kReplacement;
      // E2 82 41 gives one U+FFFD and then 'A', since j stops at the 41 and that byte is read
      // afresh. j is at least i + 1, so the loop moves on even after a bad lead byte.
      i = j;  // resume at the byte that broke the sequence, or after it
      continue;
    }
    out += cp;
    i = j;
  }
  return out;
}

bool parseMarkupColor(std::string_view value, Color& out) {
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha stays 1 when six digits are given: "#ff8000" becomes 1, 0.502, 0, 1. The channels are
    // gathered here first, so a bad digit leaves `out` untouched.
    float channels[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < hex.size() / 2; ++k) {
      int hi = hexDigit(hex[2 * k]), lo = hexDigit(hex[2 * k + 1]);
      if (hi < 0 || lo < 0) return false;
      channels[k] = float(hi * 16 + lo) / 255.0f;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
  }
  for (const auto& named : kNamedColors) {
    if (equalsNoCase(value, named.name)) {
      out = Color(float((named.rgb >> 16) & 0xFF) / 255.0f, float((named.rgb >> 8) & 0xFF) / 255.0f,
                  float(named.rgb & 0xFF) / 255.0f, 1.0f);
      return true;
    }
  }
  return false;
}

std::vector<StyledChar> parseRichText(std::string_view text, const Color& base, bool richText) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  std::vector<Color> stack;
  // First byte not yet emitted. It moves only past accepted tags, which is how rejected ones
  // remain in the visible text.
  size_t literalStart = 0;
  auto emitLiteral = [&](size_t end) {
    if (end <= literalStart) return;
    Color c = stack.empty() ? base : stack.back();
    for (char32_t cp : decodeUtf8(text.substr(literalStart, end - literalStart))) out.push_back({cp, c});
  };
  if (richText) {
    size_t pos = text.find('<');
    while (pos != std::string_view::npos) {
      Tag tag = readTag(text, pos);
      if (tag.kind == Tag::Open || (tag.kind == Tag::Close && !stack.empty())) {
        // The text before the tag must go out before the stack changes, or it would take the new
        // colour. Cutting at '<' cannot split a valid UTF-8 sequence, whose later bytes are all
        // 0x80 or above.
        emitLiteral(pos);
        // Alpha is multiplied by the base's, not by the enclosing tag's: 0.5 inside a base of 0.5
        // gives 0.25, however deep the nesting.
        if (tag.kind == Tag::Open)
          stack.push_back(Color(tag.color.r, tag.color.g, tag.color.b, tag.color.a * base.a));
        else
          stack.pop_back();
        literalStart = tag.end;
        pos = text.find('<', tag.end);
      } else {
        // Steps one byte on rather than past the '>', so in "a < b <color=red>" the second '<' is
        // still found and read as a tag.
        pos = text.find('<', pos + 1);
      }
    }
  }
  emitLiteral(text.size());
  return out;
}

// Malformed bytes do not come back as they were: each bad sequence is written out as the encoding
// of U+FFFD.
std::string stripMarkup(std::string_view text) {
  std::string out;
  for (const StyledChar& c : parseRichText(text, Color::white())) appendUtf8(out, c.codepoint);
  return out;
}

}  // namespace qv
