/*
 * Buffers what game code asks of a body between physics steps. PhysicsWorld::step hands the
 * velocities and accumulators to Bullet, zeroes the accumulators and writes the resulting
 * velocities back. Enabling joins the world, which sets world_ and state_; removeBody clears both,
 * so disabling, removal and destruction may follow one another.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/internal.h"

namespace qv {

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  if (world_) world_->removeBody(this);
}

void RigidBody::describe(Describer& d) {
  Component::describe(d);
  d.field("mass", mass);
  d.field("drag", drag);
  d.field("angularDrag", angularDrag);
  d.field("hasGravity", hasGravity);
  d.field("kinematic", kinematic);
  d.field("freezeRotation", freezeRotation);
  d.field("interpolate", interpolate);
  d.field("collisionDetection", collisionDetection);
  d.field("velocity", velocity_);
  d.field("angularVelocity", angularVelocity_);
}

void RigidBody::onEnable() {
  if (PhysicsWorld* w = PhysicsWorld::find(kTypeName)) w->addBody(this);
}

void RigidBody::onDisable() {
  if (world_) world_->removeBody(this);
}

void RigidBody::onRemove() {
  if (world_) world_->removeBody(this);
}

void RigidBody::setVelocity(const Vec3& v) {
  // An unchanged value leaves touched_ alone, so setting the same velocity every frame does not
  // keep waking a resting body.
  if (v != velocity_) touched_ = true;
  velocity_ = v;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  if (w != angularVelocity_) touched_ = true;
  angularVelocity_ = w;
}

void RigidBody::addForce(const Vec3& force, ForceKind mode) {
  // syncBody gives Bullet the same floor, so the mass multiplied in for Acceleration divides out
  // again.
  float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceKind::Force:
      force_ += force;
      break;
    case ForceKind::Acceleration:
      force_ += force * m;
      break;
    case ForceKind::Impulse:
      velocity_ += force / m;
      break;
    case ForceKind::VelocityChange:
      velocity_ += force;
      break;
  }
  touched_ = true;
}

void RigidBody::addTorque(const Vec3& torque, ForceKind mode) {
  switch (mode) {
    case ForceKind::Force:
      torque_ += torque;
      break;
    case ForceKind::Acceleration: {
      // An angular acceleration for one step, whatever the inertia.
      Engine* e = Engine::tryGet();
      // Step length turns acceleration into spin: 10 rad/s^2 over 0.02 s adds 0.2 rad/s when the
      // step starts.
      spinChange_ += torque * (e ? e->clocks().physicsStep : 0.02f);
      break;
    }
    case ForceKind::Impulse:
      // Waits for the step, because the inertia it must be divided by is held by the Bullet body.
      torqueImpulse_ += torque;
      break;
    case ForceKind::VelocityChange:
      spinChange_ += torque;
      break;
  }
  touched_ = true;
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceKind mode) {
  addForce(force, mode);
  addTorque(glm::cross(position - transform().position(), force), mode);
}

void RigidBody::stop() {
  velocity_ = angularVelocity_ = Vec3(0.0f);
  force_ = torque_ = torqueImpulse_ = spinChange_ = Vec3(0.0f);
}

bool RigidBody::isSleeping() const {
  // The Bullet body is built at a sync, so a newly added body reports false until then.
  return state_ && state_->body && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
  // Carries the wake-up to the next step even if no Bullet body exists yet.
  touched_ = true;
  if (state_ && state_->body) state_->body->activate(true);
}

}  // namespace qv
