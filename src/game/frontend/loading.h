#pragma once
/// The loading scene: waits kWaitSeconds of game time, showing a bar that fills over the
/// wait, then loads the build index the menu or a mission panel recorded in
/// shared().MainMenuScript.leveltoload (asked again every frame until the scene changes).
#include "game/shared_state.h"
#include "platform/ui/widgets.h"

namespace qv::game {

class Loading : public Component {
  QV_COMPONENT(Loading)
 public:
  static constexpr float kWaitSeconds = 5.0f;

  float timer = kWaitSeconds;  ///< seconds left
  Ref<Image> bar;              ///< optional: filled by the part of the wait that has passed
  Ref<Text> percent;           ///< optional: the same as "NN%"

  /// 0 at the start of the wait, 1 at its end.
  float progress() const;

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 private:
  void showProgress();
};

}  // namespace qv::game
