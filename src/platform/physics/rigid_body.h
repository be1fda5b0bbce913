#pragma once
/// Rigid bodies: mass, drag, gravity, forces, velocity (see physics.h for the rules).
#include <memory>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace qv {

class PhysicsWorld;
class Collider;
namespace physics_detail {
struct BodyState;
}

/// How addForce / addTorque apply their argument.
enum class ForceKind {
  /// A continuous force in newtons (mass x units/s^2), acting for the next physics step only:
  /// velocity changes by force / mass x step length.
  Force = 0,
  /// A continuous acceleration (units/s^2) for the next step, whatever the mass.
  Acceleration = 1,
  /// An instant impulse (mass x units/s): velocity changes by impulse / mass at once.
  Impulse = 2,
  /// An instant velocity change (units/s), whatever the mass.
  VelocityChange = 3,
};

/// Collision detection of a body.
enum class CollisionDetection {
  Discrete = 0,
  /// Swept against static geometry during the step: for fast, small bodies.
  Continuous = 1,
};

/// A simulated body. Its colliders are those on its object and on the objects below it that
/// have no body of their own. A dynamic body writes its pose to the transform after each step;
/// a kinematic one follows its transform (moved by game code). Moving the transform of a
/// dynamic body teleports it (its velocity is kept).
class RigidBody : public Component {
  QV_COMPONENT(RigidBody)
 public:
  RigidBody();
  ~RigidBody() override;

  /// Mass in kilograms (> 0; values below 1e-4 count as 1e-4). Default 1.
  float mass = 1.0f;
  /// Linear drag per second: with drag d the velocity loses about d x 100 % per second
  /// (v x 1 / (1 + d dt) each step). Default 0.
  float drag = 0.0f;
  /// Angular drag per second, as `drag`. Default 0.05.
  float angularDrag = 0.05f;
  /// Whether the world's gravity pulls the body. Default true.
  bool hasGravity = true;
  /// Moved by its transform only; pushes dynamic bodies but nothing pushes it. Default false.
  /// A body on an object with an enabled CharacterController is always treated as kinematic:
  /// the controller moves it.
  bool kinematic = false;
  /// Physics never turns the body (torques and contacts leave its rotation alone). Default false.
  bool freezeRotation = false;
  /// Accepted for scene files; the pose is written once per step (no interpolation). Default false.
  bool interpolate = false;
  /// Default Discrete. The game's bullets and cases use Continuous.
  CollisionDetection collisionDetection = CollisionDetection::Discrete;

  /// World velocity in units per second (as of the last step plus changes made since).
  Vec3 velocity() const { return velocity_; }
  void setVelocity(const Vec3& v);
  /// World angular velocity in radians per second.
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(const Vec3& w);

  /// Adds a force (see ForceKind) through the body's centre.
  void addForce(const Vec3& force, ForceKind mode = ForceKind::Force);
  /// Adds a torque (world axes; newton-metres for Force) with the same modes.
  void addTorque(const Vec3& torque, ForceKind mode = ForceKind::Force);
  /// Adds a force at a world point: the force plus the torque it causes about the body's origin.
  void addForceAtPosition(const Vec3& force, const Vec3& position, ForceKind mode = ForceKind::Force);
  /// Stops the body (velocity and spin zero).
  void stop();
  /// True while the world has put the resting body to sleep.
  bool isSleeping() const;
  /// Wakes a sleeping body.
  void wakeUp();

  void describe(Describer& d) override;
  void onEnable() override;
  void onDisable() override;
  void onRemove() override;

  /// Physics module only: the Bullet side while in a world, else nullptr.
  physics_detail::BodyState* physicsState() const { return state_.get(); }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::BodyState> state_;
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  // Continuous force and torque for the next step, and torque impulses awaiting the inertia.
  Vec3 force_{0.0f};
  Vec3 torque_{0.0f};
  Vec3 torqueImpulse_{0.0f};
  Vec3 spinChange_{0.0f};
  bool touched_ = false;  // velocity or forces changed since the last step: wake the body
};

}  // namespace qv
