#include "game/targets/damage_manager.h"

#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

void DamageManagerBase::describe(Describer& d) {
  Component::describe(d);
  d.field("deadbody", deadbody);
  d.field("hp", hp);
  d.field("distancedamage", distancedamage);
  d.field("car", car);
  d.field("ragdog", ragdog);
}

bool DamageManagerBase::vehicleScene(int buildIndex) {
  return buildIndex == 8 || buildIndex == 12 || buildIndex == 15 || buildIndex == 19;
}

void DamageManagerBase::ApplyDamage(int damage, Vec3, float distance) {
  if (hp < 1) return;
  distancedamage = distance;
  hp -= damage;
}

void DamageManagerBase::ApplyDamage(int damage, Vec3 velosity, float distance, int suffix) {
  if (hp < 1) return;
  ApplyDamage(damage, velosity, distance);
  if (hp <= 0) Dead(suffix);
}

void DamageManagerBase::onFrame() {
  if (hp <= 0) Dead(Engine::get().random().range(0, int(deadbody.size())));
}

void DamageManagerBase::Dead(int suffix) {
  SceneObject* self = object();
  const int count = int(deadbody.size());
  if (count == 0) {
    logWarning(typeName(), " '", self->name(),
               "': no dead body to choose; the target is removed without one");
  } else {
    if (suffix < 0 || suffix >= count) {
      int pick = Engine::get().random().range(0, count);
      logWarning(typeName(), " '", self->name(), "': dead body ", suffix, " is outside the list of ", count,
                 "; using ", pick);
      suffix = pick;
    }
    const Transform& src = self->transform();
    SceneObject* body = nullptr;
    if (!deadbody[size_t(suffix)]) {
      logWarning(typeName(), " '", self->name(), "': dead body ", suffix,
                 " is empty; the target is removed without one");
    } else if (vehicleScene(scene().buildIndex())) {
      body = scene().spawn(deadbody[size_t(suffix)].get(), src.position(), src.rotation());
      ragdog = body;
      if (body && car)
        body->transform().setParent(&car->transform(), true);
      else if (body)
        logWarning(typeName(), " '", self->name(), "': no car to carry the dead body");
      if (body) {
        CopyTransformsRecurse(src, body);
        scene().remove(body, 0.5f);
      }
    } else {
      body = scene().spawn(deadbody[size_t(suffix)].get(), src.position(), src.rotation());
      if (body) {
        CopyTransformsRecurse(src, body);
        scene().remove(body, 5);
      }
    }
  }
  // Removed whether or not a body replaced it, so the per-frame step never scores it again.
  scene().remove(self, 1);
  self->setActive(false);
  AfterDead(suffix);
}

void DamageManagerBase::AfterDead(int) {
  scoreKill();
  if (auto* gui = shared().GuiScript.Instance.get())
    gui->ComlpleteFuction();
  else
    logWarning(typeName(), " '", object()->name(),
               "': no GuiScript in the scene; the completion check is skipped");
}

void DamageManagerBase::CopyTransformsRecurse(const Transform& src, SceneObject* dst) {
  if (!dst) return;
  Transform& d = dst->transform();
  d.setPosition(src.position());
  d.setRotation(src.rotation());
  for (Transform* child : d.children()) {
    for (Transform* s : src.children()) {
      if (s->object()->name() == child->object()->name()) {
        CopyTransformsRecurse(*s, child->object());
        break;
      }
    }
  }
}

void DamageManager::scoreKill() {
  shared().General.score += 10;
}

void DamageManager2::scoreKill() {
  logInfo("Total Score", shared().General.score);
}

void DamageManager3::scoreKill() {
  shared().General.score += 20;
}

}  // namespace qv::game
