#pragma once
/// The scene that stands in for a play scene not built yet: it says so and takes the player back
/// to the menu's mission list, by its button (BackToMenu) or by the phone's back key (Escape on
/// a desktop). It has no mission: nothing scores, fails or pays there.
#include "platform/core/object.h"

namespace qv::game {

class PlaceholderScene : public Component {
  QV_COMPONENT(PlaceholderScene)
 public:
  /// Loads the menu (build index 0), opened on the mission list. Once per visit.
  void BackToMenu();

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 private:
  bool leaving_ = false;
};

}  // namespace qv::game
