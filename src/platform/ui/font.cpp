#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

// The UI module owns the stb_truetype implementation.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace qv {

struct Font::Info {
  stbtt_fontinfo font;
};

namespace {

std::map<std::string, FontRef>& fontCache() {
  static std::map<std::string, FontRef> cache;
  return cache;
}

uint32_t readU32(const std::vector<unsigned char>& d, size_t at) {
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | uint32_t(d[at + 3]);
}

// stb_truetype reads the file without bounds checks: before handing it over, make sure the
// header and every table it lists lie inside the bytes (a cut or mistaken file is refused).
bool tableDirectoryFits(const std::vector<unsigned char>& d) {
  if (d.size() < 12) return false;
  const uint32_t tag = readU32(d, 0);
  if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) return false;
  const size_t tables = size_t(d[4]) << 8 | d[5];
  if (12 + 16 * tables > d.size()) return false;
  for (size_t i = 0; i < tables; ++i) {
    const size_t entry = 12 + 16 * i;
    const uint64_t offset = readU32(d, entry + 8), length = readU32(d, entry + 12);
    if (offset + length > d.size()) return false;
  }
  return true;
}

// Room for about 64 glyphs of the size a page, 256..2048 texels a side (a 2048 page is 16 MB
// of RGBA, so large sizes open more pages rather than larger ones).
int pageSideFor(int pixelSize) {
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
  font->data_ = std::move(*bytes);
  font->info_ = std::make_unique<Info>();
  int offset = tableDirectoryFits(font->data_) ? stbtt_GetFontOffsetForIndex(font->data_.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font->info_->font, font->data_.data(), offset)) {
    if (error) *error = "font '" + assetPath + "': not a TrueType font";
    return nullptr;
  }
  return font;
}

FontRef Font::cached(const std::string& assetPath, std::string* error) {
  auto& cache = fontCache();
  auto it = cache.find(assetPath);
  if (it != cache.end()) return it->second;
  FontRef font = load(assetPath, error);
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
    regularMissing() = true;
    logWarning("UI: no default font, labels draw nothing: ", error);
  }
  return f;
}

FontRef Font::defaultBold() {
  FontRef f = boldMissing() ? nullptr : cached("fonts/DejaVuSans-Bold.ttf");
  if (!f) boldMissing() = true;
  return f ? f : defaultFont();
}

void Font::clearCache() {
  fontCache().clear();
  regularMissing() = boldMissing() = false;
}

FontFace& Font::face(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto it = faces_.find(pixelSize);
  if (it != faces_.end()) return *it->second;
  auto face = std::make_unique<FontFace>(*this, pixelSize);
  FontFace& ref = *face;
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
  lineHeight_ = float(ascent - descent + lineGap) * scale_;
}

FontFace::~FontFace() = default;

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
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(info, g->index, &advance, &bearing);
  g->advance = float(advance) * scale_;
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
  g.rasterised = true;
  const int w = g.width(), h = g.height();
  if (w <= 0 || h <= 0) return;  // a space: nothing to draw
  constexpr int kPad = 1;        // keeps linear filtering from bleeding between glyphs
  if (w + 2 * kPad > pageSize_ || h + 2 * kPad > pageSize_) return;
  if (pages_.empty() || shelfX_ + w + kPad > pageSize_) {
    // Next shelf on this page, or a fresh page.
    shelfY_ += shelfHeight_;
    shelfX_ = kPad;
    shelfHeight_ = 0;
  }
  if (pages_.empty() || shelfY_ + h + 2 * kPad > pageSize_) {
    if (pages_.size() >= 16) {
      if (!warnedFull_) {
        warnedFull_ = true;
        logWarning("UI: glyph atlas of font '", font_.path_, "' at ", pixelSize_,
                   " px is full; further glyphs are not drawn");
      }
      return;
    }
    pages_.push_back(std::make_unique<Texture>(pageSize_, pageSize_));
    shelfX_ = kPad;
    shelfY_ = kPad;
    shelfHeight_ = 0;
  }
  std::vector<unsigned char> coverage(size_t(w) * size_t(h));
  stbtt_MakeGlyphBitmap(&font_.info_->font, coverage.data(), w, h, w, scale_, scale_, g.index);
  std::vector<uint8_t> rgba(coverage.size() * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    rgba[4 * i + 0] = 255;
    rgba[4 * i + 1] = 255;
    rgba[4 * i + 2] = 255;
    rgba[4 * i + 3] = coverage[i];
  }
  g.page = int(pages_.size()) - 1;
  g.atlasX = shelfX_;
  g.atlasY = shelfY_;
  pages_.back()->update(g.atlasX, g.atlasY, w, h, rgba.data());
  shelfX_ += w + kPad;
  shelfHeight_ = std::max(shelfHeight_, h + kPad);
}

float FontFace::kerning(char32_t left, char32_t right) {
  int a = entry(left).index, b = entry(right).index;
  if (a == 0 || b == 0) return 0;
  uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
  auto& cache = font_.kernCache_;
  auto it = cache.find(key);
  int units;
  if (it != cache.end()) {
    units = it->second;
  } else {
    units = stbtt_GetGlyphKernAdvance(&font_.info_->font, a, b);
    cache.emplace(key, units);
  }
  return float(units) * scale_;
}

const Texture* FontFace::page(int page) const {
  if (page < 0 || page >= int(pages_.size())) return nullptr;
  return pages_[size_t(page)].get();
}

Rect FontFace::uv(const Glyph& g) const {
  const float side = float(pageSize_);
  return Rect(float(g.atlasX) / side, float(g.atlasY) / side, float(g.width()) / side,
              float(g.height()) / side);
}

// ============================================================================================
// Field codec
// ============================================================================================

void FieldCodec<FontRef>::read(const Json& j, FontRef& v, ReadContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a font path");
  std::string error;
  v = Font::cached(j.get<std::string>(), &error);
  if (!v) throw FieldError(error);
}

Json FieldCodec<FontRef>::write(const FontRef& v, WriteContext&) {
  if (!v) return nullptr;
  return v->path();
}

}  // namespace qv
