// Drawing of the touch controls' artwork in the GUI pass. Kept to this one function so the
// controls can move to another 2D drawer without touching their logic. The render module's
// 2D layer is used directly: the UI module builds on input, so input cannot build on it.
#include "platform/input/touch_controls.h"
#include "platform/render/render_system.h"

namespace qv {

void drawTouchControl(const TouchControl& c, const Rect& screen) {
  if (!c.Artwork) return;
  RenderSystem* render = RenderSystem::get();
  if (!render) return;  // no render module: nothing to draw into
  Color tint = c.held() ? c.PressedTint : c.Tint;
  if (!c.Interactable) tint.a *= 0.5f;
  render->draw2d().drawQuad(screen, tint, c.Artwork.get());
}

}  // namespace qv
