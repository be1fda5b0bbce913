/*
 * Adds the concrete mission scripts to the one TypeRegistry instance, grouped by family.
 */
#include "game/mission/scripts/register.h"

#include "game/mission/scripts/assault.h"
#include "game/mission/scripts/bullet_distance.h"
#include "game/mission/scripts/escape_watchers.h"
#include "game/mission/scripts/pickup_convoy.h"
#include "game/mission/scripts/reach_watchers.h"
#include "platform/core/reflect.h"

namespace qv::game {

// Bases such as PickupCar, CarReachWatcher and ConvoyWatcher have no entry: they carry no
// QV_COMPONENT and exist only to be derived from. A new script in one of these families needs its
// own line here, next to its siblings.
void registerMissionScriptTypes() {
  auto& r = TypeRegistry::instance();
  // Escape watchers.
  r.add<Level1>();
  r.add<Level02Walk>();
  r.add<Level3>();
  r.add<Level6>();
  r.add<Level7>();
  r.add<Level8>();
  r.add<Level9a>();
  r.add<Level12>();
  r.add<Level15>();
  r.add<Enemies>();
  // Reach watchers.
  r.add<Level4>();
  r.add<Level7a>();
  r.add<Level10>();
  r.add<Level20>();
  // The pick-up convoy.
  r.add<Level14First>();
  r.add<Level14Second>();
  r.add<Level14Third>();
  // Bullet-distance readouts.
  r.add<Leve1_part2>();
  r.add<Level4_Part2>();
  r.add<Level6_Part2>();
  // Assault missions.
  r.add<Level5>();
  r.add<Level9>();
  r.add<Level9b>();
  r.add<Level11>();
  r.add<Level13>();
  r.add<LevelCharacters>();
}

}  // namespace qv::game
