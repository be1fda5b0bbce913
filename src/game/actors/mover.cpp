/*
 * Steers walkers over the navigation mesh. Mover finds its goal once at creation, then each frame
 * either switches its agent off or renews the agent's destination, so a moving goal is followed.
 * Characters_AI does its one draw at creation and moves nothing.
 */
#include "game/actors/mover.h"

#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/nav/nav.h"

namespace qv::game {

void Mover::describe(Describer& d) {
  Component::describe(d);
  d.field("Destination", Destination);
}

void Mover::onCreate() {
  // With no tagged object, a Destination already set is kept.
  if (SceneObject* dest = scene().firstTagged("destination")) Destination = dest;
}

void Mover::onFrame() {
  NavAgent* agent = get<NavAgent>();
  if (!agent || !Destination) {
    if (!warned_)
      logWarning("Mover '", object()->name(),
                 "': ", !agent ? "no navigation agent on its object" : "no object tagged \"destination\"",
                 "; it stays where it is");
    warned_ = true;
    return;
  }
  if (shared().Attackers.attack) {
    agent->setEnabled(false);
    return;
  }
  // Undoes the switch-off from an earlier attack before the new destination is given.
  agent->setEnabled(true);
  agent->setDestination(Destination->transform().position());
}

void Characters_AI::describe(Describer& d) {
  Component::describe(d);
  d.field("wanderRadius", wanderRadius);
  d.field("wanderTimer", wanderTimer);
  d.field("target", target);
  d.field("agent", agent);
  d.field("timer", timer);
  d.field("smoothing", smoothing);
}

Vec3 Characters_AI::RandomNavSphere(const Vec3& origin, float dist, int) {
  // The probe lies up to `dist` from the origin and the mesh point up to `dist` from the probe, so
  // with 10 the result can be 20 away.
  const Vec3 probe = random().insideUnitSphere() * dist + origin;
  const NavWorld* nav = Engine::get().module<NavWorld>();
  NavHit hit;
  if (nav && nav->samplePosition(probe, dist, hit)) return hit.position;
  return origin;
}

void Characters_AI::onCreate() {
  timer += clocks().frameTime;
  // With both fields at 0 this holds at once. The draw uses up random numbers, so removing it
  // would shift later draws from the same source.
  if (wanderTimer <= timer) {
    // The point is drawn and, as the pedestrians have it, not walked to.
    (void)RandomNavSphere(transform().position(), wanderRadius, -1);
    timer = 0.0f;
  }
}

}  // namespace qv::game
