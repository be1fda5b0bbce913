/*
 * Collects velocity changes and forces for a simulated body. Linear impulses and velocity changes
 * alter velocity_ at once, while continuous forces and every addTorque mode wait in accumulators.
 * Changes made through the setters, forces and torques raise touched_, and a non-null world_ is
 * what makes leaving the world necessary.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/internal.h"

namespace qv {

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_) world_->removeBody(this);
}

void Rigidbody::describe(Describer& d) {
  Component::describe(d);
  d.field("mass", mass);
  d.field("drag", drag);
  d.field("angularDrag", angularDrag);
  d.field("useGravity", useGravity);
  d.field("isKinematic", isKinematic);
  d.field("freezeRotation", freezeRotation);
  d.field("interpolate", interpolate);
  d.field("collisionDetection", collisionDetection);
  d.field("velocity", velocity_);
  d.field("angularVelocity", angularVelocity_);
}

void Rigidbody::onEnable() {
  // If no world is found the body is not added, yet the setters still store their values.
  if (PhysicsWorld* w = PhysicsWorld::find(kTypeName)) w->addBody(this);
}

void Rigidbody::onDisable() {
  if (world_) world_->removeBody(this);
}

void Rigidbody::onDestroy() {
  if (world_) world_->removeBody(this);
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (v != velocity_) touched_ = true;
  velocity_ = v;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (w != angularVelocity_) touched_ = true;
  angularVelocity_ = w;
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  // Keeps the Impulse division finite: with mass 0, an impulse of 1 adds 10000 units/s.
  float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      // Scaled so that dividing by mass restores the request: 3 units/s^2 at mass 2 queues a force
      // of 6.
      force_ += force * m;
      break;
    case ForceMode::Impulse:
      velocity_ += force / m;
      break;
    case ForceMode::VelocityChange:
      velocity_ += force;
      break;
  }
  touched_ = true;
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    case ForceMode::Acceleration: {
      // An angular acceleration for one step, whatever the inertia.
      Engine* e = Engine::tryGet();
      // Without an engine a 0.02 s step is assumed, so 5 rad/s^2 adds 0.1 rad/s.
      spinChange_ += torque * (e ? e->time().fixedDeltaTime : 0.02f);
      break;
    }
    case ForceMode::Impulse:
      torqueImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      spinChange_ += torque;
      break;
  }
  touched_ = true;
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  addForce(force, mode);
  // The arm starts at the transform's position, so a force aimed through that point adds no
  // torque. Arm (1,0,0) with force (0,10,0) gives (0,0,10).
  addTorque(glm::cross(position - transform().position(), force), mode);
}

void Rigidbody::stop() {
  velocity_ = angularVelocity_ = Vec3(0.0f);
  // Queued forces go too; otherwise they could set the stopped body moving again.
  force_ = torque_ = torqueImpulse_ = spinChange_ = Vec3(0.0f);
}

bool Rigidbody::isSleeping() const {
  return state_ && state_->body && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
  touched_ = true;
  // Passing true makes Bullet apply the activation to static and kinematic objects as well.
  if (state_ && state_->body) state_->body->activate(true);
}

}  // namespace qv
