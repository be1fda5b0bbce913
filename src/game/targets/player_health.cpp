#include "game/targets/player_health.h"

#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

void PlayerHealth::describe(Describer& d) {
  Component::describe(d);
  d.field("shaker", shaker);
}

void PlayerHealth::onCreate() {
  shared().resetByPlayerHealth();
}

void PlayerHealth::ApplyDamage(int i) {
  auto& s = shared();
  s.PlayerHealth.health -= float(i);
  if (CameraSHake* cs = shaker ? shaker->get<CameraSHake>() : nullptr) cs->shake = kHitShake;
  if (s.PlayerHealth.health > 0.0f) return;
  s.GuiScript.failed = true;
  if (auto* gui = s.GuiScript.Instance.get())
    gui->FailFuction();
  else
    logWarning("PlayerHealth: no GuiScript in the scene; the failure is not handled");
}

void CameraSHake::describe(Describer& d) {
  Component::describe(d);
  d.field("camera1", camera1);
  d.field("shakeamount", shakeamount);
  d.field("shake", shake);
  d.field("decreasefactor", decreasefactor);
}

void CameraSHake::Shake() {
  if (shake > 0.0f) {
    if (camera1) camera1->transform().setLocalPosition(random().insideUnitSphere() * shakeamount);
    shake -= clocks().frameTime * decreasefactor;
  } else {
    shake = 0.0f;
  }
}

void CameraSHake::onFrame() {
  Shake();
}

}  // namespace qv::game
