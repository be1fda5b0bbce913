// Texture files (PNG and JPG).
#include "platform/render/texture.h"
#include "fuzz/targets/targets.h"

namespace qv::fuzz {

int texture(const uint8_t* data, size_t size) {
  setUp();
  std::string error;
  auto t = Texture::load(scratchFile(data, size, "input.png"), &error);
  if (!t) {
    expectMessage("texture", error, "Texture::load");
    return 0;
  }
  // Four bytes per pixel, so a 2 by 3 image has to hold 24. Each factor is widened to size_t
  // first, so large sides are not multiplied as int.
  if (t->width() < 1 || t->height() < 1 || t->pixels().size() != size_t(t->width()) * size_t(t->height()) * 4)
    fail("texture", "pixel buffer does not match the size");
  (void)t->pixel(t->width() - 1, t->height() - 1);
  return 0;
}

}  // namespace qv::fuzz
