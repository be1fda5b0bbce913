#pragma once
/// The mission state of a play scene: the running score and the cash earned in this visit, the
/// score gifts (cash; health in survival; time in free mode), the mode clocks and the head-up
/// display (score, cash, clock, health bar, distance to the target, enemy counter). At creation
/// it puts the rifle chosen in the shop in the player's hands and resets the touch aiming
/// sensitivity; three handlers serve the aiming-sensitivity panel.
///
/// Scenes are told apart by build index: 1 survival, 2 free mode, 3..20, 22 and 23 missions.
/// Free mode's clock counts down from kFreeModeSeconds; each score gift adds 60 s, and when it
/// runs out the mission fails (GuiScript's time-up result).
#include "game/shared_state.h"
#include "platform/ui/widgets.h"

namespace qv::game {

class Gun;
class GunHanddle;

class General : public Component {
  QV_COMPONENT(General)
 public:
  /// Free mode's clock at the start of a visit, seconds.
  static constexpr float kFreeModeSeconds = 120;
  /// Touch-pad sensitivity unscoped, and scoped at the finer zoom levels.
  static constexpr float kLookSensitivity = 5;
  static constexpr float kScopedLookSensitivity = 0.5f;
  /// Zoom bar value from which the scoped sensitivity applies.
  static constexpr float kFineZoomFrom = 0.18f;

  Ref<SceneObject> timegiven;    ///< free mode's time-gift notice, shown 2 s
  Ref<SceneObject> healthGiven;  ///< survival's health-gift notice, shown 2 s
  Ref<Image> HealthBar;          ///< fill = the player's health / 100
  Ref<Text> Scoring;
  Ref<Text> timerBox;
  Ref<Text> counterbox;
  Ref<Text> cashtext;
  float timer = 0;  ///< the mode clock, seconds (scenes 1 and 2)
  Ref<SceneObject> Player;
  int initialScore = 99;  ///< a gift falls when the score exceeds this
  float globaltimer = 2;  ///< remaining display time of a gift notice
  Ref<SceneObject> Gun1, Gun2, Gun3, Gun4;
  Ref<Text> DistanceToTarget;
  float DtoTarget = 0;
  Ref<SceneObject> Enemy;
  Ref<SceneObject> Ruler;
  Ref<Image> Zoomer;  ///< its object carries the zoom bar
  Ref<SceneObject> Touchpad;
  Ref<SceneObject> Zoomrect;
  Ref<SceneObject> TouchSensitivityPanel;
  Ref<SceneObject> GunScript;
  Ref<SceneObject> SensButton;

  void ZoomPanel();
  void BackToGp();
  void OpenTouchPanel();
  void SensbuttonOff();

  /// The rifle the player holds (GunScript's when it is the active one, else the one in hand).
  Gun* rifle() const;
  /// The zoom bar: on Zoomer's object, else the touch mapping's.
  Scrollbar* zoomBar() const;
  /// The look pad's sensitivity now (Touchpad's pad, else the pad named "MouseLook").
  float lookSensitivity() const;
  /// True once free mode's clock ran out in this visit.
  bool timeIsUp() const { return timeUp_; }

  void describe(Describer& d) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onRemove() override;

 private:
  void setLookSensitivity(float v);
  void fillRiflesFromHolder();
  GunHanddle* holder() const;

  Ref<Scrollbar> listenedBar_;
  int listenerId_ = 0;
  bool wasZooming_ = false;
  bool timeUp_ = false;
  bool warnedNoPlayer_ = false;
};

}  // namespace qv::game
