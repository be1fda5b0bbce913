#pragma once
/// The class-wide fields through which the game's components meet, in one record.
///
/// Each field has one value for the whole run of the app. Nothing resets a field when a scene is
/// left: the components named below reset theirs at their creation, and a value written in one
/// scene is what the next scene's components see until then. Owners of the fields call the
/// reset functions from their onCreate.
///
///   shared().General.score += 10;
///   if (auto* g = shared().GuiScript.Instance.get()) g->ComlpleteFuction();
#include "platform/core/object.h"

namespace qv::game {

/// The scene's outcome component (GuiScript): the two outcome operations every subsystem calls.
class OutcomeComponent : public Component {
 public:
  /// The completion check: run once per kill after the kill's score is added.
  virtual void ComlpleteFuction() = 0;
  /// The failure handler: a caller raises GuiScript.failed first. With it lowered: nothing.
  virtual void FailFuction() = 0;
};

struct SharedState {
  // ---- Running values and outcome flags -------------------------------------------------------
  struct {
    int score = 0;       ///< kills' score this scene; reset to 0 by General
    int cash = 0;        ///< earnings this scene; reset to 0 by General and GuiScript
    bool Active = true;  ///< the sensitivity button's toggle; true at General's creation
  } General;
  struct {
    Ref<OutcomeComponent> Instance;  ///< the scene's GuiScript, set by itself at creation
    bool completed = false;          ///< a mission rule is met
    bool failed = false;             ///< a mission rule is broken
    bool nextbool = false;           ///< the Next button was pressed; the menu opens on the list
  } GuiScript;
  struct {
    int bonus = 0;      ///< time bonus of the completed mission; 0 at LevelTimer's creation
    int totalcash = 0;  ///< mission reward plus bonus, as paid
  } LevelTimer;
  struct {
    float health = 0;  ///< the player's health; 100 at PlayerHealth's creation
  } PlayerHealth;
  struct {
    bool shot = false;  ///< a rifle fired (reset by GuiScript)
  } Gun;
  struct {
    /// The bullet-time camera while it holds the view (from its take-over to its give-back);
    /// empty otherwise, and once that camera is gone. The player's scope overlay, side masks
    /// and zoom slider are not drawn over its view.
    Ref<Component> holdingView;
  } AS_ActionCamera;
  struct {
    bool attack = false;  ///< the last attacker updated is in firing range
  } Attackers;
  struct {
    bool escape = false;  ///< the rooftop sniper answered a miss; nothing lowers it
    bool attack = false;  ///< the sniper's first contact was within its range
    /// The scene's rooftop sniper, set by itself at creation.
    Ref<Component> Instance;
  } AttackersSniper;
  struct {
    bool bulletHit = false;  ///< lowered as an enemy bullet is created, raised when one hits
  } EnemyBullet;
  struct {
    int counter = 0;    ///< EnemyHealth deaths so far
    bool dead = false;  ///< an EnemyHealth died
  } EnemyHealth;
  struct {
    bool stopped = false;  ///< a getaway car reached its stopper (nothing reads it)
  } cars;
  struct {
    int counter = 0;  ///< enemies still to come in mission 8 (10 at Level5's creation)
  } Level5;
  struct {
    int remaining = 0;  ///< enemies still to come in mission 14 (recomputed every frame)
    int kills = 0;      ///< General.score / 10; 0 at Level9's creation
  } Level9;
  struct {
    int kills = 0;      ///< General.score / 10; 0 at Level9b's creation
    int remaining = 0;  ///< 20 less the kills (recomputed every frame)
  } Level9b;
  struct {
    bool success = false;  ///< the watched characters are gone; lowered at LevelCharacters' creation
  } LevelCharacters;

  // ---- Escape flags: false at app start, lowered by the script at its creation -----------------
  struct EscapeFlag {
    bool escape = false;
  };
  EscapeFlag Level1, Level02Walk, Level3, Level6, Level7, Level8, Level9a, Level12, Level14First, Level15,
      Enemies;

  // ---- Menu hand-over ---------------------------------------------------------------------------
  struct {
    int leveltoload = 0;     ///< build index the loading scene loads
    bool splashcheck = true;  ///< show the splash when the menu starts
    bool levelsMenu = false;  ///< open the menu on the mission list
    bool once = false;        ///< the list was opened after Next; cleared at menu creation
  } MainMenuScript;
  struct {
    int counter = 1;  ///< the rifle the shop displays, 1-4; kept across menu visits
  } GunsUnlock;
  struct {
    bool LetsSpin = false;  ///< the reward wheel may be spun; false at DailyBonus's creation
  } DailyBonus;
  struct {
    Ref<Component> Instance;  ///< the one live Ads_Manager; the first one created wins
  } Ads_Manager;

  // ---- Resets done by the named components at their creation ------------------------------------
  void resetByGeneral() {
    General.score = 0;
    General.cash = 0;
    General.Active = true;
  }
  /// GuiScript also lowers Level02Walk.escape and Gun.shot.
  void resetByGuiScript() {
    General.cash = 0;
    GuiScript.completed = false;
    GuiScript.failed = false;
    GuiScript.nextbool = false;
    Gun.shot = false;
    Level02Walk.escape = false;
  }
  void resetByPlayerHealth() { PlayerHealth.health = 100; }
  void resetByLevelTimer() { LevelTimer.bonus = 0; }
};

/// The one record for the run of the app.
inline SharedState& shared() {
  static SharedState state;
  return state;
}

/// Back to app-start values (tests that simulate a fresh start of the app).
inline void resetSharedStateForTests() { shared() = SharedState{}; }

}  // namespace qv::game
