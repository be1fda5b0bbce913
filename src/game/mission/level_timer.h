#pragma once
/// The reward count-up of a completed mission: times the mission from the component's
/// creation, fixes the time bonus once, stores reward + bonus in "cash" once, counts the total
/// up on the complete panel with a ticking sound, and freezes the game (time scale 0) when the
/// count reaches it. Reacts to GuiScript.completed; scenes without a reward row pay nothing.
#include <optional>

#include "game/shared_state.h"
#include "platform/core/scheduler.h"
#include "platform/ui/widgets.h"

namespace qv::game {

class LevelTimer : public Component {
  QV_COMPONENT(LevelTimer)
 public:
  struct Reward {
    int amount;
    float countRate;  ///< per second
  };
  /// The mission reward and count rate of a scene, or none (the modes, the menu).
  static std::optional<Reward> rewardFor(int buildIndex);
  /// Time bonus for a mission completed `seconds` after the component's creation.
  static int bonusFor(float seconds);

  float timer = 0;
  bool once = false;
  bool timeronce = false;
  Ref<Text> timerbonus;
  Ref<Text> totalreward;
  float temp = 0;
  Ref<SceneObject> countaudio;
  bool audioonce = false;

  void CountSoundOn();
  void CountSoundOff();
  void ScoreShow();
  /// Starts the bonus display routine (each time the component is enabled).
  void DisplayTime();

  void describe(Describer& d) override;
  void onCreate() override;
  void onEnable() override;
  void onFrame() override;

 private:
  Sequence displayLoop(unsigned generation);
  unsigned displayGeneration_ = 0;
};

}  // namespace qv::game
