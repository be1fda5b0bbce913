#pragma once
/// The menu scene's one driver: the splash, the main panel with its settings and quit dialogs,
/// the mode panel (Free mode, Contracts, Survival), the mission list with its twenty missions
/// and briefings, the hand-over to the rifle shop, the free-reward countdowns and buttons, the
/// decorations and the volume slider. It records the build index the loading scene loads next
/// in shared().MainMenuScript.leveltoload.
///
/// Scene indices: 0 menu, 1 survival, 2 free mode, 3..20 missions 1-5 and 7-19, 21 loading,
/// 22 mission 6, 23 mission 11 (briefings.h holds the mission table).
///
/// Panels are only shown and hidden; several may be up at once. Mode (`counter`) and
/// selection (`levelcounter`) live as long as the menu scene: each visit starts with none.
#include <string>
#include <vector>

#include "game/shared_state.h"
#include "platform/ui/widgets.h"

namespace qv {
class AudioSource;
}

namespace qv::game {

class MainMenuScript : public Component {
  QV_COMPONENT(MainMenuScript)
 public:
  static constexpr int kMenuScene = 0;
  static constexpr int kSurvivalScene = 1;
  static constexpr int kFreeModeScene = 2;
  static constexpr int kLoadingScene = 21;
  /// How long the splash stays up at the first menu of a run, seconds.
  static constexpr float kSplashSeconds = 4.0f;
  /// Tints: a chosen mode button, a selected mission button; white for all others.
  static Color chosenModeTint() { return Color(100 / 255.0f, 1.0f, 1.0f, 1.0f); }
  static Color selectedMissionTint() { return Color(150 / 255.0f, 26 / 255.0f, 26 / 255.0f, 1.0f); }

  // ---- Panels ----
  Ref<SceneObject> SplashScreen, MainUI, settingsui, QuitUI, ModeUI, LevelsUI, FG, gunsui;
  Ref<SceneObject> freecashpanel, CashReward_Panel, SPinPanel;

  // ---- Mode panel ----
  int counter = 0;  ///< 0 none, 1 Free mode, 2 Contracts, 3 Survival
  Ref<Text> modetitel, modedetails, highscoretitle, FreeScore, SurvivalTimer, modefinalbuton, modecash;
  Ref<Image> freebutton, levelsbutton, survivalbutton;
  Ref<SceneObject> modetonext;

  // ---- Mission list ----
  int levelcounter = 0;  ///< 0 none, 1..20 the highlighted mission
  /// The twenty mission buttons, element N-1 for mission N (tinted when selected).
  std::vector<Ref<Image>> buttons;
  /// Objects shown only while their mission is selected, element N-1 for mission N.
  std::vector<Ref<SceneObject>> levelbuttons;
  /// Lock badges of missions 2..20, element N-2 for mission N.
  std::vector<Ref<SceneObject>> locks;
  Ref<Text> levelname, leveldetails, leveltitle, subleveltext, levelcash;
  Ref<SceneObject> LevelPLaytButton, Loadlevelbtn;
  Ref<ScrollView> scroll;

  // ---- Main panel ----
  Ref<Text> totalcash, moneyy;
  Ref<Scrollbar> volume;  ///< 0..1, drives the global volume
  Ref<AudioSource> buttonSound;
  Ref<SceneObject> flare, set1, set2;

  // ---- Free rewards ----
  Ref<Button> spin, staticb, rewarded;
  Ref<Text> spintimer, statictimer, rewardedtimer;
  Ref<SceneObject> spins, statics, rewardeds;

  // ---- Handlers ----
  void Play();
  void Backfrommode();
  void Free();
  void Levels();
  void Survival();
  void modenext();
  void modeback();
  void ModeNext();
  void one();
  void two();
  void three();
  void four();
  void five();
  void six();
  void seven();
  void eight();
  void nine();
  void ten();
  void eleven();
  void twelve();
  void thirteen();
  void fourteen();
  void fifteen();
  void sixteen();
  void seventeen();
  void eighten();
  void ninteen();
  void twenty();
  void LevelCounternext();
  void LevelCounterPrevious();
  void MainPLayButton();
  void backtomode();
  void BackToMain();
  void GunsBack();
  void backtolevels();
  void Settings();
  void Backtomain();
  void QuitButton();
  void QuitMenuNoButton();
  void QuitMenuYesButton();
  void RateUS();
  void PrivacyPolicy();
  void MoreGamesButton();
  void ad1Button();
  void ad2Button();
  void SplashScreenShow();
  void SplashScreenHide();
  void freepanel();
  void backfromfree();
  void CashRewardExit();

  /// Selects mission `n` (what the handlers one ... twenty do).
  void selectMission(int n);

  void describe(Describer& d) override;
  void onCreate() override;
  void onFrame() override;

 private:
  void click();
  void refreshRewards();
  void refreshMissions();
  void refreshModes();
  void warnShortLists();
};

}  // namespace qv::game
