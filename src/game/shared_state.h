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
    int score = 0;  ///< kills' score this scene; reset to 0 by General
    int cash = 0;   ///< earnings this scene; reset to 0 by General and GuiScript
  } General;
  struct {
    Ref<OutcomeComponent> Instance;  ///< the scene's GuiScript, set by itself at creation
    bool completed = false;          ///< a mission rule is met
    bool failed = false;             ///< a mission rule is broken
    bool nextbool = false;           ///< the Next button was pressed; the menu opens on the list
  } GuiScript;
  struct {
    float health = 0;  ///< the player's health; 100 at PlayerHealth's creation
  } PlayerHealth;
  struct {
    bool shot = false;  ///< a rifle fired (reset by GuiScript)
  } Gun;
  struct {
    bool attack = false;  ///< the last attacker updated is in firing range
  } Attackers;
  struct {
    bool escape = false;  ///< the rooftop sniper answered a miss; nothing lowers it
  } AttackersSniper;
  struct {
    int counter = 0;  ///< enemies still to come in mission 8 (10 at Level5's creation)
  } Level5;
  struct {
    int remaining = 0;  ///< enemies still to come in mission 14 (recomputed every frame)
  } Level9;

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
  } MainMenuScript;

  // ---- Resets done by the named components at their creation ------------------------------------
  void resetByGeneral() {
    General.score = 0;
    General.cash = 0;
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
};

/// The one record for the run of the app.
inline SharedState& shared() {
  static SharedState state;
  return state;
}

/// Back to app-start values (tests that simulate a fresh start of the app).
inline void resetSharedStateForTests() { shared() = SharedState{}; }

}  // namespace qv::game
