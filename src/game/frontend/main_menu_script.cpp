/*
 * Drives the menu by polling. Most handlers only show or hide panels or change the two selection
 * numbers, counter and levelcounter; onFrame then rebuilds labels, tints and play buttons from
 * those numbers, so a text or tint set in a handler would be overwritten by the next refresh that
 * covers it. onCreate sets the starting panels and clears both selections. The result passed on is
 * shared().MainMenuScript.leveltoload, which stays in shared state while the rifle panel is open.
 * Cash, reward countdowns and mission unlocks are read from the save store rather than kept in
 * members.
 */
#include "game/frontend/main_menu_script.h"

#include <string>

#include "game/frontend/briefings.h"
#include "game/frontend/free_rewards.h"
#include "game/frontend/menu_util.h"
#include "game/mission/hud_text.h"
#include "game/save/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/services/config.h"
#include "platform/services/services.h"

namespace qv::game {

using menu::setShown;
using menu::setText;
using menu::setTint;

// Exposes the fields and the handlers under string names. A new handler needs a line in the second
// block as well as its declaration, or it cannot be found by name.
void MainMenuScript::describe(Describer& d) {
  Component::describe(d);
  d.field("SplashScreen", SplashScreen);
  d.field("MainUI", MainUI);
  d.field("settingsui", settingsui);
  d.field("QuitUI", QuitUI);
  d.field("ModeUI", ModeUI);
  d.field("LevelsUI", LevelsUI);
  d.field("FG", FG);
  d.field("gunsui", gunsui);
  d.field("freecashpanel", freecashpanel);
  d.field("CashReward_Panel", CashReward_Panel);
  d.field("SPinPanel", SPinPanel);
  d.field("counter", counter);
  d.field("modetitel", modetitel);
  d.field("modedetails", modedetails);
  d.field("highscoretitle", highscoretitle);
  d.field("FreeScore", FreeScore);
  d.field("SurvivalTimer", SurvivalTimer);
  d.field("modefinalbuton", modefinalbuton);
  d.field("modecash", modecash);
  d.field("freebutton", freebutton);
  d.field("levelsbutton", levelsbutton);
  d.field("survivalbutton", survivalbutton);
  d.field("modetonext", modetonext);
  d.field("levelcounter", levelcounter);
  d.field("buttons", buttons);
  d.field("levelbuttons", levelbuttons);
  d.field("locks", locks);
  d.field("levelname", levelname);
  d.field("leveldetails", leveldetails);
  d.field("leveltitle", leveltitle);
  d.field("subleveltext", subleveltext);
  d.field("levelcash", levelcash);
  d.field("LevelPLaytButton", LevelPLaytButton);
  d.field("Loadlevelbtn", Loadlevelbtn);
  d.field("scroll", scroll);
  d.field("totalcash", totalcash);
  d.field("moneyy", moneyy);
  d.field("volume", volume);
  d.field("buttonSound", buttonSound);
  d.field("flare", flare);
  d.field("set1", set1);
  d.field("set2", set2);
  d.field("spin", spin);
  d.field("staticb", staticb);
  d.field("rewarded", rewarded);
  d.field("spintimer", spintimer);
  d.field("statictimer", statictimer);
  d.field("rewardedtimer", rewardedtimer);
  d.field("spins", spins);
  d.field("statics", statics);
  d.field("rewardeds", rewardeds);

  d.method("Play", &MainMenuScript::Play);
  d.method("Backfrommode", &MainMenuScript::Backfrommode);
  d.method("Free", &MainMenuScript::Free);
  d.method("Levels", &MainMenuScript::Levels);
  d.method("Survival", &MainMenuScript::Survival);
  d.method("modenext", &MainMenuScript::modenext);
  d.method("modeback", &MainMenuScript::modeback);
  d.method("ModeNext", &MainMenuScript::ModeNext);
  d.method("one", &MainMenuScript::one);
  d.method("two", &MainMenuScript::two);
  d.method("three", &MainMenuScript::three);
  d.method("four", &MainMenuScript::four);
  d.method("five", &MainMenuScript::five);
  d.method("six", &MainMenuScript::six);
  d.method("seven", &MainMenuScript::seven);
  d.method("eight", &MainMenuScript::eight);
  d.method("nine", &MainMenuScript::nine);
  d.method("ten", &MainMenuScript::ten);
  d.method("eleven", &MainMenuScript::eleven);
  d.method("twelve", &MainMenuScript::twelve);
  d.method("thirteen", &MainMenuScript::thirteen);
  d.method("fourteen", &MainMenuScript::fourteen);
  d.method("fifteen", &MainMenuScript::fifteen);
  d.method("sixteen", &MainMenuScript::sixteen);
  d.method("seventeen", &MainMenuScript::seventeen);
  d.method("eighten", &MainMenuScript::eighten);
  d.method("ninteen", &MainMenuScript::ninteen);
  d.method("twenty", &MainMenuScript::twenty);
  d.method("LevelCounternext", &MainMenuScript::LevelCounternext);
  d.method("LevelCounterPrevious", &MainMenuScript::LevelCounterPrevious);
  d.method("MainPLayButton", &MainMenuScript::MainPLayButton);
  d.method("backtomode", &MainMenuScript::backtomode);
  d.method("BackToMain", &MainMenuScript::BackToMain);
  d.method("GunsBack", &MainMenuScript::GunsBack);
  d.method("backtolevels", &MainMenuScript::backtolevels);
  d.method("Settings", &MainMenuScript::Settings);
  d.method("Backtomain", &MainMenuScript::Backtomain);
  d.method("QuitButton", &MainMenuScript::QuitButton);
  d.method("QuitMenuNoButton", &MainMenuScript::QuitMenuNoButton);
  d.method("QuitMenuYesButton", &MainMenuScript::QuitMenuYesButton);
  d.method("RateUS", &MainMenuScript::RateUS);
  d.method("PrivacyPolicy", &MainMenuScript::PrivacyPolicy);
  d.method("MoreGamesButton", &MainMenuScript::MoreGamesButton);
  d.method("ad1Button", &MainMenuScript::ad1Button);
  d.method("ad2Button", &MainMenuScript::ad2Button);
  d.method("SplashScreenShow", &MainMenuScript::SplashScreenShow);
  d.method("SplashScreenHide", &MainMenuScript::SplashScreenHide);
  d.method("freepanel", &MainMenuScript::freepanel);
  d.method("backfromfree", &MainMenuScript::backfromfree);
  d.method("CashRewardExit", &MainMenuScript::CashRewardExit);
}

// ---- Creation ---------------------------------------------------------------------------------

void MainMenuScript::onCreate() {
  auto& s = shared();
  clocks().timeScale = 1;
  services::setKeepAwake(true);
  save::set(save::kActive, 1);
  // The hide is requested by name, so this string has to stay in step with the name given in
  // describe().
  if (s.MainMenuScript.splashcheck) {
    SplashScreenShow();
    callLater("SplashScreenHide", kSplashSeconds);
  }
  if (s.MainMenuScript.levelsMenu && scroll) scroll->setEnabled(true);
  // Any value other than 1 counts as a first run, which stamps the stored times and starts the two
  // countdowns at 60 and 150. The flag is written last, so a run cut short inside this block
  // repeats it instead of leaving the timers unset.
  if (save::get(save::kFirstTimer) != 1) {
    save::writeNow(save::kPlayDate);
    save::writeNow(save::kTime);
    save::writeNow(save::kTimeHr);
    save::set(save::kStaticTimer, 60.0f);
    save::set(save::kRewardedTimer, 150.0f);
    save::set(save::kFirstTimer, 1);
  }
  // Both selections are described fields, so this also drops any value that the scene data gave
  // them.
  counter = 0;
  // Re-arms the single jump to the mission list that onFrame makes when GuiScript.nextbool is set.
  s.MainMenuScript.once = false;
  levelcounter = 0;
  // onFrame copies the slider to the audio system, so this also brings each menu visit back to
  // full volume.
  if (volume) volume->setValue(1.0f);
  setShown(MainUI, true);
  setShown(ModeUI, false);
  setShown(LevelsUI, false);
  setShown(QuitUI, false);
  const std::string cash = std::to_string(save::get(save::kCash));
  setText(totalcash, cash);
  setText(modecash, cash);
  setText(levelcash, cash);
  warnShortLists();
}

// Only reports. The loops that use these lists check the index themselves, so a short list costs
// the missing visuals and not an out-of-range access. The locks list needs one entry fewer because
// mission 1 has no badge.
void MainMenuScript::warnShortLists() {
  auto warn = [this](const char* list, size_t have, size_t need) {
    if (have < need)
      logWarning("MainMenuScript on ", object()->name(), ": ", list, " lists ", have, " of ", need,
                 " entries; the missions without one are skipped");
  };
  warn("buttons", buttons.size(), kMissionCount);
  warn("levelbuttons", levelbuttons.size(), kMissionCount);
  warn("locks", locks.size(), kMissionCount - 1);
}

// ---- Every frame ------------------------------------------------------------------------------

void MainMenuScript::onFrame() {
  auto& s = shared();
  // Missions must be refreshed before modes, since both can write leveltoload. With mission 4
  // highlighted and counter at 1, the mission pass stores that mission's scene and the mode pass
  // then replaces it with kFreeModeScene, so the chosen mode wins.
  refreshRewards();
  refreshMissions();
  refreshModes();

  // The turns are per frame and not scaled by frame time, so their speed follows the frame rate.
  // The two sets turn against each other at the same rate.
  if (flare) flare->transform().rotate(Vec3(0, 0, 2.5f));
  setText(moneyy, std::to_string(save::get(save::kCash)));
  if (set1) set1->transform().rotate(Vec3(0, 0, 2.0f));
  if (set2) set2->transform().rotate(Vec3(0, 0, -2.0f));

  // The slider is the source of the global volume: while the menu has one, a volume set elsewhere
  // lasts only until this line runs again.
  if (volume)
    if (auto* audio = Engine::get().module<AudioSystem>()) audio->setVolume(volume->value());
  if (scroll) scroll->setEnabled(true);

  // nextbool is not cleared here, so without the once flag the list would be forced open again on
  // every frame and the player could not leave it. The mode stays 0 after this jump, which
  // GunsBack treats like Contracts.
  if (s.GuiScript.nextbool && !s.MainMenuScript.once) {
    setShown(FG, true);
    setShown(MainUI, false);
    setShown(LevelsUI, true);
    s.MainMenuScript.once = true;
  }
  // Badges are only hidden here, never shown, so a locked mission relies on its badge being
  // visible in the scene already. The index is offset by the first locked mission: mission 5 uses
  // locks[3].
  for (int n = save::kFirstLockedMission; n <= save::kLastMission; ++n) {
    const size_t i = size_t(n - save::kFirstLockedMission);
    if (i < locks.size() && save::missionUnlocked(n)) setShown(locks[i], false);
  }
}

// The remaining times live in the save store, so they carry over from one menu visit to the next.
// They keep falling below zero once they run out, which is why readiness is tested with <= 0 and
// not with equality.
void MainMenuScript::refreshRewards() {
  const float dt = clocks().frameTime;
  const float spinLeft = save::get(save::kSpinTimer) - dt;
  save::set(save::kSpinTimer, spinLeft);
  const float staticLeft = save::get(save::kStaticTimer) - dt;
  save::set(save::kStaticTimer, staticLeft);
  const float rewardedLeft = save::get(save::kRewardedTimer) - dt;
  save::set(save::kRewardedTimer, rewardedLeft);

  setText(statictimer, fixedText(staticLeft, 0));
  setText(rewardedtimer, fixedText(rewardedLeft, 0));

  // Puts one reward row in one of two states: the button usable with countdown and caption hidden,
  // or the button disabled with both visible.
  auto offer = [](Ref<Button>& button, Ref<Text>& countdown, Ref<SceneObject>& caption, bool available) {
    if (button) button->interactable = available;
    setShown(countdown, !available);
    setShown(caption, !available);
  };
  // The spin row differs from the other two: its availability comes from DailyBonus.LetsSpin and
  // not from the timer counted down above, and its countdown text is not written in this method.
  offer(spin, spintimer, spins, shared().DailyBonus.LetsSpin);
  offer(staticb, statictimer, statics, staticLeft <= 0);
  offer(rewarded, rewardedtimer, rewardeds, rewardedLeft <= 0);
}

// Redraws every mission on every frame from levelcounter alone. No record of the previous
// selection is needed, because each mission that is not selected is set back to white and its own
// object hidden in the same pass.
void MainMenuScript::refreshMissions() {
  auto& s = shared();
  // No table entry has number 0, so the loop below would find no match and leave the previous
  // texts standing; the prompts are therefore written here.
  if (levelcounter == 0) {
    setShown(LevelPLaytButton, false);
    setText(levelname, "Select level");
    setText(leveldetails, "Select level");
    setText(leveltitle, "Select level");
  }
  for (const MissionInfo& m : missions()) {
    const size_t i = size_t(m.number - 1);
    Image* button = i < buttons.size() ? buttons[i].get() : nullptr;
    Ref<SceneObject> none;
    Ref<SceneObject>& own = i < levelbuttons.size() ? levelbuttons[i] : none;
    if (levelcounter == m.number) {
      setTint(button, selectedMissionTint());
      setText(levelname, m.name);
      setText(leveldetails, m.briefing);
      setText(leveltitle, m.title);
      setText(subleveltext, m.objective);
      setShown(own, true);
      // A locked mission can still be highlighted and its briefing read, but it gets no play
      // button and does not touch leveltoload.
      if (save::missionUnlocked(m.number)) {
        setShown(LevelPLaytButton, true);
        // The scene comes from the table because it does not follow from the mission number:
        // missions 6 and 11 sit at scenes 22 and 23, outside the run of the others.
        s.MainMenuScript.leveltoload = m.scene;
      } else {
        setShown(LevelPLaytButton, false);
      }
    } else {
      setTint(button, Color::white());
      setShown(own, false);
    }
  }
}

void MainMenuScript::refreshModes() {
  auto& s = shared();
  if (counter == 0) {
    setText(modedetails, "Select <color=green>Mode</color>");
    setShown(highscoretitle, false);
    setShown(modetonext, false);
  } else {
    setShown(modetonext, true);
  }
  // All three tints are recomputed from counter together, so at most one button is marked and no
  // handler has to clear the old one.
  setTint(freebutton.get(), counter == 1 ? chosenModeTint() : Color::white());
  setTint(levelsbutton.get(), counter == 2 ? chosenModeTint() : Color::white());
  setTint(survivalbutton.get(), counter == 3 ? chosenModeTint() : Color::white());
  switch (counter) {
    case 1:
      // Written here as well as in Free(), because modenext and modeback reach this mode by
      // changing counter alone.
      s.MainMenuScript.leveltoload = kFreeModeScene;
      setText(modetitel, "Free Mode");
      setText(
          modedetails,
          "<color=red>No  health ,  Limited  time </color>,   earn  as  much  cash  as  you  can  in  the  "
          "given  time  !!!");
      setText(FreeScore, std::to_string(save::get(save::kFreeScore)));
      setShown(highscoretitle, true);
      setText(highscoretitle, "high score");
      break;
    // Contracts does not write leveltoload: the scene depends on the mission, and refreshMissions
    // has already stored it when an unlocked one is highlighted.
    case 2:
      setText(modetitel, "Contracts");
      setText(modedetails,
              "Start  your  career  as  a  professional  <color=red> Sniper  Hitman</color> !!!");
      setShown(highscoretitle, false);
      break;
    case 3:
      s.MainMenuScript.leveltoload = kSurvivalScene;
      setText(modetitel, "Survival");
      setText(modedetails,
              "<color=red>No  time  limit</color>,  Survie  the  incoming  enemies  for  as  long  as  you  "
              "can !!!");
      setText(SurvivalTimer, fixedText(save::get(save::kTimer), 0) + "  sec");
      setShown(highscoretitle, true);
      setText(highscoretitle, "max  survived  time");
      break;
    default:
      break;
  }
  if (counter >= 1 && counter <= 3) setText(modefinalbuton, "NEXT");
  // The best result of the chosen open mode: the score in Free mode, the time in Survival
  // (the two labels share one place on the panel).
  if (FreeScore) FreeScore->setEnabled(counter == 1);
  if (SurvivalTimer) SurvivalTimer->setEnabled(counter == 3);
}

// ---- Handlers ---------------------------------------------------------------------------------

void MainMenuScript::click() {
  // The sound is optional, so handlers can call this without checking for it.
  if (buttonSound) buttonSound->play();
}

void MainMenuScript::Play() {
  setShown(ModeUI, true);
  setShown(MainUI, false);
  click();
}

void MainMenuScript::Backfrommode() {
  click();
  setShown(ModeUI, false);
  setShown(MainUI, true);
}

void MainMenuScript::Free() {
  shared().MainMenuScript.leveltoload = kFreeModeScene;
  counter = 1;
}

void MainMenuScript::Levels() {
  click();
  counter = 2;
}

void MainMenuScript::Survival() {
  shared().MainMenuScript.leveltoload = kSurvivalScene;
  counter = 3;
  click();
}

// Stops at the last mode instead of wrapping round: from no choice, presses give 1, 2, 3 and then
// stay at 3. Labels and leveltoload follow in refreshModes.
void MainMenuScript::modenext() {
  click();
  if (counter < 3) ++counter;
}

void MainMenuScript::modeback() {
  click();
  // Stepping back with no mode chosen keeps none chosen.
  if (counter > 1) --counter;
}

// Free mode and Survival have a fixed scene and go straight to the rifle panel. Anything else,
// including no mode chosen, goes to the mission list, where Loadlevelbtn stays hidden until
// selectMission is given an unlocked mission.
void MainMenuScript::ModeNext() {
  if (counter == 1 || counter == 3) {
    setShown(FG, false);
    setShown(ModeUI, false);
    setShown(gunsui, true);
  } else {
    setShown(FG, true);
    setShown(ModeUI, false);
    setShown(LevelsUI, true);
    setShown(Loadlevelbtn, false);
  }
}

// Stores the number and sets Loadlevelbtn at once; texts, tint and leveltoload change only when
// refreshMissions next runs. Code that calls this must not expect the new scene index to be
// recorded on return.
void MainMenuScript::selectMission(int n) {
  click();
  levelcounter = n;
  setShown(Loadlevelbtn, save::missionUnlocked(n));
}

// These handlers take no argument, so each mission has its own with a fixed number. The spellings
// eighten and ninteen are also the names registered in describe(), so a rename has to cover both
// places and whatever refers to them by name.
void MainMenuScript::one() {
  selectMission(1);
}
void MainMenuScript::two() {
  selectMission(2);
}
void MainMenuScript::three() {
  selectMission(3);
}
void MainMenuScript::four() {
  selectMission(4);
}
void MainMenuScript::five() {
  selectMission(5);
}
void MainMenuScript::six() {
  selectMission(6);
}
void MainMenuScript::seven() {
  selectMission(7);
}
void MainMenuScript::eight() {
  selectMission(8);
}
void MainMenuScript::nine() {
  selectMission(9);
}
void MainMenuScript::ten() {
  selectMission(10);
}
void MainMenuScript::eleven() {
  selectMission(11);
}
void MainMenuScript::twelve() {
  selectMission(12);
}
void MainMenuScript::thirteen() {
  selectMission(13);
}
void MainMenuScript::fourteen() {
  selectMission(14);
}
void MainMenuScript::fifteen() {
  selectMission(15);
}
void MainMenuScript::sixteen() {
  selectMission(16);
}
void MainMenuScript::seventeen() {
  selectMission(17);
}
void MainMenuScript::eighten() {
  selectMission(18);
}
void MainMenuScript::ninteen() {
  selectMission(19);
}
void MainMenuScript::twenty() {
  selectMission(20);
}

// Steps through locked missions too and stops at the last one; from no selection the first press
// highlights mission 1. Whether the mission can be played is decided in refreshMissions.
void MainMenuScript::LevelCounternext() {
  click();
  if (levelcounter < kMissionCount) ++levelcounter;
}

void MainMenuScript::LevelCounterPrevious() {
  click();
  // Stepping back with no mission highlighted keeps none highlighted.
  if (levelcounter > 1) --levelcounter;
}

// Only swaps panels. The scene to load is already in leveltoload and has to stay there while the
// rifle is being chosen.
void MainMenuScript::MainPLayButton() {
  setShown(FG, false);
  setShown(gunsui, true);
}

// Leaves counter and levelcounter alone, so the mode is still marked and the mission still
// highlighted when the player comes back.
void MainMenuScript::backtomode() {
  click();
  setShown(FG, false);
  setShown(LevelsUI, false);
  setShown(ModeUI, true);
}

// Differs from Backtomain below only in letter case: this one leaves the mode and mission panels,
// the other closes the settings. Take care which of the two a button is bound to.
void MainMenuScript::BackToMain() {
  click();
  setShown(ModeUI, false);
  setShown(LevelsUI, false);
  setShown(MainUI, true);
}

// Makes the same test on counter as ModeNext, so that the player returns to the panel the rifle
// shop was entered from. A new mode has to be added to both.
void MainMenuScript::GunsBack() {
  click();
  if (counter == 1 || counter == 3) {
    setShown(gunsui, false);
    setShown(ModeUI, true);
  } else {
    setShown(FG, true);
    setShown(gunsui, false);
    setShown(LevelsUI, true);
  }
}

void MainMenuScript::backtolevels() {
  click();
  setShown(gunsui, false);
  setShown(LevelsUI, true);
}

void MainMenuScript::Settings() {
  click();
  setShown(settingsui, true);
}

// Settings() opens its panel without hiding the main one, so closing it is enough to uncover the
// main panel.
void MainMenuScript::Backtomain() {
  click();
  setShown(settingsui, false);
}

void MainMenuScript::QuitButton() {
  click();
  setShown(QuitUI, true);
}

// QuitButton changes neither the time scale nor the main panel. Restoring both here means the menu
// is running and visible whatever state the dialog was opened in.
void MainMenuScript::QuitMenuNoButton() {
  click();
  clocks().timeScale = 1;
  setShown(QuitUI, false);
  setShown(MainUI, true);
}

void MainMenuScript::QuitMenuYesButton() {
  click();
  services::quit();
}

// The addresses are looked up by configuration key, here and in the link handlers below, so
// changing one means changing the configuration and not this code.
void MainMenuScript::RateUS() {
  click();
  services::openUrl(Config::get().text("urls.rate"));
}

void MainMenuScript::PrivacyPolicy() {
  click();
  services::openUrl(Config::get().text("urls.privacy"));
}

void MainMenuScript::MoreGamesButton() {
  services::openUrl(Config::get().text("urls.moreGames"));
}

void MainMenuScript::ad1Button() {
  services::openUrl(Config::get().text("urls.ad1"));
}

void MainMenuScript::ad2Button() {
  services::openUrl(Config::get().text("urls.ad2"));
}

void MainMenuScript::SplashScreenShow() {
  setShown(SplashScreen, true);
}

void MainMenuScript::SplashScreenHide() {
  setShown(SplashScreen, false);
}

void MainMenuScript::freepanel() {
  click();
  setShown(freecashpanel, true);
}

void MainMenuScript::backfromfree() {
  click();
  setShown(freecashpanel, false);
}

// One exit serves both cases: a reward shown on its own, and one shown while the spin panel is up,
// which is then closed along with it.
void MainMenuScript::CashRewardExit() {
  click();
  if (SPinPanel && SPinPanel->selfActive()) setShown(SPinPanel, false);
  setShown(CashReward_Panel, false);
}

}  // namespace qv::game
