#pragma once
/// The weapon holder: finds the rifles below it, gives them the view camera, keeps one selected
/// and forwards fire, zoom, reload and aim-correction requests to it.
#include <vector>

#include "game/weapon/gun.h"

namespace qv::game {

class GunHanddle : public Component {
  QV_COMPONENT(GunHanddle)
 public:
  Ref<Camera> FPScamera;       ///< the view camera (required)
  std::vector<Ref<Gun>> Guns;  ///< empty at start: filled from this object and below
  int GunIndex = 0;
  Ref<Gun> CurrentGun;

  void SwitchGun(int index);
  void SwitchGun();
  void Shoot();
  void Zoom();
  void ZoomToggle();
  void ZoomAdjust(int delta);
  void Reload();
  void OffsetAdjust(Vec2 delta);
  void HoldBreath(int noiseMult);

  void describe(Describer& d) override;
  void onStart() override;

 private:
  void SwitchNext() { SwitchGun(); }
};

/// The rifle the player has in hand: the Gun on `configured` when it is the active rifle;
/// otherwise the holder's current one (the rifle chosen in the shop); otherwise the Gun on
/// `configured` (nullptr when neither exists). Components that name one rifle in the scene but
/// must act on the one in use (the touch mapping, the HUD, the outcome panels) share this rule.
Gun* rifleInHand(const SceneObject* configured, const GunHanddle* holder);

}  // namespace qv::game
