/*
 * Enters the actor component types in the shared TypeRegistry, one `add` call per type.
 */
#include "game/actors/register.h"

#include "game/actors/crowd.h"
#include "game/actors/gait.h"
#include "game/actors/mover.h"
#include "game/actors/props.h"
#include "game/actors/route.h"
#include "game/actors/spawner.h"
#include "game/actors/vehicles.h"
#include "game/actors/wanderer.h"
#include "platform/core/reflect.h"
#include "platform/nav/nav.h"

namespace qv::game {

void registerActorTypes() {
  auto& r = TypeRegistry::instance();
  r.add<AIWayPoints>();
  r.add<BezierMover>();
  r.add<Gait>();
  r.add<Crowd>();
  r.add<AiChanger>();
  // Mover drives the NavAgent on its own object and can only warn without one, so the requirement
  // is declared with the type. Characters_AI uses no agent in its code and declares none.
  r.add<Mover>().require<NavAgent>();
  r.add<Characters_AI>();
  r.add<Enemy>();
  r.add<Enemy1>();
  r.add<cars>();
  r.add<Bike>();
  r.add<Rotate>();
  r.add<Rotate_helicoptor>();
  r.add<CameraMover>();
  r.add<PlayerView>();
  r.add<spawner>();
  r.add<spawnerstatic>();
  r.add<TouchGuiDelay>();
}

}  // namespace qv::game
