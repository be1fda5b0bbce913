#pragma once
/// A developer's aid for driving the game in a real window from outside (scripts/
/// play_in_window.py): several times a second the game rewrites one small JSON file saying
/// what is on the screen, so a script can move the real pointer onto a button by its name and
/// aim by dragging the look pad until the target sits under the crosshair.
///
///   quorvex --layout-file /tmp/layout.json
///
/// The file holds the scene's build index, the screen size, every button and touch control a
/// finger can press now with its screen rectangle (GUI pixels: origin top left, y down), the
/// zoom bar, the rifle's scope and zoom level, whether the bullet camera holds the view, the
/// mission panels, the stored cash and the mission target's screen point (with the hold-over
/// for drop and lead a sniper would use). It is written to FILE.tmp and renamed, so a reader
/// never sees half a file. Nothing in the game reads it.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace qv::app {

class LayoutReport final : public EngineModule {
 public:
  explicit LayoutReport(std::string file) : file_(std::move(file)) {}
  void present(Engine& engine) override;

  /// The report of the frame on screen now (what the file gets).
  std::string describe(Engine& engine);

 private:
  std::string file_;
  // The target's walk, for the lead: its last body point and the smoothed velocity.
  const void* lastTarget_ = nullptr;
  Vec3 lastBody_{0.0f}, velocity_{0.0f};
  double lastSeen_ = -1.0;
  double lastWrite_ = -1.0;
  bool warned_ = false;
};

}  // namespace qv::app
