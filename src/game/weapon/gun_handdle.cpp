/*
 * Prepares the list of rifles at start, then keeps one of them switched on and hands the player's
 * requests to it. Selection goes through the indexed SwitchGun, which start-up and the step to the
 * next rifle both use.
 */
#include "game/weapon/gun_handdle.h"

#include "game/weapon/fps_controller.h"
#include "platform/core/reflect.h"

namespace qv::game {

Gun* rifleInHand(const SceneObject* configured, const GunHanddle* holder) {
  Gun* named = configured ? configured->get<Gun>() : nullptr;
  // Both tests are needed: Active is true by default, even on a rifle whose object is switched
  // off.
  if (named && named->Active && named->enabledAndActive()) return named;
  if (holder)
    if (Gun* current = holder->CurrentGun.get()) return current;
  return named;
}

void GunHanddle::describe(Describer& d) {
  Component::describe(d);
  d.field("FPScamera", FPScamera, kRequired);
  d.field("Guns", Guns);
  d.field("GunIndex", GunIndex);
  d.field("CurrentGun", CurrentGun);
  d.method("SwitchGun", &GunHanddle::SwitchNext);
  d.method("Shoot", &GunHanddle::Shoot);
  d.method("Zoom", &GunHanddle::Zoom);
  d.method("ZoomToggle", &GunHanddle::ZoomToggle);
  d.method("Reload", &GunHanddle::Reload);
}

void GunHanddle::onStart() {
  if (Guns.empty()) {
    // This object and its active descendants, in hierarchy order.
    for (Gun* g : object()->findAllBelow<Gun>(false)) Guns.emplace_back(g);
  }
  for (auto& ref : Guns) {
    Gun* g = ref.get();
    if (!g) continue;
    if (FPScamera) {
      g->NormalCamera = FPScamera;
      // Must come before the first switch: SetActive writes fovTemp to the camera, and its default
      // of 0 would replace the real field of view.
      g->fovTemp = FPScamera->fieldOfView;
    }
  }
  SwitchGun(0);
}

void GunHanddle::SwitchGun(int index) {
  // Requests are ignored while the view camera is off.
  if (!FPScamera || !FPScamera->enabledAndActive()) return;
  // All rifles are put away before the chosen one comes out, so its field of view is the last
  // written to the shared camera.
  for (auto& ref : Guns)
    if (Gun* g = ref.get()) g->SetActive(false);
  if (!Guns.empty() && index >= 0 && index < int(Guns.size())) {
    GunIndex = index;
    CurrentGun = Guns[size_t(index)];
    if (Gun* g = CurrentGun.get()) g->SetActive(true);
  }
}

void GunHanddle::SwitchGun() {
  // With three rifles the index goes 0, 1, 2, then 0 again.
  SwitchGun(GunIndex + 1 < int(Guns.size()) ? GunIndex + 1 : 0);
}

void GunHanddle::Shoot() {
  // Like the other forwarders below, does nothing when no rifle is selected.
  if (Gun* g = CurrentGun.get()) g->Shoot();
}
void GunHanddle::Zoom() {
  if (Gun* g = CurrentGun.get()) g->Zoom();
}
void GunHanddle::ZoomToggle() {
  if (Gun* g = CurrentGun.get()) g->ZoomToggle();
}
void GunHanddle::ZoomAdjust(int delta) {
  if (Gun* g = CurrentGun.get()) g->ZoomDelta(delta);
}
void GunHanddle::Reload() {
  if (Gun* g = CurrentGun.get()) g->Reload();
}
void GunHanddle::OffsetAdjust(Vec2 delta) {
  if (Gun* g = CurrentGun.get()) g->OffsetAdjust(delta);
}
// Sets a target that the view rig approaches by a tenth of the gap per frame; 0 fades the aim
// noise out.
void GunHanddle::HoldBreath(int noiseMult) {
  if (Gun* g = CurrentGun.get())
    if (FPSController* c = g->FPSmotor.get()) c->breathHolderValtarget = float(noiseMult);
}

}  // namespace qv::game
