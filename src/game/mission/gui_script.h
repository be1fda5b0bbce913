#pragma once
/// The scene's outcome component, reduced to what a kill needs until the mission-outcome work
/// replaces it: it makes itself GuiScript.Instance at creation (resetting the outcome flags) and
/// runs the completion check against the scene's score threshold. Panels, cash, unlocking and
/// the delayed steps of a completed mission are not here yet.
#include "game/shared_state.h"

namespace qv::game {

class GuiScript : public OutcomeComponent {
  QV_COMPONENT(GuiScript)
 public:
  /// Score at which the scene of `buildIndex` completes; a very large number when it never does
  /// by score (menu, loading, survival).
  static int completionScore(int buildIndex);

  /// Completes the mission (GuiScript.completed, "Completed") when the score reaches the
  /// scene's threshold or a mission script raised completed. Logs "complete" with the result.
  void ComlpleteFuction() override;
  /// With GuiScript.failed raised: logs "over" and lowers it. Otherwise nothing.
  void FailFuction() override;

  void onCreate() override;
  void onRemove() override;
};

}  // namespace qv::game
