#include "game/targets/register.h"

#include "game/targets/attackers.h"
#include "game/targets/damage_manager.h"
#include "game/targets/enemy_health.h"
#include "game/targets/player_health.h"
#include "platform/core/reflect.h"

namespace qv::game {

void registerTargetTypes() {
  auto& r = TypeRegistry::instance();
  r.add<DamageManager>();
  r.add<DamageManager2>();
  r.add<DamageManager3>();
  r.add<PlayerHealth>();
  r.add<CameraSHake>();
  r.add<Attackers>();
  r.add<AttackersSniper>();
  r.add<EnemyBullet>();
  r.add<EnemyHealth>();
}

}  // namespace qv::game
