#pragma once
/// Text as the labels see it: UTF-8 decoding and the colour markup of label texts.
///
/// Markup: "<color=NAME>" or "<color=#rrggbb>" / "<color=#rrggbbaa>" starts a colour that lasts
/// until the matching "</color>"; colours nest (a close tag returns to the colour outside).
/// The value may be quoted ("<color=\"red\">"). Tags are hidden; anything that is not a
/// well-formed colour tag (an unknown colour, a stray "</color>", "<b>") is shown as written.
/// An open tag that is never closed colours the text to its end.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace qv {

/// One character of a styled text: a Unicode code point and the colour it is drawn in.
struct StyledChar {
  char32_t codepoint = 0;
  Color color;
};

/// Decodes UTF-8. Malformed sequences (stray continuation bytes, overlong forms, surrogates,
/// truncated tails) each become U+FFFD; never throws.
std::u32string decodeUtf8(std::string_view text);

/// A colour named in markup: one of the common web colour names (red, green, white, black,
/// blue, yellow, cyan/aqua, magenta/fuchsia, grey/gray, orange, lime, ...; case-insensitive)
/// or "#rrggbb" / "#rrggbbaa". False when `value` is neither.
bool parseMarkupColor(std::string_view value, Color& out);

/// Splits `text` into characters with colours. Text outside any tag gets `base`; a tag's colour
/// replaces red, green and blue and multiplies alpha with `base`'s (a faded label fades its
/// coloured words too). With `richText` false the text is taken literally.
std::vector<StyledChar> parseRichText(std::string_view text, const Color& base, bool richText = true);

/// The text with well-formed colour tags removed (what a reader sees).
std::string stripMarkup(std::string_view text);

}  // namespace qv
