#pragma once
/// The outcome component of a play scene: turns the score and the mission scripts' failure
/// signals into completion or failure, stores what the visit earned, unlocks the next mission,
/// brings up the complete, fail, pause and quit panels by delayed steps, and serves their
/// buttons (pause, resume, restart, next, main menu, quit yes/no, more games).
///
/// Money: the cash earned in one visit reaches the stored "cash" once, whichever path stores
/// it first (completion, the failure path's budget, Restart, Next, Main Menu); a later path
/// stores only what was earned since.
///
/// Panels hide the touch controls and lower the rifle (no crosshair, no shot) while they are
/// up; the pause panel also pauses every sound and gives them back on Resume.
#include <climits>
#include <string>
#include <vector>

#include "game/shared_state.h"
#include "platform/ui/widgets.h"

namespace qv::game {

class General;
class Gun;

class GuiScript : public OutcomeComponent {
  QV_COMPONENT(GuiScript)
 public:
  Ref<SceneObject> Pauseui;
  Ref<SceneObject> CompleteUI;
  Ref<SceneObject> FailUI;
  Ref<SceneObject> QuitUI;
  Ref<SceneObject> TouchSensitivityPanel;
  int currentlevelno = 0;  ///< build index of the scene, set at creation
  Ref<SceneObject> ActionCameraa;
  Ref<SceneObject> Gunn;
  Ref<SceneObject> generalScript;
  float delaytimer = 3;  ///< the failure path's delay budget, seconds
  bool levelonce = false;
  Ref<SceneObject> buttonsound;
  Ref<SceneObject> ZoomRect;
  bool cashonce = false;
  /// The fail panel's title and line of detail (optional): filled when the panel shows, by
  /// what ended the visit (time up in free mode, the time survived, the target's escape).
  Ref<Text> FailTitle;
  Ref<Text> FailDetail;
  /// Hidden while a panel is up (the touch controls); empty: the object holding the "Fire"
  /// control's objects.
  std::vector<Ref<SceneObject>> HideWithPanels;

  /// Score at which the scene of `buildIndex` completes; INT_MAX where no score does.
  static int completionScore(int buildIndex);
  /// The mission number whose unlock completing the scene stores (0: none).
  static int missionUnlockedBy(int buildIndex);

  void ComlpleteFuction() override;
  void FailFuction() override;
  void Preferences();

  // Panel steps (always through delayed calls).
  void ActionCameraActive();
  void ZoomDeactive();
  void FailActive();
  void CompleteActive();
  void PauseActive();
  void PauseDeactive();

  // Buttons.
  void PauseButton();
  void ResumeButton();
  void RestartButton();
  void NextButton();
  void MainMenuButton();
  void QuitYesButton();
  void QuitNoButton();
  void MoreGames();

  /// The rifle the outcome closes (Gunn's when active, else the one in hand).
  Gun* rifle() const;
  /// The scene's General (generalScript's, else the first in the scene).
  General* general() const;
  /// Cash of this visit already added to the stored balance.
  int cashStored() const { return cashStored_; }

  void describe(Describer& d) override;
  void onCreate() override;
  void onRemove() override;
  /// The phone's back key (Escape on desktop) asks to quit: the quit panel over a frozen game,
  /// and the same key again closes it.
  void onFrame() override;

 private:
  void closeScope();
  void storeEarnings();
  void storeBestTime();
  void storeBestScore();
  void scheduleFailPanel(bool closeScope);
  void playClick();
  void panelShown();
  void panelsGone();
  std::vector<SceneObject*> controlsToHide() const;

  int cashStored_ = 0;
  std::vector<Ref<SceneObject>> hidden_;
  Ref<Gun> lowered_;
};

}  // namespace qv::game
