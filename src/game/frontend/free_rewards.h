#pragma once
/// The free rewards of the menu: the reward wheel (SpinningWheel) and its lock clock
/// (DailyBonus), and the free-cash panel's buttons (FreePanelScript): 10 dollars every 60 s of
/// menu time, 30 dollars with a rewarded video every 150 s, and a spin of the wheel once the
/// lock has run 11 hours of wall-clock time since "timeHr".
#include <optional>
#include <string>
#include <string_view>

#include "game/shared_state.h"
#include "platform/ui/widgets.h"

namespace qv {
class AudioSource;
}

namespace qv::game {

/// The wheel's lock clock, the menu's hour countdown and the daily check.
class DailyBonus : public Component {
  QV_COMPONENT(DailyBonus)
 public:
  /// Length of the wheel's lock, seconds.
  static constexpr int kLockSeconds = 11 * 3600;

  int hrs = 11, minsHrs = 59, secs = 60, mins = 59;
  Ref<Text> hrstime;  ///< the wheel lock countdown "h : m : s"
  Ref<Text> time;     ///< the hour countdown "m : s"

  /// Once at creation: the daily check of "PlayDate".
  void dayCheck();
  /// Every frame: the hour countdown label from "time".
  void timeCheck();
  /// Every frame: unlocks the wheel 11 hours after "timeHr", else shows the time left.
  void On12HourCheck();

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;
};

/// What a wheel stop pays (by the wheel's angle).
struct WheelOutcome {
  enum class Kind { Cash, SpinAgain, EmptyLock, EmptyPlayDate, None };
  Kind kind = Kind::None;
  int cash = 0;
};
/// The segment under angle `z` (degrees, any value; taken modulo 360).
WheelOutcome wheelOutcomeAt(float z);

/// The reward wheel: spins on the physics step, slowing to a stop, and pays by its angle.
class SpinningWheel : public Component {
  QV_COMPONENT(SpinningWheel)
 public:
  bool spin = false;
  float timer = 0;  ///< spin time left, also the turning rate (degrees a step = timer x 1.5)
  Ref<SceneObject> Spinbutton;
  Ref<Text> reward;
  Ref<Text> CashReward;
  Ref<SceneObject> CashReward_Panel;

  void SpinFunction();
  /// The wheel's angle about its own z axis, 0 <= z < 360.
  float angle() const;

  void describe(Describer& d) override;
  void onCreate() override;
  void onPhysicsStep() override;

 private:
  void stop();
};

/// The free-cash panel's buttons.
class FreePanelScript : public Component {
  QV_COMPONENT(FreePanelScript)
 public:
  Ref<SceneObject> spinpanel;
  Ref<SceneObject> CashRewarded_Panel;
  Ref<Text> RewardGiven;
  Ref<AudioSource> buttonSound;

  void spinbutton();
  void backfromSpin();
  void BackFromSpin();
  /// The timed reward: 10 dollars, the countdown back to 60 s.
  void staticadd();
  /// The video reward: 30 dollars at the press, the countdown back to 150 s, time scale 1,
  /// and the rewarded video shown when the ad service has one ready.
  void ViewAd();

  void describe(Describer& d) override;

 private:
  void click();
};

}  // namespace qv::game
