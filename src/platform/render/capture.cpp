/*
 * Reads the rendered frame into an RGB image, encodes it as PNG in memory and writes the bytes to
 * disk. Encoding finishes before the file is opened, so an image that cannot be encoded leaves an
 * existing file untouched.
 */
#include "platform/render/capture.h"

#include <stb_image_write.h>

#include <cstdio>

#include "platform/core/log.h"
#include "platform/render/render_system.h"

namespace qv {

Color RgbImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::black();
  // Rows are packed without padding: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) *
  // 3 = 27.
  const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

RgbImage captureScreen() {
  if (auto* rs = RenderSystem::get()) return rs->readFrame();
  return {};
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
  std::vector<uint8_t> out;
  // Widening to size_t before multiplying keeps large dimensions from overflowing int.
  if (image.empty() || image.rgb.size() < size_t(image.width) * size_t(image.height) * 3) return out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        // Appending lets the output arrive in any number of pieces.
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, image.width, image.height, 3, image.rgb.data(), image.width * 3);
  return out;
}

bool writePng(const std::string& path, const RgbImage& image) {
  if (image.empty()) {
    logWarning("PNG '", path, "' not written: the image is empty (no GL frame to read?)");
    return false;
  }
  std::vector<uint8_t> bytes = encodePng(image);
  if (bytes.empty()) {
    logWarning("PNG '", path, "' not written: the image data is shorter than ", image.width, "x", image.height);
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    logWarning("PNG '", path, "' cannot be opened for writing");
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed even after a short write; its result counts because
  // buffered bytes may only fail when flushed.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) logWarning("PNG '", path, "' could not be written completely");
  return ok;
}

bool captureFrameToPng(const std::string& path) { return writePng(path, captureScreen()); }

}  // namespace qv
