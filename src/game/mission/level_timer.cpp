/*
 * Times the mission and, on frames where the shared completed flag is up, fixes a speed bonus,
 * pays reward plus bonus into the saved cash and counts the sum up on screen. The bonus has to be
 * set before the reward is added, so onFrame keeps that order, and its once flags stop later
 * frames from repeating either step. When the count arrives, the game clock is stopped. A separate
 * sequence, restarted at each enable, keeps the bonus text current.
 */
#include "game/mission/level_timer.h"

#include "game/mission/gui_script.h"
#include "game/mission/hud_text.h"
#include "game/save/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace qv::game {

// The pay rises by 1000 a scene from 8 to 10 and again from 11 to 19: scene 9 gives 8900, scene 15
// gives 14900. Scenes 1, 2 and 21 give none, and onFrame then neither pays nor freezes the game.
std::optional<LevelTimer::Reward> LevelTimer::rewardFor(int buildIndex) {
  switch (buildIndex) {
    case 3:
      return Reward{2900, 500};
    case 4:
      return Reward{3900, 600};
    case 5:
      return Reward{4900, 700};
    case 6:
      return Reward{5900, 800};
    case 7:
      return Reward{6900, 900};
    case 8:
    case 9:
    case 10:
      return Reward{7900 + (buildIndex - 8) * 1000, 1000};
    case 20:
      return Reward{19900, 1200};
    case 22:
      return Reward{20900, 1100};
    case 23:
      return Reward{21900, 1400};
    default:
      if (buildIndex >= 11 && buildIndex <= 19) return Reward{10900 + (buildIndex - 11) * 1000, 1100};
      return std::nullopt;
  }
}

// The limits belong to the faster band: exactly 15 s still earns 100, and exactly 30 s earns 50.
int LevelTimer::bonusFor(float seconds) {
  if (seconds <= 15) return 100;
  if (seconds <= 30) return 50;
  return 25;
}

void LevelTimer::describe(Describer& d) {
  Component::describe(d);
  d.field("timer", timer);
  d.field("once", once);
  d.field("timeronce", timeronce);
  d.field("timerbonus", timerbonus);
  d.field("totalreward", totalreward);
  d.field("temp", temp);
  d.field("countaudio", countaudio);
  d.field("audioonce", audioonce);
  d.method("CountSoundOn", &LevelTimer::CountSoundOn);
  d.method("CountSoundOff", &LevelTimer::CountSoundOff);
  d.method("ScoreShow", &LevelTimer::ScoreShow);
  d.method("DisplayTime", &LevelTimer::DisplayTime);
}

void LevelTimer::onCreate() {
  Engine::get().clocks().timeScale = 1;
  shared().resetByLevelTimer();
  timer = 0;
  once = timeronce = audioonce = false;
  temp = 0;
}

void LevelTimer::onEnable() {
  DisplayTime();
}

void LevelTimer::DisplayTime() {
  // The raised number makes a loop that is still waiting end at its next check, so two loops never
  // go on writing the text side by side.
  Engine::get().startSequence(this, displayLoop(++displayGeneration_));
}

Sequence LevelTimer::displayLoop(unsigned generation) {
  const auto& s = shared();
  // One routine at a time: a newer start, or the component going off, ends this one.
  while (generation == displayGeneration_ && enabledAndActive()) {
    if (s.GuiScript.completed && s.GuiScript.failed) co_return;
    co_await waitSeconds(0.1f);
    if (generation != displayGeneration_) co_return;
    if (Text* t = timerbonus.get()) t->text = std::to_string(s.LevelTimer.bonus);
    co_await waitFrame();
  }
}

void LevelTimer::CountSoundOn() {
  if (SceneObject* o = countaudio.get())
    if (auto* src = o->get<AudioSource>()) src->play();
}

void LevelTimer::CountSoundOff() {
  if (SceneObject* o = countaudio.get())
    if (auto* src = o->get<AudioSource>()) src->stop();
}

void LevelTimer::ScoreShow() {
  logInfo("ScoreActive");
  save::addInt(save::kCash, shared().LevelTimer.totalcash);
}

void LevelTimer::onFrame() {
  auto& s = shared();
  Clocks& clocks = Engine::get().clocks();
  const bool completed = s.GuiScript.completed;
  // 1. Timer and bonus.
  if (!(completed && s.GuiScript.failed)) timer += clocks.frameTime;
  if (completed) {
    logInfo("complete ", "True");
    if (!timeronce) {
      // Taken on the first completed frame, because the timer can run on afterwards and would pull
      // the bonus down.
      s.LevelTimer.bonus = bonusFor(timer);
      timeronce = true;
    }
  }
  // 2. Reward and count-up.
  const auto* gui = dynamic_cast<GuiScript*>(s.GuiScript.Instance.get());
  const int level = gui ? gui->currentlevelno : scene().buildIndex();
  if (auto reward = rewardFor(level); completed && reward) {
    if (!once) {
      // Scene 3 finished in 12 s pays 2900 + 100 = 3000, which the display reaches in about 6 s at
      // 500 a second. The save gets the whole sum at once, so leaving during the count loses
      // nothing.
      s.LevelTimer.totalcash = reward->amount + s.LevelTimer.bonus;
      save::addInt(save::kCash, s.LevelTimer.totalcash);
      once = true;
    }
    const float total = float(s.LevelTimer.totalcash);
    if (!(temp > total)) {
      temp += clocks.frameTime * reward->countRate;
      if (!audioonce) {
        callLater("CountSoundOn", 2.5f);
        audioonce = true;
      }
      if (Text* t = totalreward.get()) t->text = fixedText(temp, 1);
    }
    if (temp >= total) {
      temp = total;  // the last step may pass the total; show what was paid
      if (Text* t = totalreward.get()) t->text = fixedText(temp, 0);
      clocks.timeScale = 0;
    }
  }
  // 3. Silence while frozen or paused.
  if (clocks.timeScale == 0) callLater("CountSoundOff", 0);
}

}  // namespace qv::game
