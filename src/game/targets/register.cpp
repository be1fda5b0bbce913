#include "game/targets/register.h"

#include "game/targets/damage_manager.h"
#include "platform/core/reflect.h"

namespace qv::game {

void registerTargetTypes() {
  auto& r = TypeRegistry::instance();
  r.add<DamageManager>();
  r.add<DamageManager2>();
  r.add<DamageManager3>();
}

}  // namespace qv::game
