/*
 * Turns numbers into display text and, once a frame, makes an object's graphics follow the
 * visibility of another widget.
 */
#include "game/mission/hud_text.h"

#include <cmath>
#include <cstdio>

namespace qv::game {

std::string fixedText(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  // A value that rounds to zero from below prints as "-0" or "-0.0"; show it unsigned.
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

void ShownWithWidget::describe(Describer& d) {
  Component::describe(d);
  d.field("widget", widget);
}

void ShownWithWidget::onFrameEnd() {
  bool shown = false;
  if (Graphic* w = widget.get()) {
    shown = w->enabledAndActive();
    if (shown)
      if (auto* t = dynamic_cast<Text*>(w)) shown = !t->text.empty();
  }
  // The watched widget may sit on this same object and is left alone: an empty text disabled here
  // would read as hidden from then on and never return.
  for (Graphic* g : object()->getAll<Graphic>())
    if (g != widget.get() && g->enabled() != shown) g->setEnabled(shown);
}

}  // namespace qv::game
