#include "game/actors/vehicles.h"

#include "game/actors/crowd.h"
#include "game/actors/route.h"
#include "game/shared_state.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace qv::game {

void cars::describe(Describer& d) {
  Component::describe(d);
  d.field("vehicel", vehicel);
  d.field("passenger", passenger);
}

void cars::onFrame() {
  // Once at its stopper the car stays there: the escape flag stays up for the rest of the
  // scene and would otherwise start it again in the next frame, passenger and all.
  if (stopped_ || !shared().Level02Walk.escape) return;
  BezierMover* mover = findRouteFollower(vehicel.get());
  if (!mover) {
    if (!warned_) logWarning("cars '", object()->name(), "': no BezierMover on its vehicel; it cannot drive");
    warned_ = true;
    return;
  }
  mover->setEnabled(true);
  mover->speed = kDriveSpeed;
}

void cars::onTriggerEntered(Collider* other) {
  if (!other || !other->object()->hasTag("stopper")) return;
  if (BezierMover* mover = findRouteFollower(vehicel.get())) {
    mover->speed = 0.0f;
    mover->setEnabled(false);
  }
  if (passenger) passenger->setActive(true);
  shared().cars.stopped = true;
  stopped_ = true;
}

void Bike::describe(Describer& d) {
  Component::describe(d);
  d.field("bike", bike);
  d.field("tire1", tire1);
  d.field("tire2", tire2);
  d.field("rider", rider);
}

void Bike::onFrame() {
  for (SceneObject* tyre : {tire1.get(), tire2.get()})
    if (tyre) tyre->transform().rotate(kRight, kTyreTurn);
  if (shared().General.score <= 9 || !bike) return;
  if (BezierMover* mover = findRouteFollower(bike.get())) mover->setEnabled(false);
  RigidBody* body = bike->get<RigidBody>();
  if (!body && !fallen_) body = bike->add<RigidBody>();
  if (body) body->hasGravity = true;
  fallen_ = true;
}

}  // namespace qv::game
