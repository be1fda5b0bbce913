#pragma once
/// Textures: RGBA8 images uploaded to GL on first use.
///
/// A Texture can be created and inspected with no GL context (headless runs, unit tests of
/// other modules). Upload happens lazily the first time a draw needs it while a context is
/// current. What stays on the CPU after the upload is only what a new context (a phone drops
/// its context while suspended) needs to make the image again:
///   - a texture loaded from a file keeps nothing: a new context decodes the file again, and
///     reading its texels on the CPU decodes it too;
///   - a texture made blank and drawn into with update() (font atlases) keeps the rectangles
///     written into it, not the whole image, and sends GL only the rectangles that are new;
///   - any other texture made in code keeps its pixels.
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
  /// Reads and decodes an image asset into RGBA8 (w*h*4 bytes, top row first); false, with
  /// the file and the reason in `error`, when it cannot. Safe on any thread.
  static bool decodeFile(const std::string& assetPath, int& w, int& h, std::vector<uint8_t>& rgba,
                         std::string* error = nullptr);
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

  /// The whole image, width*height*4 bytes, top row first. Makes the CPU copy when the texture
  /// kept none (decodes its file again) and keeps it from then on.
  const std::vector<uint8_t>& pixels() const;
  /// RGBA of texel (x, y), y from the top. Out-of-range coordinates are clamped. A texture
  /// that kept no CPU copy decodes its file again for it.
  Color pixel(int x, int y) const;
  /// Replaces a rectangle of texels (`rgba` is w*h*4 bytes, top row first), clipped to the
  /// texture. Font atlases grow this way. The GL copy is refreshed on next use.
  void update(int x, int y, int w, int h, const uint8_t* rgba);
  /// Replaces the whole image, possibly with a new size.
  void reset(int width, int height, const uint8_t* rgba);
  /// Bytes of image data held on the CPU now (the whole image, the rectangles drawn into a
  /// blank texture, or none once a file's texture is in GL).
  size_t cpuBytes() const;

  /// The GL texture name, uploading first when needed. 0 when no GL context is current.
  /// Render module only.
  unsigned glName() const;

  /// Whether GL holds the image in the top-left corner of a power-of-two texture, the rest
  /// filled with its right column and bottom row. So are images whose sides are not both
  /// powers of two, clamped, without mip levels, and not made blank to be drawn into: a
  /// driver that builds its sampling code for each kind of texture a shader meets then needs
  /// one kind for the HUD and menus. Sampled inside the image, and clamped past its edges, it
  /// reads as the image itself would.
  bool storedPadded() const;
  /// What a draw multiplies its texture coordinates by: the image's share of the GL texture
  /// ((1, 1) unless storedPadded). Render module only.
  Vec2 uvScale() const;

  /// Counts the textures made in this run: the order they were made in, which does not hang
  /// on where they sit in memory (the renderer sorts by it).
  uint64_t serial() const { return serial_; }

 private:
  static inline uint64_t made_ = 0;
  uint64_t serial_ = ++made_;
  // A rectangle drawn into a blank texture, clipped to it.
  struct Patch {
    int x, y, w, h;
    std::vector<uint8_t> rgba;
  };
  void applySampling() const;
  void uploadWhole() const;
  void uploadPadding(int glWidth, int glHeight) const;
  void uploadPatches() const;
  // Makes pixels_ the whole image again (from the file or the patches); false when the file
  // can no longer be read (logged once).
  bool makeCpuCopy() const;
  int width_ = 1;
  int height_ = 1;
  std::string path_;
  TextureFilter filter_;
  TextureWrap wrap_;
  // The image is pixels_ when `whole_`; else transparent black with patches_ written over it in
  // order, or (`fromFile_`, nothing kept) the file at path_.
  mutable std::vector<uint8_t> pixels_;
  mutable bool whole_ = true;
  bool fromFile_ = false;           // the image is the file's, unchanged
  bool madeBlank_ = false;          // made (or reset) with no pixels, to be drawn into
  mutable bool keepWhole_ = false;  // pixels() handed the copy out: it stays
  mutable std::vector<Patch> patches_;
  mutable size_t patchBytes_ = 0;
  // The GL copy, made on demand from const draws.
  mutable unsigned glName_ = 0;
  mutable uint64_t glGeneration_ = 0;  // context generation the GL copy belongs to
  mutable bool dirty_ = true;          // the whole image goes up again
  mutable size_t patchesInGl_ = 0;     // patches already in the GL copy
  mutable bool samplingDirty_ = true;  // filter or wrap changed since upload
  mutable bool paddedInGl_ = false;    // the GL copy is storedPadded's
  mutable bool reloadFailed_ = false;  // the file was gone when a new context needed it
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
