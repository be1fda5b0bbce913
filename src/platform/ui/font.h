#pragma once
/// TrueType fonts rasterised into glyph atlases, one set of atlas pages per pixel size.
///
/// A Font is the parsed file (shared by every size); a FontFace is one pixel size of it with
/// its glyph metrics and atlas pages. Glyphs are rasterised the first time a label draws them
/// and never move afterwards (a full page opens a new one), so texture coordinates handed to
/// the 2D drawer stay valid for the rest of the run. Glyph bitmaps are white with the coverage
/// in alpha: the vertex colour gives the text its colour.
///
/// Metrics are in pixels, y down from the baseline (ascent is positive, descent negative).
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/render/draw2d.h"

namespace qv {

class Texture;
class Font;

/// Shared font handle used by component fields.
using FontRef = std::shared_ptr<Font>;

/// One glyph of one face.
struct Glyph {
  int index = 0;       ///< glyph index in the font (0: the font's missing-glyph box)
  float advance = 0;   ///< pen advance in pixels
  int x0 = 0, y0 = 0;  ///< bitmap box relative to the pen on the baseline, pixels, y down
  int x1 = 0, y1 = 0;
  bool rasterised = false;
  int page = -1;               ///< atlas page, -1 when the glyph has no pixels (space) or no room
  int atlasX = 0, atlasY = 0;  ///< top-left texel of the bitmap in its page
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

/// One pixel size of a font.
class FontFace {
 public:
  FontFace(Font& font, int pixelSize);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int pixelSize() const { return pixelSize_; }
  /// Height above the baseline, pixels (positive).
  float ascent() const { return ascent_; }
  /// Depth below the baseline, pixels (negative).
  float descent() const { return descent_; }
  /// Baseline-to-baseline distance at line spacing 1, pixels.
  float lineHeight() const { return lineHeight_; }

  /// Metrics of `cp` (no rasterising). Unknown code points give the missing-glyph box.
  const Glyph& metrics(char32_t cp);
  /// Metrics of `cp` with its bitmap placed in an atlas page.
  const Glyph& glyph(char32_t cp);
  /// Extra advance between two code points, pixels (the font's kerning; often 0).
  float kerning(char32_t left, char32_t right);

  /// Atlas page `page` (RGBA, white with coverage in alpha), or nullptr when out of range.
  const Texture* page(int page) const;
  int pageCount() const { return int(pages_.size()); }
  /// Texture rectangle of a rasterised glyph in 0..1 of its page.
  Rect uv(const Glyph& g) const;
  /// Side of each square atlas page, texels.
  int pageSize() const { return pageSize_; }

 private:
  Glyph& entry(char32_t cp);
  void rasterise(Glyph& g);

  Font& font_;
  int pixelSize_;
  float scale_;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::array<Glyph, 128> ascii_{};
  std::array<bool, 128> asciiReady_{};
  std::unordered_map<char32_t, Glyph> others_;
  std::vector<std::unique_ptr<Texture>> pages_;
  int pageSize_;
  // Shelf packer of the newest page.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool warnedFull_ = false;
};

/// A parsed TrueType file.
class Font {
 public:
  /// Largest pixel size a face is made for; larger requests use this size.
  static constexpr int kMaxPixelSize = 512;

  /// Parses a TrueType asset. Returns null and fills `error` (naming the file and the reason)
  /// when it is missing or not a font.
  static FontRef load(const std::string& assetPath, std::string* error = nullptr);
  /// Like load, sharing one Font per path for the run of the app.
  static FontRef cached(const std::string& assetPath, std::string* error = nullptr);
  /// The bundled regular font (fonts/DejaVuSans.ttf), or null after one log line when missing.
  static FontRef defaultFont();
  /// The bundled bold font (fonts/DejaVuSans-Bold.ttf); falls back to the regular one.
  static FontRef defaultBold();
  /// Drops the cache's references.
  static void clearCache();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  /// The face of `pixelSize` (clamped to 1..kMaxPixelSize), made on first use.
  FontFace& face(int pixelSize);

 private:
  friend class FontFace;
  Font() = default;
  struct Info;
  std::string path_;
  std::vector<unsigned char> data_;
  std::unique_ptr<Info> info_;
  std::map<int, std::unique_ptr<FontFace>> faces_;
  std::unordered_map<uint64_t, int> kernCache_;  // glyph pair -> font units
};

/// Scene files name a font by asset path ("fonts/DejaVuSans.ttf"), or null for the default.
/// A path that does not load is an error naming the file.
template <>
struct FieldCodec<FontRef> {
  static const char* name() { return "a font path"; }
  static void read(const Json& j, FontRef& v, ReadContext&);
  static Json write(const FontRef& v, WriteContext&);
};

}  // namespace qv
