/*
 * Turns TrueType files into glyph metrics and atlas textures for text drawing. Loading reads the
 * asset's bytes, walks them with a checker and only then gives them to stb_truetype; the resulting
 * font creates a face for each pixel size asked for. A face looks up a glyph's metrics on first
 * request and draws its bitmap into a page only when the glyph itself is asked for. Fonts are
 * shared through a cache keyed by path, and kerning values are shared by the faces of one font.
 * The field codec at the end goes through the same cache.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

// The UI module owns the stb_truetype implementation.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace qv {

// Defined here so that font.h needs no stb_truetype header. The stbtt_fontinfo keeps a pointer
// into the font's data_, so that buffer must stay alive and unmoved for as long as this is used.
struct Font::Info {
  stbtt_fontinfo font;
};

namespace {

// The map is a function-local static, built on the first call, so it is ready even for a caller
// that runs during static initialisation.
std::map<std::string, FontRef>& fontCache() {
  static std::map<std::string, FontRef> cache;
  return cache;
}

// stb_truetype reads the file without bounds checks and trusts every offset and count in it.
// Before a font is handed over, every part it will read is checked to lie inside the bytes: the
// table directory, the tables it uses, the character map it picks, each glyph outline, the
// metrics and both kinds of kerning table. A cut, mistaken or hostile file is refused.
class FontCheck {
 public:
  // Holds a reference, not a copy: the bytes must outlive the checker.
  explicit FontCheck(const std::vector<unsigned char>& d) : d_(d) {}

  /// Empty when the font is sound, else what is wrong.
  std::string run();

 private:
  // off counts from the start of the file. A table that is absent keeps found false with off and
  // len at 0.
  struct Table {
    size_t off = 0, len = 0;
    bool found = false;
  };
  // Subtracting rather than adding keeps a huge offset plus length from wrapping round. With 100
  // bytes, off 90 and len 20, the test is 20 <= 10 and fails; the first half guarantees that the
  // subtraction cannot go below zero.
  bool fits(size_t off, size_t len) const { return off <= d_.size() && len <= d_.size() - off; }
  // The same test within one table: `at` counts from the table's start, while the readers below
  // take offsets from the start of the file.
  bool inside(const Table& t, size_t at, size_t len) const { return at <= t.len && len <= t.len - at; }
  // Big-endian, as TrueType stores its numbers. The readers check no bounds themselves, so each
  // caller must first have shown that the bytes exist.
  unsigned u16(size_t at) const { return unsigned(d_[at]) << 8 | d_[at + 1]; }
  // Going through 16 bits restores the sign: 0xFFFF reads as -1, not 65535.
  int s16(size_t at) const { return int(int16_t(uint16_t(u16(at)))); }
  uint32_t u32(size_t at) const { return uint32_t(u16(at)) << 16 | u16(at + 2); }
  Table find(const char* tag) const;
  std::string checkCmap(const Table& cmap);
  std::string checkGlyphs(const Table& loca, const Table& glyf, int locaFormat);
  std::string checkOutline(size_t at, size_t len, std::vector<int>& parts);
  std::string checkKern(const Table& kern) const;
  std::string checkGpos(const Table& gpos) const;
  bool coverageFits(const Table& t, size_t at, unsigned below) const;
  bool classDefFits(const Table& t, size_t at) const;

  const std::vector<unsigned char>& d_;
  // Set by run() before the glyph checks, which use it to size the location table and to limit
  // composite part indices.
  unsigned numGlyphs_ = 0;
};

// Returns the first entry with the tag. It reads the directory without checks, so run() must have
// validated the directory before calling it.
FontCheck::Table FontCheck::find(const char* tag) const {
  const size_t tables = u16(4);
  for (size_t i = 0; i < tables; ++i) {
    const size_t e = 12 + 16 * i;
    if (std::memcmp(&d_[e], tag, 4) == 0) return {u32(e + 8), u32(e + 12), true};
  }
  return {};
}

// The order matters: the directory is proved before find() reads it, table lengths before their
// fixed fields are read, and the glyph count before the checks that depend on it. The first fault
// ends the run.
std::string FontCheck::run() {
  if (d_.size() < 12) return "too short";
  const uint32_t tag = u32(0);
  if (tag != 0x00010000u && tag != 0x74727565u /* true */) return "not a TrueType font";
  const size_t tables = u16(4);
  // A 12-byte header, then 16 bytes per table: ten tables need 172 bytes.
  if (!fits(12, 16 * tables)) return "table directory cut short";
  // Covers every listed table, used or not. Later checks can then work against a table's length
  // alone, since the table itself is known to lie in the file.
  for (size_t i = 0; i < tables; ++i)
    if (!fits(u32(12 + 16 * i + 8), u32(12 + 16 * i + 12))) return "a table lies outside the file";
  const Table cmap = find("cmap"), head = find("head"), hhea = find("hhea"), hmtx = find("hmtx"),
              maxp = find("maxp"), loca = find("loca"), glyf = find("glyf");
  if (!glyf.found || !loca.found) return "no TrueType outlines (glyf and loca tables)";
  if (!cmap.found || cmap.len < 4 || !head.found || head.len < 54 || !hhea.found || hhea.len < 36 ||
      !maxp.found || maxp.len < 6 || !hmtx.found)
    return "a required table (cmap, head, hhea, hmtx, maxp) is missing or short";
  // The em scale divides by this value, so zero must not get through; the range excludes it.
  const unsigned unitsPerEm = u16(head.off + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return "units per em outside 16..16384";
  const int locaFormat = s16(head.off + 50);
  if (locaFormat != 0 && locaFormat != 1) return "unknown glyph location format";
  numGlyphs_ = u16(maxp.off + 4);
  if (numGlyphs_ == 0) return "no glyphs";
  // The first longMetrics glyphs take 4 bytes each and the rest 2. With 100 glyphs and 40 long
  // metrics the table needs 160 + 120 = 280 bytes.
  const unsigned longMetrics = u16(hhea.off + 34);
  if (longMetrics == 0 || hmtx.len < 4 * size_t(longMetrics) +
                                         2 * size_t(numGlyphs_ > longMetrics ? numGlyphs_ - longMetrics : 0))
    return "horizontal metrics cut short";
  if (std::string e = checkCmap(cmap); !e.empty()) return e;
  if (std::string e = checkGlyphs(loca, glyf, locaFormat); !e.empty()) return e;
  // Kerning tables are optional: a font without them passes, but one that is present must be
  // sound.
  if (Table kern = find("kern"); kern.found)
    if (std::string e = checkKern(kern); !e.empty()) return e;
  if (Table gpos = find("GPOS"); gpos.found)
    if (std::string e = checkGpos(gpos); !e.empty()) return e;
  return {};
}

// Every encoding record, and whole the Unicode map the rasteriser picks (the last one listed).
std::string FontCheck::checkCmap(const Table& cmap) {
  const size_t records = u16(cmap.off + 2);
  if (!inside(cmap, 4, 8 * records)) return "character map records cut short";
  size_t sub = 0;
  for (size_t i = 0; i < records; ++i) {
    const size_t r = cmap.off + 4 + 8 * i;
    const unsigned platform = u16(r), encoding = u16(r + 2);
    // Later matches overwrite earlier ones, and 0 stands for no match. The offset counts from the
    // start of the cmap table.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) sub = u32(r + 4);
  }
  if (sub == 0) return "no Unicode character map";
  // Must come before the subtraction below, which would wrap if sub were past the end of the
  // table.
  if (!inside(cmap, sub, 2)) return "the character map lies outside its table";
  {
    const size_t at = cmap.off + sub, room = cmap.len - sub;
    switch (u16(at)) {
      case 0:
        if (room < 6 || u16(at + 2) > room) return "character map cut short";
        break;
      // A 10-byte header and 2 bytes per glyph: 100 entries need 210 bytes.
      case 6:
        if (room < 10 || 10 + 2 * size_t(u16(at + 8)) > room) return "character map cut short";
        break;
      case 4: {
        if (room < 14) return "character map cut short";
        const size_t segs = u16(at + 6) / 2;
        // 14 header bytes, 2 of padding and four arrays of 2 bytes per segment.
        if (segs == 0 || 16 + 8 * segs > room) return "character map cut short";
        // The lookup steps by the header's search values: they must be the ones the count gives.
        size_t range = 1, selector = 0;
        while (range * 2 <= segs) range *= 2, ++selector;
        // For 39 segments the largest power of two that fits is 32, reached in 5 doublings, so the
        // four fields must read 78, 64, 5 and 14. The first comparison also rejects an odd doubled
        // count, which the halving above rounds down.
        if (u16(at + 6) != 2 * segs || u16(at + 8) != 2 * range || u16(at + 10) != selector ||
            u16(at + 12) != 2 * segs - 2 * range)
          return "character map search values do not match its size";
        for (size_t k = 0; k < segs; ++k) {
          const unsigned end = u16(at + 14 + 2 * k), start = u16(at + 16 + 2 * segs + 2 * k);
          const size_t rangeAt = 16 + 6 * segs + 2 * k, offset = u16(at + rangeAt);
          // Offset 0 means the segment maps by its delta and has no glyph list; a reversed range
          // holds no codes.
          if (offset == 0 || start > end) continue;
          // The offset counts from its own slot. With 2 segments, the first slot is at 28; offset
          // 4 puts the list at 32, and codes 65..90 end it at 32 + 50 + 2 = 84, which must not
          // exceed room.
          if (rangeAt + offset + 2 * size_t(end - start) + 2 > room)
            return "character map glyph list cut short";
        }
        break;
      }
      case 12:
      case 13:
        // The 64-bit product keeps a large group count from wrapping where size_t is 32 bits.
        if (room < 16 || 16 + 12 * uint64_t(u32(at + 12)) > room) return "character map cut short";
        break;
      default:
        return "unsupported character map format " + std::to_string(u16(at));
    }
  }
  return {};
}

std::string FontCheck::checkGlyphs(const Table& loca, const Table& glyf, int locaFormat) {
  const size_t entry = locaFormat == 0 ? 2 : 4;
  // One entry more than there are glyphs: the extra one marks where the last glyph ends.
  if (loca.len < entry * (size_t(numGlyphs_) + 1)) return "glyph locations cut short";
  auto offset = [&](size_t g) -> size_t {
    // The short format stores half the offset, so a stored 50 means byte 100.
    return locaFormat == 0 ? size_t(u16(loca.off + 2 * g)) * 2 : size_t(u32(loca.off + 4 * g));
  };
  // Outline extents and composite parts first, then composite depth (recursion inside the
  // rasteriser, so cycles and deep nesting are refused).
  std::vector<std::vector<int>> parts(numGlyphs_);
  for (size_t g = 0; g < numGlyphs_; ++g) {
    const size_t a = offset(g), b = offset(g + 1);
    // With a <= b and b within the table, b - a cannot wrap and the whole outline lies in the
    // file.
    if (a > b || b > glyf.len) return "glyph " + std::to_string(g) + " lies outside the outline table";
    // Equal offsets mean a glyph without an outline; its parts list stays empty.
    if (a == b) continue;
    if (std::string e = checkOutline(glyf.off + a, b - a, parts[g]); !e.empty())
      return "glyph " + std::to_string(g) + ": " + e;
  }
  // A glyph without parts has depth 0 and a composite is one deeper than its deepest part, so 8 is
  // accepted and 9 refused.
  constexpr int kMaxDepth = 8;
  std::vector<int> depth(numGlyphs_, -1);  // -1 unknown, -2 being visited
  // Each entry is a glyph and the index of its next part to visit. An explicit stack keeps the
  // walk off the call stack however deep the file nests its parts.
  std::vector<std::pair<size_t, size_t>> stack;
  for (size_t root = 0; root < numGlyphs_; ++root) {
    if (depth[root] >= 0) continue;
    stack.push_back({root, 0});
    depth[root] = -2;
    while (!stack.empty()) {
      auto& [g, next] = stack.back();
      if (next < parts[g].size()) {
        const size_t c = size_t(parts[g][next++]);
        // -2 marks a glyph still on the stack, so meeting it again closes a loop: A uses B and B
        // uses A.
        if (depth[c] == -2) return "glyph " + std::to_string(g) + " is built from itself";
        if (depth[c] == -1) {
          depth[c] = -2;
          // The push may reallocate the stack and leave g and next dangling, so neither is touched
          // before the next pass binds them again.
          stack.push_back({c, 0});
        }
        continue;
      }
      int d = 0;
      // By now every part has a final depth of 0 or more, because the glyph stays on the stack
      // until its parts are done.
      for (int c : parts[g]) d = std::max(d, depth[size_t(c)] + 1);
      if (d > kMaxDepth) return "glyph " + std::to_string(g) + " nests parts too deep";
      depth[g] = d;
      stack.pop_back();
    }
  }
  return {};
}

// `at` is a file offset, while p counts from the outline's start and is compared with len.
// Composite part indices are appended to `parts`; nesting is judged later in checkGlyphs, once
// every glyph's list is known.
std::string FontCheck::checkOutline(size_t at, size_t len, std::vector<int>& parts) {
  if (len < 10) return "outline header cut short";
  const int contours = s16(at);
  size_t p = 10;
  if (contours > 0) {
    // The two extra bytes are the instruction length that follows the contour ends.
    if (p + 2 * size_t(contours) + 2 > len) return "contour list cut short";
    unsigned last = 0;
    for (int c = 0; c < contours; ++c) {
      const unsigned end = u16(at + p + 2 * size_t(c));
      if (c > 0 && end <= last) return "contour ends do not increase";
      last = end;
    }
    // Ends are strictly increasing, so the last one gives the point count: ends 3 and 7 mean 8
    // points, and every contour end is a valid index into flags.
    const size_t points = size_t(last) + 1;
    p += 2 * size_t(contours);
    // A long instruction block may carry p past len. There is at least one point, so the flag
    // loop's first test catches it before anything is read there.
    p += 2 + u16(at + p);  // instructions
    // Flags (with repeats), then the x and y coordinates they size, as the rasteriser reads them.
    std::vector<unsigned char> flags(points);
    for (size_t i = 0, repeat = 0; i < points; ++i) {
      if (repeat == 0) {
        if (p >= len) return "point flags cut short";
        flags[i] = d_[at + p++];
        // Bit 8 says that a repeat count follows: such a flag with count 3 covers four points.
        if (flags[i] & 8) {
          if (p >= len) return "point flags cut short";
          repeat = d_[at + p++];
        }
      } else {
        flags[i] = flags[i - 1];
        --repeat;
      }
    }
    // The rasteriser looks one point ahead from a contour that starts off the curve; a contour
    // of that one point alone (at the end, past the last point) is refused.
    for (int c = 0, first = 0; c < contours; ++c) {
      const int end = int(u16(at + 10 + 2 * size_t(c)));
      if (end == first && !(flags[size_t(first)] & 1)) return "a contour of one off-curve point";
      first = end + 1;
    }
    size_t coords = 0;
    for (unsigned char f : flags) {
      // Each axis takes 1 byte when its short bit is set, none when the value is repeated, else 2.
      // Flag 0x01 needs 4 bytes for both axes; 0x33 needs 1 for x and none for y.
      coords += (f & 2) ? 1 : (f & 16) ? 0 : 2;
      coords += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    }
    if (p + coords > len) return "point coordinates cut short";
  } else if (contours < 0) {
    for (bool more = true; more;) {
      if (p + 4 > len) return "composite part cut short";
      const unsigned flags = u16(at + p), glyph = u16(at + p + 2);
      // Parts placed by matching points are not read (their arguments are skipped unread).
      if (!(flags & 2)) return "composite part placed by matching points";
      // The rasteriser reads the part's index as signed.
      if (glyph >= numGlyphs_ || glyph >= 0x8000)
        return "composite part names a glyph the font does not have";
      // Flags and index take 4 bytes, the offsets 4 or 2, and the scale 0, 2, 4 or 8. Flags 0x0B
      // give 4 + 4 + 2 = 10.
      p += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
      if (p > len) return "composite part cut short";
      parts.push_back(int(glyph));
      more = flags & 0x20;
    }
  }
  return {};
}

// The old kerning table: the first subtable's pairs, when it is the horizontal kind.
std::string FontCheck::checkKern(const Table& kern) const {
  if (kern.len < 4) return "kerning table cut short";
  if (u16(kern.off + 2) < 1) return {};
  if (kern.len < 12) return "kerning table cut short";
  if (u16(kern.off + 8) != 1) return {};
  // 18 bytes of headers and 6 per pair: 100 pairs need 618 bytes.
  if (18 + 6 * size_t(u16(kern.off + 10)) > kern.len) return "kerning pairs cut short";
  return {};
}

// Coverage indices below `below` only, so the list they index stays in range.
bool FontCheck::coverageFits(const Table& t, size_t at, unsigned below) const {
  if (!inside(t, at, 4)) return false;
  const size_t c = t.off + at;
  const size_t count = u16(c + 2);
  switch (u16(c)) {
    case 1:
      // This format lists glyphs one by one, giving indices 0 to count - 1.
      return inside(t, at + 4, 2 * count) && count <= below;
    case 2:
      if (!inside(t, at + 4, 6 * count)) return false;
      for (size_t i = 0; i < count; ++i) {
        const size_t r = c + 4 + 6 * i;
        const unsigned start = u16(r), end = u16(r + 2);
        // A range of glyphs 10..20 starting at index 5 reaches index 15, so `below` must be at
        // least 16. A reversed range matches no glyph and is passed over.
        if (end >= start && size_t(u16(r + 4)) + (end - start) >= below) return false;
      }
      return true;
    default:
      return true;  // not read
  }
}

bool FontCheck::classDefFits(const Table& t, size_t at) const {
  // Six bytes, since format 1 keeps its count at offset 4.
  if (!inside(t, at, 6)) return false;
  const size_t c = t.off + at;
  switch (u16(c)) {
    case 1:
      return inside(t, at + 6, 2 * size_t(u16(c + 4)));
    case 2:
      return inside(t, at + 4, 6 * size_t(u16(c + 2)));
    default:
      return true;
  }
}

// Pair kerning (lookup type 2, the only kind read), every subtable the lookup can reach.
std::string FontCheck::checkGpos(const Table& gpos) const {
  const std::string bad = "positioning table entries outside it";
  if (gpos.len < 10) return bad;
  // Only version 1.0 is examined further; another version passes without its contents being
  // checked.
  if (u16(gpos.off) != 1 || u16(gpos.off + 2) != 0) return {};
  const size_t list = u16(gpos.off + 8);
  if (!inside(gpos, list, 2)) return bad;
  const size_t lookups = u16(gpos.off + list);
  if (!inside(gpos, list + 2, 2 * lookups)) return bad;
  for (size_t i = 0; i < lookups; ++i) {
    // Offsets nest: a lookup counts from the lookup list, a subtable from its lookup, and a pair
    // set from its subtable.
    const size_t lookup = list + u16(gpos.off + list + 2 + 2 * i);
    if (!inside(gpos, lookup, 6)) return bad;
    if (u16(gpos.off + lookup) != 2) continue;
    const size_t subs = u16(gpos.off + lookup + 4);
    if (!inside(gpos, lookup + 6, 2 * subs)) return bad;
    for (size_t k = 0; k < subs; ++k) {
      const size_t sub = lookup + u16(gpos.off + lookup + 6 + 2 * k);
      if (!inside(gpos, sub, 8)) return bad;
      const size_t s = gpos.off + sub;
      const unsigned format = u16(s);
      // True for pairs that carry just an advance for the first glyph and nothing for the second,
      // which makes a format 1 pair record 4 bytes. For other value formats only the coverage
      // table is checked.
      const bool read = u16(s + 4) == 4 && u16(s + 6) == 0;
      if (read && !inside(gpos, sub, format == 2 ? 16 : 10)) return bad;
      if (format == 1) {
        const unsigned sets = read ? u16(s + 8) : 0;
        // The coverage index selects a pair set, so it must stay below the number of sets; when
        // the pairs are not read, the limit is only the 16-bit range.
        if (!coverageFits(gpos, sub + u16(s + 2), read ? sets : 65536u)) return bad;
        if (!read) continue;
        if (!inside(gpos, sub + 10, 2 * size_t(sets))) return bad;
        for (size_t j = 0; j < sets; ++j) {
          const size_t set = sub + u16(s + 10 + 2 * j);
          if (!inside(gpos, set, 2) || !inside(gpos, set + 2, 4 * size_t(u16(gpos.off + set)))) return bad;
        }
      } else if (format == 2) {
        if (!coverageFits(gpos, sub + u16(s + 2), 65536u)) return bad;
        if (!read) continue;
        if (!classDefFits(gpos, sub + u16(s + 8)) || !classDefFits(gpos, sub + u16(s + 10))) return bad;
        // One 2-byte advance for each pair of classes: 10 by 20 classes need 400 bytes. The
        // product is taken in size_t because two 16-bit counts can overflow an int.
        if (!inside(gpos, sub + 16, 2 * size_t(u16(s + 12)) * u16(s + 14))) return bad;
      } else {
        if (!coverageFits(gpos, sub + u16(s + 2), 65536u)) return bad;
      }
    }
  }
  return {};
}

// Room for about 64 glyphs of the size a page, 256..2048 texels a side (a 2048 page is 16 MB
// of RGBA, so large sizes open more pages rather than larger ones).
int pageSideFor(int pixelSize) {
  // 20 px needs 160 and keeps 256; 48 px needs 384 and gets 512; 512 px would need 4096 and stops
  // at 2048.
  int side = 256;
  while (side < pixelSize * 8 && side < 2048) side *= 2;
  return side;
}

}  // namespace

// ============================================================================================
// Font
// ============================================================================================

Font::~Font() = default;

FontRef Font::load(const std::string& assetPath, std::string* error) {
  std::string why;
  auto bytes = readAssetBytes(assetPath, &why);
  if (!bytes) {
    if (error) *error = "font '" + assetPath + "': " + why;
    return nullptr;
  }
  FontRef font(new Font());
  font->path_ = assetPath;
  // The bytes move to their final home before stb_truetype sees them, because it keeps a pointer
  // to them.
  font->data_ = std::move(*bytes);
  font->info_ = std::make_unique<Info>();
  const std::string fault = FontCheck(font->data_).run();
  // The short circuit matters: stbtt_InitFont runs only when the check found no fault. It gives no
  // reason of its own, hence the plain "refused" below.
  if (!fault.empty() || !stbtt_InitFont(&font->info_->font, font->data_.data(), 0)) {
    if (error)
      *error = "font '" + assetPath + "': not a usable TrueType font: " + (fault.empty() ? "refused" : fault);
    return nullptr;
  }
  return font;
}

FontRef Font::cached(const std::string& assetPath, std::string* error) {
  auto& cache = fontCache();
  auto it = cache.find(assetPath);
  if (it != cache.end()) return it->second;
  FontRef font = load(assetPath, error);
  // Only successes are stored, so a path that failed is read again on the next call.
  if (font) cache[assetPath] = font;
  return font;
}

namespace {
// A bundled font that failed to load is not looked for again every frame (labels ask for it
// each time they are laid out); clearCache() allows another try.
bool& regularMissing() {
  static bool missing = false;
  return missing;
}
bool& boldMissing() {
  static bool missing = false;
  return missing;
}
}  // namespace

FontRef Font::defaultFont() {
  if (regularMissing()) return nullptr;
  std::string error;
  FontRef f = cached("fonts/DejaVuSans.ttf", &error);
  if (!f) {
    // Set before returning, so the warning is logged once until clearCache() resets the flag.
    regularMissing() = true;
    logWarning("UI: no default font, labels draw nothing: ", error);
  }
  return f;
}

FontRef Font::defaultBold() {
  // A missing bold font is not logged; its reason is dropped and the regular font stands in.
  FontRef f = boldMissing() ? nullptr : cached("fonts/DejaVuSans-Bold.ttf");
  if (!f) boldMissing() = true;
  return f ? f : defaultFont();
}

void Font::clearCache() {
  // Fonts still held elsewhere live on. Loading the same path afterwards makes a second Font with
  // its own faces and pages.
  fontCache().clear();
  regularMissing() = boldMissing() = false;
}

FontFace& Font::face(int pixelSize) {
  // Clamped before the lookup, so requests for 512 and 600 share one face.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto it = faces_.find(pixelSize);
  if (it != faces_.end()) return *it->second;
  auto face = std::make_unique<FontFace>(*this, pixelSize);
  FontFace& ref = *face;
  // The map owns the face through a pointer and never erases it, so the returned reference holds
  // for as long as the Font does.
  faces_.emplace(pixelSize, std::move(face));
  return ref;
}

// ============================================================================================
// FontFace
// ============================================================================================

FontFace::FontFace(Font& font, int pixelSize)
    : font_(font), pixelSize_(pixelSize), pageSize_(pageSideFor(pixelSize)) {
  const stbtt_fontinfo* info = &font_.info_->font;
  // Pixel size is the em height, as type sizes usually mean.
  scale_ = stbtt_ScaleForMappingEmToPixels(info, float(pixelSize));
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
  ascent_ = float(ascent) * scale_;
  descent_ = float(descent) * scale_;
  // Descent is negative, so subtracting it adds its depth: 1900, -500 and no gap give 2400 units,
  // or 37.5 px at that scale.
  lineHeight_ = float(ascent - descent + lineGap) * scale_;
}

FontFace::~FontFace() = default;

// Finds or fills the metrics of a code point without drawing it. The returned reference stays
// valid as more glyphs arrive: the ASCII array is fixed, and unordered_map does not move its
// elements when it grows.
Glyph& FontFace::entry(char32_t cp) {
  Glyph* g;
  if (cp < 128) {
    g = &ascii_[cp];
    if (asciiReady_[cp]) return *g;
    asciiReady_[cp] = true;
  } else {
    auto [it, fresh] = others_.try_emplace(cp);
    g = &it->second;
    if (!fresh) return *g;
  }
  const stbtt_fontinfo* info = &font_.info_->font;
  g->index = stbtt_FindGlyphIndex(info, int(cp));
  if (g->index < 0 || g->index >= info->numGlyphs) g->index = 0;  // a map entry past the glyphs
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(info, g->index, &advance, &bearing);
  g->advance = float(advance) * scale_;
  // A whole-pixel box that encloses the scaled outline; its size is later the size of the bitmap.
  stbtt_GetGlyphBitmapBox(info, g->index, scale_, scale_, &g->x0, &g->y0, &g->x1, &g->y1);
  return *g;
}

const Glyph& FontFace::metrics(char32_t cp) {
  return entry(cp);
}

const Glyph& FontFace::glyph(char32_t cp) {
  Glyph& g = entry(cp);
  if (!g.rasterised) rasterise(g);
  return g;
}

void FontFace::rasterise(Glyph& g) {
  // Set before any early return, so a glyph that is empty or finds no room is not tried again; its
  // page stays -1.
  g.rasterised = true;
  const int w = g.width(), h = g.height();
  if (w <= 0 || h <= 0) return;  // a space: nothing to draw
  constexpr int kPad = 1;        // keeps linear filtering from bleeding between glyphs
  if (w + 2 * kPad > pageSize_ || h + 2 * kPad > pageSize_) return;
  // On a 256 page with the pen at 250, a glyph 10 wide would reach 261 with its padding, so it
  // starts a new shelf.
  if (pages_.empty() || shelfX_ + w + kPad > pageSize_) {
    // Next shelf on this page, or a fresh page.
    shelfY_ += shelfHeight_;
    shelfX_ = kPad;
    shelfHeight_ = 0;
  }
  // Tested for every glyph, not just at a new shelf, because a tall glyph may overrun the page on
  // a shelf where shorter ones fit.
  if (pages_.empty() || shelfY_ + h + 2 * kPad > pageSize_) {
    // Bounds the memory of one face: 16 pages of 2048 a side come to 256 MB.
    if (pages_.size() >= 16) {
      if (!warnedFull_) {
        warnedFull_ = true;
        logWarning("UI: glyph atlas of font '", font_.path_, "' at ", pixelSize_,
                   " px is full; further glyphs are not drawn");
      }
      return;
    }
    // Only the newest page is ever filled; older ones keep their place, so stored page numbers
    // stay right.
    pages_.push_back(std::make_unique<Texture>(pageSize_, pageSize_));
    shelfX_ = kPad;
    shelfY_ = kPad;
    shelfHeight_ = 0;
  }
  std::vector<unsigned char> coverage(size_t(w) * size_t(h));
  stbtt_MakeGlyphBitmap(&font_.info_->font, coverage.data(), w, h, w, scale_, scale_, g.index);
  std::vector<uint8_t> rgba(coverage.size() * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    // Colour is white even where coverage is 0, so filtering at a glyph's edge changes alpha alone
    // and does not darken it.
    rgba[4 * i + 0] = 255;
    rgba[4 * i + 1] = 255;
    rgba[4 * i + 2] = 255;
    rgba[4 * i + 3] = coverage[i];
  }
  g.page = int(pages_.size()) - 1;
  g.atlasX = shelfX_;
  g.atlasY = shelfY_;
  pages_.back()->update(g.atlasX, g.atlasY, w, h, rgba.data());
  // A glyph 10 wide at x 1 fills texels 1..10 and the next starts at 12, leaving one clear texel
  // between them.
  shelfX_ += w + kPad;
  // The shelf grows to its tallest glyph, so the next shelf starts below all of them.
  shelfHeight_ = std::max(shelfHeight_, h + kPad);
}

float FontFace::kerning(char32_t left, char32_t right) {
  int a = entry(left).index, b = entry(right).index;
  // Index 0 is the missing-glyph box, which takes no kerning.
  if (a == 0 || b == 0) return 0;
  // Left index in the high half, right in the low half, so a pair and its reverse have separate
  // entries.
  uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
  auto& cache = font_.kernCache_;
  auto it = cache.find(key);
  int units;
  if (it != cache.end()) {
    units = it->second;
  } else {
    units = stbtt_GetGlyphKernAdvance(&font_.info_->font, a, b);
    // Kept in font units, zeros included, so every size of the font reuses the lookup and applies
    // its own scale.
    cache.emplace(key, units);
  }
  return float(units) * scale_;
}

const Texture* FontFace::page(int page) const {
  // A glyph that was never placed has page -1 and gets nullptr here.
  if (page < 0 || page >= int(pages_.size())) return nullptr;
  return pages_[size_t(page)].get();
}

Rect FontFace::uv(const Glyph& g) const {
  const float side = float(pageSize_);
  // Position and size as fractions of the page: x 64 on a 256 page gives 0.25. Meaningful only
  // once the glyph has been placed.
  return Rect(float(g.atlasX) / side, float(g.atlasY) / side, float(g.width()) / side,
              float(g.height()) / side);
}

// ============================================================================================
// Field codec
// ============================================================================================

void FieldCodec<FontRef>::read(const Json& j, FontRef& v, ReadContext&) {
  if (j.is_null()) {
    // Null stays a null handle rather than becoming the default font, so writing the field gives
    // null again.
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a font path");
  std::string error;
  // Fields that name the same path share one Font, with its faces and atlas pages.
  v = Font::cached(j.get<std::string>(), &error);
  if (!v) throw FieldError(error);
}

Json FieldCodec<FontRef>::write(const FontRef& v, WriteContext&) {
  if (!v) return nullptr;
  // Writes the path exactly as it was given to load, so it reads back to the same cache entry.
  return v->path();
}

}  // namespace qv
