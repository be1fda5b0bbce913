#pragma once
/// Textures: RGBA8 images kept on the CPU and uploaded to GL on first use.
///
/// A Texture keeps its pixels in memory, so it can be created and inspected with no GL context
/// (headless runs, unit tests of other modules) and re-uploaded after the phone drops the GL
/// context on suspend. Upload happens lazily the first time a draw needs it while a context
/// is current.
///
/// Scene files name textures by asset path ("textures/scope.png"); the FieldCodec below loads
/// them through the shared cache, so every field naming the same path shares one Texture.
/// The render module owns the stb_image and stb_image_write implementations: other modules
/// include the stb headers without the *_IMPLEMENTATION macros.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace qv {

/// How a texture is sampled when drawn smaller or larger than its size.
enum class TextureFilter {
  Nearest,  ///< blocky; pixel art, lookup tables
  Linear,   ///< smooth; the default
  Mipmap,   ///< linear with mip levels; large textures seen from afar
};

/// What a texture coordinate outside 0..1 reads.
enum class TextureWrap {
  Clamp,   ///< the edge texel; the default
  Repeat,  ///< tiles
};

/// An RGBA8 image, top row first in memory; uv (0, 0) is the top-left texel.
class Texture {
 public:
  /// A `width` x `height` texture from `rgba` (width*height*4 bytes, top row first). A null
  /// `rgba` gives a transparent black texture. Sizes below 1 are raised to 1.
  Texture(int width, int height, const uint8_t* rgba = nullptr, TextureFilter filter = TextureFilter::Linear,
          TextureWrap wrap = TextureWrap::Clamp);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Decodes a PNG or JPG asset (via readAssetBytes). Returns null and fills `error` with the
  /// file name and the reason when the file is missing or not an image.
  static std::shared_ptr<Texture> load(const std::string& assetPath, std::string* error = nullptr);
  /// Like load, but shares one Texture per path for the run of the app (the FieldCodec uses it).
  static std::shared_ptr<Texture> cached(const std::string& assetPath, std::string* error = nullptr);
  /// Drops the cache's references (textures still held by fields stay alive).
  static void clearCache();
  /// A 1x1 opaque white texture (untextured draws sample it). Shared.
  static Texture* white();

  int width() const { return width_; }
  int height() const { return height_; }
  /// Asset path it was loaded from; empty for textures made in code.
  const std::string& path() const { return path_; }

  TextureFilter filter() const { return filter_; }
  void setFilter(TextureFilter f);
  TextureWrap wrap() const { return wrap_; }
  void setWrap(TextureWrap w);

  /// The CPU copy, width*height*4 bytes, top row first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// RGBA of texel (x, y), y from the top. Out-of-range coordinates are clamped.
  Color pixel(int x, int y) const;
  /// Replaces a rectangle of texels (`rgba` is w*h*4 bytes, top row first), clipped to the
  /// texture. Font atlases grow this way. The GL copy is refreshed on next use.
  void update(int x, int y, int w, int h, const uint8_t* rgba);
  /// Replaces the whole image, possibly with a new size.
  void reset(int width, int height, const uint8_t* rgba);

  /// The GL texture name, uploading first when needed. 0 when no GL context is current.
  /// Render module only.
  unsigned glName() const;

 private:
  void applySampling() const;
  int width_ = 1;
  int height_ = 1;
  std::string path_;
  TextureFilter filter_;
  TextureWrap wrap_;
  std::vector<uint8_t> pixels_;
  // The GL copy, made on demand from const draws.
  mutable unsigned glName_ = 0;
  mutable uint64_t glGeneration_ = 0;  // context generation the GL copy belongs to
  mutable bool dirty_ = true;          // pixels changed since upload
  mutable bool samplingDirty_ = true;  // filter or wrap changed since upload
};

/// Shared texture handle used by component fields.
using TextureRef = std::shared_ptr<Texture>;

/// Scene files name a texture by asset path, or null for none. A path that does not load is
/// an error naming the file.
template <>
struct FieldCodec<TextureRef> : AssetCodec<TextureRef> {
  static const char* name() { return "a texture path"; }
};

}  // namespace qv
