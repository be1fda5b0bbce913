/*
 * Turns the shared score and failure flags into saved money, records, unlocks and delayed panel
 * steps. A completion stores the money and the unlock at once; a failure may queue its panel right
 * away, but FailFuction stores the money only when its delay budget has run out. Raising a panel
 * hides the touch controls and lowers the rifle, and what was changed is remembered so that
 * closing the panel restores just that. The outcome functions may run again for the same result,
 * so cashStored_, levelonce and cashonce keep repeats from paying or unlocking twice.
 */
#include "game/mission/gui_script.h"

#include "game/ballistics/action_camera.h"
#include "game/mission/general.h"
#include "game/mission/hud_text.h"
#include "game/save/pref_keys.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"
#include "platform/services/config.h"
#include "platform/services/services.h"

namespace qv::game {

namespace {
constexpr int kMenuScene = 0;
constexpr int kLoadingScene = 21;

// An object that is not set in the scene is skipped, so the panel steps need no checks of their
// own.
void show(SceneObject* o, bool on) {
  if (o) o->setActive(on);
}
void setTimeScale(float s) {
  Engine::get().clocks().timeScale = s;
}
void pauseSounds(bool on) {
  if (AudioSystem* audio = AudioSystem::current()) audio->setPaused(on);
}
}  // namespace

// A score at or above the value completes the scene: 20 in scene 7, 100 in scene 9. Scene 1 takes
// the default, out of practical reach, and ends through the player's health in FailFuction.
int GuiScript::completionScore(int buildIndex) {
  switch (buildIndex) {
    case 2:
      return 20000000;
    case 7:
    case 12:
      return 20;
    case 9:
    case 14:
    case 18:
      return 100;
    case 10:
    case 11:
    case 13:
      return 30;
    case 16:
      return 60;
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 15:
    case 17:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
      return 10;
    default:
      return INT_MAX;
  }
}

// Missions 6 and 11 sit in scenes 22 and 23, so the step from index to unlocked mission changes
// along the way: scene 7 gives 6, scene 8 gives 8, scene 12 gives 13, and scenes 22 and 23 fill in
// the skipped 7 and 12.
int GuiScript::missionUnlockedBy(int buildIndex) {
  if (buildIndex >= 3 && buildIndex <= 7) return buildIndex - 1;    // missions 1..5 unlock 2..6
  if (buildIndex >= 8 && buildIndex <= 11) return buildIndex;       // missions 7..10 unlock 8..11
  if (buildIndex >= 12 && buildIndex <= 19) return buildIndex + 1;  // missions 12..19 unlock 13..20
  if (buildIndex == 22) return 7;                                   // mission 6
  if (buildIndex == 23) return 12;                                  // mission 11
  return 0;                                                         // mission 20, the modes
}

void GuiScript::describe(Describer& d) {
  Component::describe(d);
  d.field("Pauseui", Pauseui);
  d.field("CompleteUI", CompleteUI);
  d.field("FailUI", FailUI);
  d.field("QuitUI", QuitUI);
  d.field("TouchSensitivityPanel", TouchSensitivityPanel);
  d.field("currentlevelno", currentlevelno);
  d.field("ActionCameraa", ActionCameraa);
  d.field("Gunn", Gunn);
  d.field("generalScript", generalScript);
  d.field("delaytimer", delaytimer);
  d.field("levelonce", levelonce);
  d.field("buttonsound", buttonsound);
  d.field("ZoomRect", ZoomRect);
  d.field("cashonce", cashonce);
  d.field("FailTitle", FailTitle);
  d.field("FailDetail", FailDetail);
  d.field("HideWithPanels", HideWithPanels);
  // The delayed calls below pass these same names as strings, so a renamed method has to change in
  // both places.
  d.method("Preferences", &GuiScript::Preferences);
  d.method("ActionCameraActive", &GuiScript::ActionCameraActive);
  d.method("ZoomDeactive", &GuiScript::ZoomDeactive);
  d.method("FailActive", &GuiScript::FailActive);
  d.method("CompleteActive", &GuiScript::CompleteActive);
  d.method("PauseActive", &GuiScript::PauseActive);
  d.method("PauseDeactive", &GuiScript::PauseDeactive);
  d.method("PauseButton", &GuiScript::PauseButton);
  d.method("ResumeButton", &GuiScript::ResumeButton);
  d.method("RestartButton", &GuiScript::RestartButton);
  d.method("NextButton", &GuiScript::NextButton);
  d.method("MainMenuButton", &GuiScript::MainMenuButton);
  d.method("QuitYesButton", &GuiScript::QuitYesButton);
  d.method("QuitNoButton", &GuiScript::QuitNoButton);
  d.method("MoreGames", &GuiScript::MoreGames);
}

void GuiScript::onCreate() {
  auto& s = shared();
  Engine& engine = Engine::get();
  engine.clocks().timeScale = 1;
  s.GuiScript.Instance = this;
  s.resetByGuiScript();  // cash, completed, failed, nextbool, Gun.shot, Level02Walk.escape
  cashonce = false;
  levelonce = false;
  delaytimer = 3;
  // Starts at zero together with the shared cash reset above; a leftover mark would make
  // storeEarnings hold back that much of the new visit's money.
  cashStored_ = 0;
  engine.clocks().targetFrameRate = 300;
  currentlevelno = scene().buildIndex();
  pauseSounds(false);  // a scene left from the pause panel comes back with its sound
  if (!ActionCameraa)
    if (auto* cam = scene().first<AS_ActionCamera>(true)) ActionCameraa = cam->object();
}

// Another GuiScript may have registered itself before this one is removed, and clearing the
// pointer then would cut that one off.
void GuiScript::onRemove() {
  if (shared().GuiScript.Instance.get() == this) shared().GuiScript.Instance.reset();
}

// Searches the scene also when generalScript is set but its object has no General. The result can
// be null, and callers check for it.
General* GuiScript::general() const {
  if (SceneObject* o = generalScript.get())
    if (auto* g = o->get<General>()) return g;
  return scene().first<General>(true);
}

Gun* GuiScript::rifle() const {
  return rifleInHand(Gunn.get(), scene().first<GunHanddle>(true));
}

void GuiScript::closeScope() {
  if (Gun* g = rifle()) g->Zooming = false;
}

// cashStored_ marks how much of this visit's cash has reached the save, so only the difference is
// added: at 300 the first call stores 300, and a later call at 350 adds 50. With nothing new it
// leaves the balance alone, so every exit path can call it without knowing which others did.
void GuiScript::storeEarnings() {
  const int due = shared().General.cash - cashStored_;
  if (due > 0) save::addInt(save::kCash, due);
  cashStored_ = shared().General.cash;
}

void GuiScript::storeBestTime() {
  General* g = general();
  if (g && save::get(save::kTimer) < g->timer) save::set(save::kTimer, g->timer);
}

void GuiScript::storeBestScore() {
  if (save::get(save::kFreeScore) < shared().General.score)
    save::set(save::kFreeScore, shared().General.score);
}

void GuiScript::playClick() {
  if (SceneObject* o = buttonsound.get())
    if (auto* src = o->get<AudioSource>()) src->play();
}

// ---- Completion -------------------------------------------------------------------------------

void GuiScript::ComlpleteFuction() {
  auto& s = shared();
  const int threshold = completionScore(currentlevelno);
  // Holds on every call once the score is reached, so completed rises again after being cleared
  // below and the steps are queued again. A completed flag raised elsewhere passes as well,
  // whatever the score.
  if (s.General.score >= threshold) {
    s.GuiScript.completed = true;
    if (threshold == 10) logInfo("Completed");
  }
  if (!s.GuiScript.completed) return;
  s.GuiScript.completed = false;
  Preferences();
  storeEarnings();
  closeScope();
  // The zoom frame goes at 0.1 s, the action camera at 2 s, and the panel follows half a second
  // after the camera.
  callLater("ActionCameraActive", 2.0f);
  callLater("ZoomDeactive", 0.1f);
  callLater("CompleteActive", 2.5f);
}

void GuiScript::Preferences() {
  if (levelonce) return;
  const int mission = missionUnlockedBy(scene().buildIndex());
  if (auto key = save::levelKey(mission)) {
    save::setFlag(*key);
    // Set only after an unlock was written; a scene that unlocks nothing leaves it false.
    levelonce = true;
  }
}

// ---- Failure ----------------------------------------------------------------------------------

void GuiScript::scheduleFailPanel(bool close) {
  if (close) closeScope();
  callLater("FailActive", 0.2f);
  callLater("ZoomDeactive", 0.1f);
}

void GuiScript::FailFuction() {
  auto& s = shared();
  if (!s.GuiScript.failed) return;
  // Lowered first and raised again only by the two escape helpers, so an escape keeps later calls
  // working until the budget below is spent. In the health and time cases it stays down until
  // something outside this function sets it again.
  s.GuiScript.failed = false;
  auto escapeA = [&](bool flag) {
    if (!flag) return;
    s.GuiScript.failed = true;
    scheduleFailPanel(true);
  };
  // Like escapeA, but leaves the scope open for now; the end of the budget closes it.
  auto escapeB = [&](bool flag) {
    if (!flag) return;
    s.GuiScript.failed = true;
    scheduleFailPanel(false);
  };
  switch (currentlevelno) {
    case 1:
    case 9:
    case 14:
    case 16:
    case 18:
      // The player's health itself, not the bar as last drawn: a fatal hit always ends it.
      if (s.PlayerHealth.health <= 0) {
        scheduleFailPanel(true);
        if (currentlevelno == 1) storeBestTime();
      }
      break;
    case 2:
      if (General* g = general(); g && g->timer <= 0) {
        // Stored before the panel appears 0.2 s later, so the best score shown by FailActive
        // already includes this visit.
        storeBestScore();
        scheduleFailPanel(true);  // the time-up result
      }
      break;
    case 3:
      escapeA(s.Level1.escape);
      break;
    case 4:
      escapeA(s.AttackersSniper.escape);
      break;
    case 5:
      escapeA(s.Level02Walk.escape);
      break;
    case 6:
      escapeA(s.Level3.escape);
      break;
    case 8:
      escapeA(s.Level9a.escape);
      break;
    case 10:
      escapeA(s.Level6.escape);
      break;
    case 12:
    case 15:
      escapeA(s.Level7.escape);
      break;
    case 13:
      escapeA(s.Level8.escape);
      break;
    case 17:
      escapeA(s.Level12.escape);
      break;
    case 19:
      escapeB(s.Level14First.escape);
      break;
    case 20:
      escapeB(s.Level15.escape);
      break;
    case 22:
      escapeB(s.Level9a.escape);
      break;
    // Scenes without a case, such as 7, 11 and 23, get no early panel; theirs comes from the
    // budget below.
    default:
      break;
  }
  // The delay budget: one frame time per call.
  if (delaytimer > 0) delaytimer -= Engine::get().clocks().frameTime;
  // The budget starts at 3 s and shrinks only on calls that found failed raised, about 180 of them
  // at 60 frames a second. Once spent it stays spent, so further calls queue the steps again while
  // cashonce lets this path store the money a single time.
  if (delaytimer <= 0) {
    if (!cashonce) {
      storeEarnings();
      cashonce = true;
    }
    closeScope();
    callLater("ActionCameraActive", 2.0f);
    callLater("FailActive", 0.2f);
    callLater("ZoomDeactive", 0.1f);
  }
}

// ---- Panel steps ------------------------------------------------------------------------------

std::vector<SceneObject*> GuiScript::controlsToHide() const {
  std::vector<SceneObject*> out;
  for (auto& r : HideWithPanels)
    if (SceneObject* o = r.get()) out.push_back(o);
  // The fallback depends on the list being empty, not on its result: a list whose objects are all
  // gone hides nothing.
  if (HideWithPanels.empty())
    if (TouchControl* fire = TouchControls::find("Fire"))
      if (Transform* parent = fire->transform().parent()) out.push_back(parent->object());
  return out;
}

void GuiScript::panelShown() {
  // Only objects that were on are switched off and recorded. One that was already hidden stays
  // hidden after the panel closes, and a second panel on top of the first records nothing twice.
  for (SceneObject* o : controlsToHide())
    if (o->selfActive()) {
      o->setActive(false);
      hidden_.emplace_back(o);
    }
  // The rifle rests while a panel is up: no crosshair over the panel, no shot through it.
  if (!lowered_)
    if (Gun* g = rifle(); g && g->Active) {
      g->Active = false;
      lowered_ = g;
    }
}

// Undoes panelShown and empties both records, so a call with no panel up changes nothing.
void GuiScript::panelsGone() {
  for (auto& r : hidden_)
    if (SceneObject* o = r.get()) o->setActive(true);
  hidden_.clear();
  if (Gun* g = lowered_.get()) g->Active = true;
  lowered_.reset();
}

void GuiScript::ActionCameraActive() {
  show(ActionCameraa.get(), false);
}

void GuiScript::ZoomDeactive() {
  show(ZoomRect.get(), false);
}

void GuiScript::FailActive() {
  auto& s = shared();
  General* g = general();
  Text* title = FailTitle.get();
  Text* detail = FailDetail.get();
  // Free mode with time left, and either mode without a General, falls through to the mission
  // texts.
  if (currentlevelno == 2 && g && g->timer <= 0) {
    if (title) title->text = "TIME UP";
    if (detail)
      detail->text = "Score " + std::to_string(s.General.score) + "   Best " +
                     std::to_string(save::get(save::kFreeScore));
  } else if (currentlevelno == 1 && g) {
    if (title) title->text = "YOU WERE KILLED";
    if (detail)
      detail->text =
          "Survived " + fixedText(g->timer, 0) + " s   Best " + fixedText(save::get(save::kTimer), 0) + " s";
  } else {
    // Scenes with the player's health: the health scenes, and mission 2, whose sniper answers a miss.
    bool dead =
        s.PlayerHealth.health <= 0 && (currentlevelno == 4 || currentlevelno == 9 || currentlevelno == 14 ||
                                       currentlevelno == 16 || currentlevelno == 18);
    // Health counts only in the scenes listed above, so a zero in the shared value during scene 3
    // still reads as an escaped target.
    if (title) title->text = "MISSION FAILED";
    if (detail) detail->text = dead ? "You were killed." : "The target got away.";
  }
  show(FailUI.get(), true);
  panelShown();
}

void GuiScript::CompleteActive() {
  storeEarnings();  // a score gift of the completing kill comes the frame after the completion
  show(CompleteUI.get(), true);
  panelShown();
}

void GuiScript::PauseActive() {
  show(Pauseui.get(), true);
  panelShown();
}

void GuiScript::PauseDeactive() {
  show(Pauseui.get(), false);
  panelsGone();
}

// ---- Buttons ----------------------------------------------------------------------------------

void GuiScript::PauseButton() {
  closeScope();
  show(ActionCameraa.get(), false);
  show(TouchSensitivityPanel.get(), false);
  callLater("PauseActive", 0);
  // ResumeButton starts the clock again; after RestartButton the new visit's onCreate does it.
  setTimeScale(0);
  pauseSounds(true);
}

void GuiScript::ResumeButton() {
  // Sound comes back before the click, which would otherwise be played into a paused audio system.
  pauseSounds(false);
  playClick();
  callLater("PauseDeactive", 0);
  show(ActionCameraa.get(), true);
  setTimeScale(1);
}

void GuiScript::RestartButton() {
  // Has to come before the load, because onCreate of the next visit clears the shared cash and
  // what was not stored by then would be lost.
  storeEarnings();
  closeScope();
  pauseSounds(false);
  playClick();
  Engine::get().loadScene(scene().buildIndex());
}

void GuiScript::NextButton() {
  auto& s = shared();
  storeEarnings();  // gifts earned after the completion stored its cash
  s.MainMenuScript.levelsMenu = true;
  s.MainMenuScript.splashcheck = false;
  s.GuiScript.nextbool = true;
  Engine::get().loadScene(kMenuScene);
}

void GuiScript::MainMenuButton() {
  auto& s = shared();
  s.MainMenuScript.splashcheck = false;
  storeEarnings();
  const int level = scene().buildIndex();
  // Leaving this way bypasses the record saving in FailFuction, so a run broken off in either mode
  // is recorded here. Both functions keep the better value, so an earlier store does no harm.
  if (level == 2) storeBestScore();
  if (level == 1) storeBestTime();
  // The way to the menu leads through the loading scene, with the target left in shared state;
  // NextButton loads the menu directly.
  s.MainMenuScript.leveltoload = kMenuScene;
  Engine::get().loadScene(kLoadingScene);
}

void GuiScript::QuitYesButton() {
  playClick();
  services::quit();
}

// Also runs on a second press of the back key. Unlike ResumeButton it brings the controls back at
// once, not by a delayed call.
void GuiScript::QuitNoButton() {
  show(ActionCameraa.get(), true);
  show(QuitUI.get(), false);
  panelsGone();
  setTimeScale(1);
}

void GuiScript::onFrame() {
  auto* input = Engine::get().module<InputSystem>();
  if (!input || !(input->keyPressed(Key::Back) || input->keyPressed(Key::Escape))) return;
  SceneObject* quit = QuitUI.get();
  if (!quit) return;
  if (quit->selfActive()) {
    QuitNoButton();
    return;
  }
  // Not over another panel: those have their own buttons, and the count-up's freeze must stay.
  for (SceneObject* p : {Pauseui.get(), CompleteUI.get(), FailUI.get()})
    if (p && p->selfActive()) return;
  closeScope();
  show(ActionCameraa.get(), false);
  show(quit, true);
  panelShown();
  setTimeScale(0);
}

void GuiScript::MoreGames() {
  const std::string url = Config::get().text("urls.moreGames");
  if (url.empty()) return;  // Config has logged the missing key
  services::openUrl(url);
}

}  // namespace qv::game
