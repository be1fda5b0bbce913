#pragma once
/// Number texts of the HUD and the panels, and a helper that shows captions and frames only
/// while the widget they belong to is shown.
#include <string>

#include "platform/ui/widgets.h"

namespace qv::game {

/// `value` with `decimals` digits after the point, rounded ("F0", "F1"); never "-0".
std::string fixedText(double value, int decimals);

/// Shows the graphics of its own object (a caption, a frame behind a bar) exactly while
/// `widget` is enabled on an active object and, for a text, holds some text; hides them when
/// `widget` is unset or gone. Lets a scene switch one HUD widget on and have its decoration
/// follow.
class ShownWithWidget : public Component {
  QV_COMPONENT(ShownWithWidget)
 public:
  Ref<Graphic> widget;

  void describe(Describer& d) override;
  void onStart() override { onFrameEnd(); }
  void onFrameEnd() override;
};

}  // namespace qv::game
