/*
 * Runs the menu's free rewards on saved timestamps and countdown values, paying cash straight into
 * the save. SpinFunction raises a flag, onPhysicsStep turns the wheel until its timer runs out,
 * and stop pays by the resting angle. A cash stop stamps "timeHr" and clears the shared LetsSpin
 * flag, which DailyBonus sets again once the stamp is 11 hours old. The two free-cash handlers
 * work apart from this, each adding a fixed sum and resetting its own countdown.
 */
#include "game/frontend/free_rewards.h"

#include <cmath>

#include "game/ads/ads_manager.h"
#include "game/frontend/menu_util.h"
#include "game/save/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/services/clock.h"

namespace qv::game {

using menu::setShown;
using menu::setText;

// ---- DailyBonus -------------------------------------------------------------------------------

void DailyBonus::describe(Describer& d) {
  Component::describe(d);
  d.field("hrs", hrs);
  d.field("minsHrs", minsHrs);
  d.field("secs", secs);
  d.field("mins", mins);
  d.field("hrstime", hrstime);
  d.field("time", time);
  d.method("dayCheck", &DailyBonus::dayCheck);
  d.method("timeCheck", &DailyBonus::timeCheck);
  d.method("On12HourCheck", &DailyBonus::On12HourCheck);
}

// The wheel starts locked on every creation; On12HourCheck opens it on a later frame if the lock
// has already run out. 59 minutes plus 60 seconds make the full hour that timeCheck counts down
// from.
void DailyBonus::onCreate() {
  mins = 59;
  secs = 60;
  hrs = 11;
  minsHrs = 59;
  shared().DailyBonus.LetsSpin = false;
  if (save::get(save::kFirst) != 1) save::set(save::kFirst, 1);
  dayCheck();
}

void DailyBonus::onFrame() {
  timeCheck();
  On12HourCheck();
}

// A gap under one day keeps the old stamp, so the gap goes on growing. A gap of 1 moves the stamp
// but keeps kD, a gap of 3 also zeroes kD, and a date that does not parse changes nothing.
void DailyBonus::dayCheck() {
  const LocalDateTime now = Clock::now();
  auto since = Clock::parse(save::get(save::kPlayDate));
  if (!since) return;
  const Elapsed e = elapsedBetween(*since, now);
  if (e.days <= 0) return;
  save::set(save::kPlayDate, Clock::format(now));
  if (e.days >= 2) save::set(save::kD, 0);
}

// With 10 minutes and 15 seconds elapsed the label reads "49 : 45".
void DailyBonus::timeCheck() {
  auto e = save::elapsedSince(save::kTime);
  if (!e) return;
  setText(time, std::to_string(mins - e->minutes) + " : " + std::to_string(secs - e->seconds));
}

// After 3 h 25 min 10 s, 12310 of the 39600 seconds are gone and 27290 remain, shown as "7 : 34 :
// 50". Without a stored time LetsSpin stays as it was.
void DailyBonus::On12HourCheck() {
  auto e = save::elapsedSince(save::kTimeHr);
  if (!e) return;
  // The lock runs on the whole time since "timeHr": days count, and an instant in the future
  // (the device clock set back) keeps the wheel locked until 11 hours after it.
  const int64_t left = int64_t(kLockSeconds) - e->totalSeconds;
  if (left <= 0) {
    shared().DailyBonus.LetsSpin = true;
    return;
  }
  setText(hrstime, std::to_string(left / 3600) + " : " + std::to_string(left % 3600 / 60) + " : " +
                       std::to_string(left % 60));
}

// ---- SpinningWheel ----------------------------------------------------------------------------

WheelOutcome wheelOutcomeAt(float z) {
  // fmod keeps the sign, so -10 needs the added turn to become 350, which pays 5.
  z = std::fmod(z, 360.0f);
  if (z < 0) z += 360.0f;
  using K = WheelOutcome::Kind;
  // Both bounds are exclusive, so the narrow gaps between segments, such as 14.5 or exactly 35,
  // match nothing and end as None.
  auto in = [z](float lo, float hi) { return z > lo && z < hi; };
  if (z > 344 || z < 14) return {K::Cash, 5};
  if (in(15, 35)) return {K::SpinAgain, 0};
  if (in(36, 66)) return {K::Cash, 10};
  if (in(67, 97)) return {K::EmptyLock, 0};
  if (in(98, 128)) return {K::Cash, 15};
  if (in(129, 159)) return {K::SpinAgain, 0};
  if (in(160, 190)) return {K::Cash, 20};
  if (in(191, 221)) return {K::EmptyPlayDate, 0};
  if (in(222, 252)) return {K::Cash, 25};
  if (in(253, 283)) return {K::SpinAgain, 0};
  if (in(284, 314)) return {K::Cash, 30};
  if (in(315, 343)) return {K::EmptyLock, 0};
  return {K::None, 0};
}

void SpinningWheel::describe(Describer& d) {
  Component::describe(d);
  d.field("spin", spin);
  d.field("timer", timer);
  d.field("Spinbutton", Spinbutton);
  d.field("reward", reward);
  d.field("CashReward", CashReward);
  d.field("CashReward_Panel", CashReward_Panel);
  d.method("SpinFunction", &SpinningWheel::SpinFunction);
}

void SpinningWheel::onCreate() {
  timer = float(random().range(2, 5));
}

void SpinningWheel::SpinFunction() {
  spin = true;
}

float SpinningWheel::angle() const {
  float z = std::fmod(object()->transform().localEuler().z, 360.0f);
  if (z < 0) z += 360.0f;
  return z;
}

// The timer is both time left and speed, so the resting angle follows from its start value and the
// starting angle. With a step of 0.02 s, a timer of 2 turns the wheel about 148.5 degrees.
void SpinningWheel::onPhysicsStep() {
  if (!spin) return;
  if (timer > 0) {
    timer -= clocks().physicsStep;
    object()->transform().rotate(Vec3(0, 0, timer * 1.5f));
  }
  // Tested again after the decrement, so the wheel pays in the very step its time runs out. The
  // reload readies the next spin whatever the outcome.
  if (timer <= 0) {
    stop();
    timer = float(random().range(4, 7));
    logInfo("reward");
  }
}

void SpinningWheel::stop() {
  const WheelOutcome out = wheelOutcomeAt(angle());
  using K = WheelOutcome::Kind;
  switch (out.kind) {
    case K::Cash: {
      save::addInt(save::kCash, out.cash);
      const std::string amount = std::to_string(out.cash) + "$";
      setText(reward, amount);
      save::set(save::kSpinTimer, 250.0f);
      setText(CashReward, "You Have Been Rewarded " + amount + " Cash !!!");
      // Must be cleared here: the caller reloads the timer, and a raised flag would set the wheel
      // turning towards another payout.
      spin = false;
      save::writeNow(save::kTimeHr);
      shared().DailyBonus.LetsSpin = false;
      setShown(CashReward_Panel, true);
      setShown(Spinbutton, false);
      break;
    }
    // The flag stays raised, so the reloaded timer sets the wheel turning again without a press.
    case K::SpinAgain:
      setShown(Spinbutton, false);
      break;
    case K::EmptyLock:
    case K::EmptyPlayDate:
      save::set(save::kSpinTimer, 250.0f);
      // EmptyLock restarts the 11-hour lock; EmptyPlayDate stamps the date that dayCheck reads.
      save::writeNow(out.kind == K::EmptyLock ? save::kTimeHr : save::kPlayDate);
      shared().DailyBonus.LetsSpin = false;
      spin = false;
      setShown(Spinbutton, false);
      break;
    case K::None:
      break;
  }
}

// ---- FreePanelScript --------------------------------------------------------------------------

void FreePanelScript::describe(Describer& d) {
  Component::describe(d);
  d.field("spinpanel", spinpanel);
  d.field("CashRewarded_Panel", CashRewarded_Panel);
  d.field("RewardGiven", RewardGiven);
  d.field("buttonSound", buttonSound);
  d.method("spinbutton", &FreePanelScript::spinbutton);
  d.method("backfromSpin", &FreePanelScript::backfromSpin);
  d.method("BackFromSpin", &FreePanelScript::BackFromSpin);
  d.method("staticadd", &FreePanelScript::staticadd);
  d.method("ViewAd", &FreePanelScript::ViewAd);
}

void FreePanelScript::click() {
  if (buttonSound) buttonSound->play();
}

void FreePanelScript::spinbutton() {
  click();
  setShown(spinpanel, true);
}

void FreePanelScript::backfromSpin() {
  click();
  setShown(spinpanel, false);
}

void FreePanelScript::BackFromSpin() {
  backfromSpin();
}

void FreePanelScript::staticadd() {
  click();
  save::addInt(save::kCash, 10);
  save::set(save::kStaticTimer, 60.0f);
  setShown(CashRewarded_Panel, true);
  setText(RewardGiven, "You Have Been Rewarded 10$ Cash !!!");
}

void FreePanelScript::ViewAd() {
  click();
  // The cash is added before the ad manager is asked for, so it does not depend on a video being
  // shown.
  save::addInt(save::kCash, 30);
  save::set(save::kRewardedTimer, 150.0f);
  setShown(CashRewarded_Panel, true);
  setText(RewardGiven, "You Have Been Rewarded 30$ Cash !!!");
  clocks().timeScale = 1;
  if (Ads_Manager* ads = Ads_Manager::Instance()) ads->ShowRewardedVideo();
}

}  // namespace qv::game
