#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/assets.h"
#include "platform/core/log.h"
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

}  // namespace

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
  pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
  if (rgba) std::memcpy(pixels_.data(), rgba, pixels_.size());
  dirty_ = true;
}

void Texture::update(int x, int y, int w, int h, const uint8_t* rgba) {
  if (!rgba) return;
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    const uint8_t* src = rgba + (size_t(row - y) * size_t(w) + size_t(x0 - x)) * 4;
    std::memcpy(&pixels_[(size_t(row) * size_t(width_) + size_t(x0)) * 4], src, size_t(x1 - x0) * 4);
  }
  dirty_ = true;
}

Color Texture::pixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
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
  std::string why;
  auto bytes = readAssetBytes(assetPath, &why);
  if (!bytes) {
    if (error) *error = "texture '" + assetPath + "' cannot be read: " + why;
    return nullptr;
  }
  if (!pngChunksFit(*bytes)) {
    if (error)
      *error =
          "texture '" + assetPath + "' is not a PNG or JPG image: a PNG chunk runs past the end of the file";
    return nullptr;
  }
  if (!jpegHuffmanTablesFit(*bytes)) {
    if (error)
      *error = "texture '" + assetPath +
               "' is not a PNG or JPG image: a JPEG Huffman table has more than 256 codes";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load_from_memory(bytes->data(), int(bytes->size()), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = "texture '" + assetPath + "' is not a PNG or JPG image: " + stbi_failure_reason();
    return nullptr;
  }
  auto t = std::make_shared<Texture>(w, h, data);
  stbi_image_free(data);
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

void Texture::clearCache() { cache().clear(); }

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
  if (dirty_ || samplingDirty_) {
    glBindTexture(GL_TEXTURE_2D, glName_);
    if (dirty_) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Rows go up top row first, so uv v = 0 samples the top of the image.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
      dirty_ = false;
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
