#include "game/targets/enemy_health.h"

#include "game/shared_state.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace qv::game {

void EnemyHealth::describe(Describer& d) {
  Component::describe(d);
  d.field("damage", damage);
  d.field("hitPoints", hitPoints);
}

void EnemyHealth::onFrame() {
  logInfo(hitPoints);
}

void EnemyHealth::onTriggerEntered(Collider* other) {
  if (died_ || !other || !other->object()->hasTag("Bullet")) return;
  hitPoints -= damage;
  if (hitPoints > 0.0f) return;
  // Two bullets in one step would otherwise count one death twice.
  died_ = true;
  shared().EnemyHealth.counter += 1;
  scene().remove(object());
  shared().EnemyHealth.dead = true;
}

}  // namespace qv::game
