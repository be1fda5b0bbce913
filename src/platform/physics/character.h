#pragma once
/// The capsule character controller and the first-person motor that walks it.
///
/// [SECTION] CharacterController  a capsule moved by sweeps: slides on walls, climbs steps
/// [SECTION] CharacterMotor       walking, gravity and jumping from a desired direction
#include "platform/physics/collider.h"

namespace qv {

// ============================================================================================
// [SECTION] CharacterController
// ============================================================================================

/// An upright capsule (along y) that moves only through move(): it sweeps through the world,
/// stops at what is solid (triggers and its own object's colliders do not block), slides along
/// walls and slopes, climbs steps up to `stepOffset` and stays off slopes steeper than
/// `slopeLimit`. Physics does not push it; it is a solid obstacle for dynamic bodies. It
/// reports trigger enter like any moving collider.
class CharacterController : public Collider {
  QV_COMPONENT(CharacterController)
 public:
  /// Capsule radius in object units. Default 0.5.
  float radius = 0.5f;
  /// Total capsule height, end caps included (at least 2 x radius). Default 2.
  float height = 2.0f;
  /// Steepest walkable slope, degrees from horizontal. Default 45.
  float slopeLimit = 45.0f;
  /// Tallest step climbed while walking, units. Default 0.3.
  float stepOffset = 0.3f;
  /// Gap kept between the capsule and what it touches, units. Default 0.02.
  float skinWidth = 0.02f;

  /// Moves by `delta` (world units) as far as the world allows, sliding along what it meets.
  /// Updates isGrounded() and velocity(). Returns the distance actually moved.
  float move(const Vec3& delta);
  /// True when the last move ended standing on a walkable surface.
  bool isGrounded() const { return grounded_; }
  /// Displacement of the last move divided by the step (or frame) length it ran in, units/s.
  Vec3 velocity() const { return velocity_; }

  ShapeDesc shapeDesc() const override;
  bool staysUpright() const override { return true; }
  void describe(Describer& d) override;

 private:
  /// Up to four sweeps from `from` along `delta`, sliding along what is met; returns the
  /// motion made. `ground` is set when a walkable surface stopped a downward motion.
  Vec3 slide(const Vec3& from, Vec3 delta, bool walking, bool* ground);
  bool grounded_ = false;
  Vec3 velocity_{0.0f};
};

// ============================================================================================
// [SECTION] CharacterMotor
// ============================================================================================

/// Speeds of the motor, units per second.
struct MotorMovement {
  float maxForwardSpeed = 6.0f;
  float maxSidewaysSpeed = 5.0f;
  float maxBackwardsSpeed = 4.0f;
  /// Change of horizontal velocity per second on the ground / in the air.
  float maxGroundAcceleration = 30.0f;
  float maxAirAcceleration = 10.0f;
  /// Downward acceleration, units/s^2 (the motor's own; not the world's gravity).
  float gravity = 20.0f;
  /// Fastest fall, units/s.
  float maxFallSpeed = 30.0f;
};

/// A first-person motor on the object's CharacterController (added with it when missing). It
/// moves in the physics step (onPhysicsStep), so it advances with the physics step length and
/// slows down with bullet time like the rest of the world.
class CharacterMotor : public Component {
  QV_COMPONENT(CharacterMotor)
 public:
  /// Desired movement direction in world axes; its length (clamped to 1) is the fraction of
  /// the top speed in that direction. The vertical part is ignored.
  Vec3 inputMoveDirection{0.0f};
  /// Jump while grounded; hold to keep the request, release before the next jump.
  bool inputJump = false;
  /// Multiplies every top speed. Default 1.
  float speedMultiplier = 1.0f;
  /// Height of a jump, units. Default 1.
  float jumpHeight = 1.0f;
  /// When false the motor neither moves nor falls. Default true.
  bool canControl = true;
  MotorMovement movement;

  /// Current velocity of the controller, units per second.
  Vec3 velocity() const;
  bool isGrounded() const;

  void describe(Describer& d) override;
  void onStart() override;
  void onPhysicsStep() override;

 private:
  /// Top speed along `localDirection` (object axes, unit length): the ellipse through the
  /// forward (or backwards) and sideways speeds.
  float maxSpeedInDirection(const Vec3& localDirection) const;
  Ref<CharacterController> controller_;
  Vec3 velocity_{0.0f};
  float fallSpeed_ = 0.0f;  // vertical speed the motor carries between steps, units/s
  bool jumpHeld_ = false;
  bool warned_ = false;
};

}  // namespace qv
