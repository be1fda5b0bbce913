#pragma once
/// Reading the screen back and writing PNG files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace qv {

/// An 8-bit RGB image, top row first, 3 bytes a pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  bool empty() const { return width <= 0 || height <= 0; }
  /// Pixel (x, y), y from the top; black outside.
  Color pixel(int x, int y) const;
};

/// Reads the whole back buffer (the frame drawn so far, or the frame just presented when the
/// RenderSystem kept it; see RenderSystem::keepPresentedFrame). Empty without GL.
RgbImage captureScreen();
/// Writes `image` as a PNG file (8-bit RGB). False, with a log line naming the path, when the
/// image is empty or the file cannot be written.
bool writePng(const std::string& path, const RgbImage& image);
/// PNG bytes of `image` (empty when it is empty).
std::vector<uint8_t> encodePng(const RgbImage& image);
/// Captures the frame just drawn and writes it to `path`. False (logged) on failure.
bool captureFrameToPng(const std::string& path);

}  // namespace qv
