// Font files (TrueType).
#include "platform/ui/font.h"
#include "fuzz/targets/targets.h"

namespace qv::fuzz {

int font(const uint8_t* data, size_t size) {
  setUp();
  std::string error;
  FontRef f = Font::load(scratchFile(data, size, "input.ttf"), &error);
  if (!f) {
    expectMessage("font", error, "Font::load");
    return 0;
  }
  // What a label does: metrics, kerning and bitmaps of the text it shows.
  FontFace& face = f->face(18);
  for (char32_t cp : {U'A', U'V', U'g', U' ', U'0', U'\u00e9', U'\u2014', U'\u4e2d', U'\U0001F600'}) {
    (void)face.metrics(cp);
    (void)face.glyph(cp);
  }
  (void)face.kerning(U'A', U'V');
  (void)face.kerning(U'T', U'o');
  return 0;
}

}  // namespace qv::fuzz
