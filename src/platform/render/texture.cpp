#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/read_ahead.h"
#include "platform/render/gl.h"

namespace qv {

namespace {
std::map<std::string, TextureRef, std::less<>>& cache() {
  static std::map<std::string, TextureRef, std::less<>> c;
  return c;
}

// The decoder trusts the symbol counts of a JPEG Huffman table: more than 256 symbols in one
// table write past its arrays. Every place its marker reader could take for a table definition
// (any 0xFF 0xC4 pair) is read as it would read it, with zeros past the end as it reads them.
// A PNG chunk longer than the bytes left is a cut or damaged file. The decoder would first grow
// its buffer to the claimed length (up to 2 GB) and only then find the bytes missing.
bool pngChunksFit(const std::vector<unsigned char>& b) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return true;  // not a PNG
  for (size_t p = 8; p + 8 <= b.size();) {
    const uint64_t length = uint64_t(b[p]) << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3];
    if (length + 12 > b.size() - p) return false;
    if (std::memcmp(&b[p + 4], "IEND", 4) == 0) break;
    p += 12 + size_t(length);
  }
  return true;
}

bool jpegHuffmanTablesFit(const std::vector<unsigned char>& b) {
  auto at = [&](size_t i) -> unsigned { return i < b.size() ? b[i] : 0u; };
  for (size_t p = 0; p + 1 < b.size(); ++p) {
    if (b[p] != 0xFF || b[p + 1] != 0xC4) continue;
    long left = long(at(p + 2) << 8 | at(p + 3)) - 2;
    for (size_t q = p + 4; left > 0;) {
      const unsigned kind = at(q);
      if ((kind >> 4) > 1 || (kind & 15) > 3) break;  // refused by the decoder itself
      unsigned symbols = 0;
      for (size_t i = 1; i <= 16; ++i) symbols += at(q + i);
      if (symbols > 256) return false;
      q += 17 + symbols;
      left -= 17 + long(symbols);
    }
  }
  return true;
}

// Reads and decodes an image asset into `out` (w*h*4 bytes, top row first).
bool decodeImage(const std::string& assetPath, int& w, int& h, std::vector<uint8_t>& out,
                 std::string* error) {
  if (readahead::takeImage(assetPath, w, h, out)) return true;
  return Texture::decodeFile(assetPath, w, h, out, error);
}

}  // namespace

bool Texture::decodeFile(const std::string& assetPath, int& w, int& h, std::vector<uint8_t>& out,
                         std::string* error) {
  std::string why;
  auto bytes = readAssetBytes(assetPath, &why);
  if (!bytes) {
    if (error) *error = "texture '" + assetPath + "' cannot be read: " + why;
    return false;
  }
  if (!pngChunksFit(*bytes)) {
    if (error)
      *error =
          "texture '" + assetPath + "' is not a PNG or JPG image: a PNG chunk runs past the end of the file";
    return false;
  }
  if (!jpegHuffmanTablesFit(*bytes)) {
    if (error)
      *error = "texture '" + assetPath +
               "' is not a PNG or JPG image: a JPEG Huffman table has more than 256 codes";
    return false;
  }
  int channels = 0;
  stbi_uc* data = stbi_load_from_memory(bytes->data(), int(bytes->size()), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = "texture '" + assetPath + "' is not a PNG or JPG image: " + stbi_failure_reason();
    return false;
  }
  bytes.reset();  // the file's bytes go before the pixels are copied out
  out.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

Texture::Texture(int width, int height, const uint8_t* rgba, TextureFilter filter, TextureWrap wrap)
    : filter_(filter), wrap_(wrap) {
  reset(width, height, rgba);
}

Texture::~Texture() {
  if (glName_ && glGeneration_ == gl::generation()) glDeleteTextures(1, &glName_);
}

void Texture::reset(int width, int height, const uint8_t* rgba) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  fromFile_ = false;
  patches_.clear();
  patchBytes_ = 0;
  patchesInGl_ = 0;
  madeBlank_ = !rgba;
  if (rgba) {
    pixels_.assign(rgba, rgba + size_t(width_) * size_t(height_) * 4);
    whole_ = true;
  } else {
    std::vector<uint8_t>().swap(pixels_);  // blank: transparent black, nothing to keep
    whole_ = false;
  }
  dirty_ = true;
}

void Texture::update(int x, int y, int w, int h, const uint8_t* rgba) {
  if (!rgba) return;
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  if (x0 >= x1 || y0 >= y1) return;
  auto rowFrom = [&](int row) { return rgba + (size_t(row - y) * size_t(w) + size_t(x0 - x)) * 4; };
  const size_t rowBytes = size_t(x1 - x0) * 4;
  if (fromFile_) makeCpuCopy();  // drawn over: no longer the file's image
  fromFile_ = false;
  if (whole_) {
    for (int row = y0; row < y1; ++row)
      std::memcpy(&pixels_[(size_t(row) * size_t(width_) + size_t(x0)) * 4], rowFrom(row), rowBytes);
    dirty_ = true;
    return;
  }
  Patch& p = patches_.emplace_back(Patch{x0, y0, x1 - x0, y1 - y0, {}});
  p.rgba.resize(rowBytes * size_t(p.h));
  for (int row = y0; row < y1; ++row)
    std::memcpy(&p.rgba[rowBytes * size_t(row - y0)], rowFrom(row), rowBytes);
  patchBytes_ += p.rgba.size();
  // Rectangles that would hold more than the image itself: keep the image instead.
  if (patchBytes_ >= size_t(width_) * size_t(height_) * 4) {
    makeCpuCopy();
    dirty_ = true;
  }
}

bool Texture::makeCpuCopy() const {
  if (whole_) return true;
  const size_t bytes = size_t(width_) * size_t(height_) * 4;
  if (fromFile_) {
    int w = 0, h = 0;
    std::string why;
    if (decodeImage(path_, w, h, pixels_, &why) && (w != width_ || h != height_))
      why = "texture '" + path_ + "' is " + std::to_string(w) + "x" + std::to_string(h) + " now, not " +
            std::to_string(width_) + "x" + std::to_string(height_);
    if (!why.empty()) {
      if (!reloadFailed_) logError("render: ", why, "; the texture draws transparent");
      reloadFailed_ = true;
      pixels_.assign(bytes, 0);
      whole_ = true;
      return false;
    }
    reloadFailed_ = false;
    whole_ = true;
    return true;
  }
  pixels_.assign(bytes, 0);
  for (const Patch& p : patches_) {
    const size_t rowBytes = size_t(p.w) * 4;
    for (int row = 0; row < p.h; ++row)
      std::memcpy(&pixels_[(size_t(p.y + row) * size_t(width_) + size_t(p.x)) * 4],
                  &p.rgba[rowBytes * size_t(row)], rowBytes);
  }
  std::vector<Patch>().swap(patches_);  // folded into the image: the same texels
  patchBytes_ = 0;
  patchesInGl_ = 0;
  whole_ = true;
  return true;
}

const std::vector<uint8_t>& Texture::pixels() const {
  makeCpuCopy();
  keepWhole_ = true;  // the caller may hold on to the reference
  return pixels_;
}

size_t Texture::cpuBytes() const {
  return whole_ ? pixels_.size() : patchBytes_;
}

Color Texture::pixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  if (!whole_ && fromFile_) makeCpuCopy();
  const uint8_t* p = nullptr;
  if (whole_) {
    p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  } else {
    for (auto it = patches_.rbegin(); it != patches_.rend() && !p; ++it)
      if (x >= it->x && x < it->x + it->w && y >= it->y && y < it->y + it->h)
        p = &it->rgba[(size_t(y - it->y) * size_t(it->w) + size_t(x - it->x)) * 4];
    if (!p) return Color::clear();
  }
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setFilter(TextureFilter f) {
  if (f != filter_) samplingDirty_ = true;
  filter_ = f;
}
void Texture::setWrap(TextureWrap w) {
  if (w != wrap_) samplingDirty_ = true;
  wrap_ = w;
}

std::shared_ptr<Texture> Texture::load(const std::string& assetPath, std::string* error) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!decodeImage(assetPath, w, h, rgba, error)) return nullptr;
  auto t = std::make_shared<Texture>(w, h);
  t->pixels_ = std::move(rgba);
  t->whole_ = true;
  t->madeBlank_ = false;
  t->fromFile_ = true;
  t->path_ = assetPath;
  return t;
}

std::shared_ptr<Texture> Texture::cached(const std::string& assetPath, std::string* error) {
  auto& c = cache();
  if (auto it = c.find(assetPath); it != c.end()) return it->second;
  auto t = load(assetPath, error);
  if (t) c[assetPath] = t;
  return t;
}

void Texture::clearCache() {
  cache().clear();
}

Texture* Texture::white() {
  static const uint8_t kWhite[4] = {255, 255, 255, 255};
  // The default sampling, as most textures have: the lit shader then needs no second variant.
  static Texture t(1, 1, kWhite);
  return &t;
}

void Texture::applySampling() const {
  GLint minF = filter_ == TextureFilter::Nearest  ? GL_NEAREST
               : filter_ == TextureFilter::Linear ? GL_LINEAR
                                                  : GL_LINEAR_MIPMAP_LINEAR;
  GLint magF = filter_ == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
  GLint wrap = wrap_ == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  samplingDirty_ = false;
}

namespace {
bool powerOfTwo(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}
}  // namespace

bool Texture::storedPadded() const {
  return !(powerOfTwo(width_) && powerOfTwo(height_)) && wrap_ == TextureWrap::Clamp &&
         filter_ != TextureFilter::Mipmap && !madeBlank_;
}

Vec2 Texture::uvScale() const {
  if (!storedPadded()) return Vec2(1.0f);
  // Exact: a power of two divides without rounding.
  return Vec2(float(width_) / float(powerOfTwoAtLeast(width_)), float(height_) / float(powerOfTwoAtLeast(height_)));
}

// The padding right of and below the image (already in GL at 0, 0): its right column repeated
// to the right, then its bottom row (with that column's end) repeated down. Clamping past the
// image's edges then reads what clamping the image alone reads.
void Texture::uploadPadding(int glWidth, int glHeight) const {
  std::vector<uint8_t> block;
  if (glWidth > width_) {
    const int extra = glWidth - width_;
    block.resize(size_t(extra) * size_t(height_) * 4);
    for (int y = 0; y < height_; ++y) {
      const uint8_t* edge = &pixels_[(size_t(y) * size_t(width_) + size_t(width_ - 1)) * 4];
      for (int x = 0; x < extra; ++x) std::memcpy(&block[(size_t(y) * size_t(extra) + size_t(x)) * 4], edge, 4);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, width_, 0, extra, height_, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
  }
  if (glHeight > height_) {
    block.resize(size_t(glWidth) * 4);
    const uint8_t* bottom = &pixels_[size_t(height_ - 1) * size_t(width_) * 4];
    std::memcpy(block.data(), bottom, size_t(width_) * 4);
    for (int x = width_; x < glWidth; ++x) std::memcpy(&block[size_t(x) * 4], bottom + size_t(width_ - 1) * 4, 4);
    for (int y = height_; y < glHeight; ++y)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, glWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
  }
}

// The whole image into a fresh GL copy. A file's texture lets go of its pixels afterwards: a
// new context decodes the file again.
void Texture::uploadWhole() const {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!whole_ && fromFile_) makeCpuCopy();
  // Only images with all their texels are padded (never one made blank to be drawn into).
  paddedInGl_ = storedPadded();
  // Rows go up top row first, so uv v = 0 samples the top of the image.
  if (whole_) {
    if (paddedInGl_) {
      const int glWidth = powerOfTwoAtLeast(width_), glHeight = powerOfTwoAtLeast(height_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, glWidth, glHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
      uploadPadding(glWidth, glHeight);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    if (fromFile_ && !keepWhole_) {
      std::vector<uint8_t>().swap(pixels_);
      whole_ = false;
    }
  } else {
    // Blank, then the rectangles drawn into it. GL leaves a new image's texels undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const size_t rowBytes = size_t(width_) * 4;
    const int rows = int(std::max<size_t>(1, (size_t(64) << 10) / rowBytes));
    const std::vector<uint8_t> zeros(rowBytes * size_t(std::min(rows, height_)), 0);
    for (int y = 0; y < height_; y += rows)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, std::min(rows, height_ - y), GL_RGBA, GL_UNSIGNED_BYTE,
                      zeros.data());
    patchesInGl_ = 0;
    uploadPatches();
  }
  dirty_ = false;
}

void Texture::uploadPatches() const {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = patchesInGl_; i < patches_.size(); ++i) {
    const Patch& p = patches_[i];
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  }
  patchesInGl_ = patches_.size();
}

unsigned Texture::glName() const {
  if (!gl::available()) return 0;
  if (glGeneration_ != gl::generation()) {
    glName_ = 0;  // made in a context that is gone
    dirty_ = true;
  }
  if (!glName_) {
    glGenTextures(1, &glName_);
    glGeneration_ = gl::generation();
    dirty_ = samplingDirty_ = true;
  }
  if (paddedInGl_ != storedPadded()) dirty_ = true;  // filter or wrap changed what GL must hold
  const bool newPatches = patchesInGl_ < patches_.size();
  if (dirty_ || newPatches || samplingDirty_) {
    glBindTexture(GL_TEXTURE_2D, glName_);
    if (dirty_ || newPatches) {
      if (dirty_)
        uploadWhole();
      else
        uploadPatches();
      samplingDirty_ = true;
    }
    if (samplingDirty_) {
      if (filter_ == TextureFilter::Mipmap) glGenerateMipmap(GL_TEXTURE_2D);
      applySampling();
    }
  }
  return glName_;
}

}  // namespace qv
