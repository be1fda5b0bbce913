#include "platform/physics/character.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace qv {

// ============================================================================================
// [SECTION] CharacterController
// ============================================================================================

ShapeDesc CharacterController::shapeDesc() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = std::max(height, 2.0f * radius);
  d.axis = 1;
  return d;
}

void CharacterController::describe(Describer& d) {
  Collider::describe(d);
  d.field("radius", radius);
  d.field("height", height);
  d.field("slopeLimit", slopeLimit);
  d.field("stepOffset", stepOffset);
  d.field("skinWidth", skinWidth);
}

Vec3 CharacterController::slide(const Vec3& from, Vec3 delta, bool walking, bool* ground) {
  PhysicsWorld* w = physicsWorld();
  const float minWalkableY = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad) - 1e-4f;
  const Vec3 original = delta;
  Vec3 pos = from;
  for (int i = 0; i < 4; ++i) {
    float len = glm::length(delta);
    if (len < 1e-6f) break;
    Vec3 n;
    float f = w->sweepController(this, pos, delta, &n);
    if (f >= 1.0f) {
      pos += delta;
      break;
    }
    // Stop a skin short of the surface, then slide what is left along it.
    float travel = std::max(0.0f, f * len - skinWidth);
    Vec3 dir = delta / len;
    pos += dir * travel;
    Vec3 rest = dir * (len - travel);
    bool walkable = n.y >= minWalkableY;
    if (!walking && delta.y < 0 && walkable) {
      if (ground) *ground = true;
      break;  // landed: do not creep down a walkable slope
    }
    rest -= n * glm::dot(rest, n);
    if (walking && !walkable) {
      // Too steep to climb: slide along it horizontally only.
      Vec3 nh = normalizeOrZero(Vec3(n.x, 0.0f, n.z));
      rest.y = 0.0f;
      rest -= nh * glm::dot(rest, nh);
    }
    if (glm::dot(rest, original) <= 0.0f) break;  // never turn back against the request
    delta = rest;
  }
  return pos - from;
}

float CharacterController::move(const Vec3& delta) {
  if (!physicsWorld() || !physicsState()) return 0.0f;
  physicsWorld()->placeController(this);
  const Vec3 start = transform().position();
  Vec3 pos = start;
  Vec3 horizontal(delta.x, 0.0f, delta.z);
  bool ground = false;

  // Up by the step height first (only while walking on the ground), so low steps are climbed.
  float lift = 0.0f;
  if (grounded_ && stepOffset > 0.0f && glm::dot(horizontal, horizontal) > 1e-12f) {
    Vec3 n;
    float f = physicsWorld()->sweepController(this, pos, Vec3(0.0f, stepOffset, 0.0f), &n);
    lift = std::max(0.0f, f * stepOffset - (f < 1.0f ? skinWidth : 0.0f));
    pos.y += lift;
  }
  pos += slide(pos, horizontal, true, nullptr);
  if (delta.y > 0.0f) pos += slide(pos, Vec3(0.0f, delta.y, 0.0f), false, nullptr);
  float down = lift + std::max(0.0f, -delta.y);
  if (down > 0.0f) pos += slide(pos, Vec3(0.0f, -down, 0.0f), false, &ground);
  grounded_ = ground;

  float dt = Engine::tryGet() ? Engine::get().clocks().frameTime : 0.0f;
  velocity_ = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
  transform().setPosition(pos);
  physicsWorld()->placeController(this);
  return glm::length(pos - start);
}

// ============================================================================================
// [SECTION] CharacterMotor
// ============================================================================================

void CharacterMotor::describe(Describer& d) {
  Component::describe(d);
  d.field("inputMoveDirection", inputMoveDirection);
  d.field("inputJump", inputJump);
  d.field("speedMultiplier", speedMultiplier);
  d.field("jumpHeight", jumpHeight);
  d.field("canControl", canControl);
  d.field("maxForwardSpeed", movement.maxForwardSpeed);
  d.field("maxSidewaysSpeed", movement.maxSidewaysSpeed);
  d.field("maxBackwardsSpeed", movement.maxBackwardsSpeed);
  d.field("maxGroundAcceleration", movement.maxGroundAcceleration);
  d.field("maxAirAcceleration", movement.maxAirAcceleration);
  d.field("gravity", movement.gravity);
  d.field("maxFallSpeed", movement.maxFallSpeed);
}

void CharacterMotor::onStart() {
  controller_ = get<CharacterController>();
}

Vec3 CharacterMotor::velocity() const {
  return velocity_;
}

bool CharacterMotor::isGrounded() const {
  CharacterController* cc = controller_.get();
  return cc && cc->isGrounded();
}

float CharacterMotor::maxSpeedInDirection(const Vec3& localDirection) const {
  float x = localDirection.x, z = localDirection.z;
  float along = z >= 0.0f ? movement.maxForwardSpeed : movement.maxBackwardsSpeed;
  float side = movement.maxSidewaysSpeed;
  if (along <= 0.0f && std::fabs(z) > 1e-6f) return 0.0f;
  if (side <= 0.0f && std::fabs(x) > 1e-6f) return 0.0f;
  float qx = std::fabs(x) > 1e-6f ? x / side : 0.0f;
  float qz = std::fabs(z) > 1e-6f ? z / along : 0.0f;
  float q = std::sqrt(qx * qx + qz * qz);
  return q > 1e-9f ? 1.0f / q : movement.maxForwardSpeed;
}

void CharacterMotor::onPhysicsStep() {
  CharacterController* cc = controller_.get();
  if (!cc) controller_ = cc = get<CharacterController>();
  if (!cc) {
    if (!warned_)
      logWarning("CharacterMotor on '", object()->name(), "': no CharacterController; it does not move");
    warned_ = true;
    return;
  }
  if (!canControl) return;
  const float dt = Engine::get().clocks().frameTime;
  if (!(dt > 0.0f)) return;

  // Horizontal: toward the requested velocity, within the acceleration of ground or air.
  Vec3 dir(inputMoveDirection.x, 0.0f, inputMoveDirection.z);
  dir = clampLength(dir, 1.0f);
  Vec3 desired(0.0f);
  if (glm::dot(dir, dir) > 1e-12f) {
    Vec3 local = glm::inverse(transform().rotation()) * glm::normalize(dir);
    local.y = 0.0f;
    desired = dir * (maxSpeedInDirection(normalizeOrZero(local)) * std::max(speedMultiplier, 0.0f));
  }
  bool grounded = cc->isGrounded();
  Vec3 h(velocity_.x, 0.0f, velocity_.z);
  float accel = grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration;
  h += clampLength(desired - h, accel * dt);

  // Vertical: gravity, a jump from the ground (one per press). On the ground the fall starts
  // afresh each step; climbing a step or a slope is the controller's business, not a launch.
  float vy = grounded ? 0.0f : fallSpeed_;
  if (inputJump && !jumpHeld_ && grounded && jumpHeight > 0.0f)
    vy = std::sqrt(2.0f * std::max(movement.gravity, 0.0f) * jumpHeight);
  jumpHeld_ = inputJump;
  vy = std::max(vy - movement.gravity * dt, -movement.maxFallSpeed);

  // Walking down a slope or off a low step, press toward the ground by as much as the step
  // covers, so the motor keeps its footing; when no ground is found within that, the press is
  // taken back and the fall starts from where the walk ended.
  float press = grounded && vy <= 0.0f ? std::max(cc->stepOffset, glm::length(h) * dt) : 0.0f;
  cc->move(Vec3(h.x * dt, vy * dt - press, h.z * dt));
  velocity_ = cc->velocity();
  if (press > 0.0f && !cc->isGrounded()) {
    transform().translate(Vec3(0.0f, press, 0.0f), true);
    velocity_.y += press / dt;
  }
  // A ceiling stops the rise; landing ends the fall.
  fallSpeed_ = cc->isGrounded() ? 0.0f : (vy > 0.0f ? std::min(vy, std::max(velocity_.y, 0.0f)) : vy);
  if (cc->isGrounded()) velocity_.y = 0.0f;
}

}  // namespace qv
