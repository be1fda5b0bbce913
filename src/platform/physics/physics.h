#pragma once
/// Physics: colliders, rigid bodies, ray casts, trigger and collision events, the character
/// controller and motor, over Bullet. Game code includes this header only.
///
/// Units: world units (metres), seconds, kilograms; velocities in units per second, angular
/// velocities in radians per second; gravity defaults to (0, -9.81, 0).
///
/// The step: the engine calls PhysicsWorld::physicsStep once per physics step, after every
/// component's onPhysicsStep, with the step length in force (Time::physicsStep, which the
/// bullet-time camera shrinks while running). In order it
///   1. brings the world up to date with the transforms: new, removed and reshaped colliders;
///      colliders without a body and kinematic bodies take their transform's pose; a dynamic
///      body whose transform game code moved is teleported there;
///   2. hands each body its mass, drag, gravity flag, velocity and the forces added since the
///      last step (a continuous force acts for this one step);
///   3. advances the simulation by exactly the step length;
///   4. writes each dynamic body's pose and velocity back to its transform and component;
///   5. finds the contacts that began in this step and hands them out (below).
///
/// Events: onCollisionBegan(const Collision&) when two solid colliders start touching (at
/// least one on a dynamic body); onTriggerEntered(Collider* other) when a collider starts to
/// overlap a trigger (either side a trigger, at least one side moving: on a body, a character
/// controller, or a collider whose transform game code has moved). Both are collected during
/// the step and delivered after it, to the enabled components of each side's object and, when
/// the collider moves with a body on another object, of the body's object too. A contact that
/// lasts is reported once; it is reported again only after the two have come apart. A moving
/// collider is swept from its pose at the previous step to its pose now, so a body that flies
/// through a thin trigger within one step (a bullet covers ~16 units per 0.02 s step) still
/// reports the enter. A side removed while events are handed out gets no more events.
/// Objects held as templates are never in the world.
///
/// Ray casts: see raycast(). Rays ignore triggers unless asked (QueryTriggers::Collide or
/// PhysicsWorld::queriesHitTriggers): the game's strike and camera rays must pass through the
/// trigger volumes that watch for bullets. A ray starting inside a collider does not hit it.
/// Queries see the world as of the last physics step or the start of the frame, whichever is
/// later, plus colliders added since; call syncTransforms() to make them see transforms moved
/// since then.
///
/// Layers used by the game (an object's layer is the layer of its colliders):
///   2  "Ray Ignored": left out of kDefaultRayMask
///   4, 26, 27, 29  walk-through layers the bullet's strike ray leaves out
///   10  drawn only within 15 units by the weapon camera (render, not physics)
///   11  geometry that never pulls the bullet-time camera in
/// Which layers touch each other (contacts and triggers, not rays) is setLayerCollision().
///
/// [SECTION] Records   RayHit, ContactPoint, Collision
/// [SECTION] World     PhysicsWorld, the engine module
/// [SECTION] Queries   free functions over the engine's world
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/character.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

class btCollisionObject;

namespace qv {

namespace physics_detail {
struct WorldImpl;
struct PendingEvent;
}  // namespace physics_detail

/// Layer numbers the game relies on.
inline constexpr int kRayIgnoredLayer = 2;
inline constexpr int kIgnoreCameraLayer = 11;
/// Every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Every layer but 2 ("Ray Ignored"): the mask of a query that names none.
inline constexpr uint32_t kDefaultRayMask = ~(1u << kRayIgnoredLayer);

/// Whether a query reports trigger colliders.
enum class QueryTriggers {
  UseGlobal = 0,  ///< PhysicsWorld::queriesHitTriggers (false by default)
  Ignore = 1,
  Collide = 2,
};

// ============================================================================================
// [SECTION] Records
// ============================================================================================

/// One ray (or sphere sweep) against one collider.
struct RayHit {
  /// World point where the ray meets the surface.
  Vec3 point{0.0f};
  /// Surface normal there, unit length, facing the ray's origin side.
  Vec3 normal{0.0f};
  /// Distance from the ray's origin to `point`, units.
  float distance = 0.0f;
  /// The collider struck.
  Ref<Collider> collider;
  /// The struck body: the object of the collider's rigid body when it has one, else the
  /// collider's object.
  Ref<SceneObject> body;
  /// The collider's rigid body, or empty.
  Ref<RigidBody> rigidbody;
  /// Transform of `body`, or nullptr once it is gone.
  Transform* transform() const { return body ? &body->transform() : nullptr; }
};

/// One point of a contact, seen from the receiving side.
struct ContactPoint {
  Vec3 point{0.0f};
  /// Surface normal of the other collider at the point: points from the other toward this side.
  Vec3 normal{0.0f};
  /// Signed gap, units (negative when overlapping).
  float separation = 0.0f;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

/// A collision as the receiving side sees it.
struct Collision {
  /// The other side's collider, body (or empty) and object (the body's object when it has one).
  Ref<Collider> collider;
  Ref<RigidBody> rigidbody;
  Ref<SceneObject> object;
  /// The receiving side's own collider.
  Ref<Collider> thisCollider;
  std::vector<ContactPoint> contacts;
  /// Velocity of the other side relative to this side just before the step, units/s.
  Vec3 relativeVelocity{0.0f};
  /// Total impulse the step applied to resolve the contact, kg x units/s (along the normals).
  Vec3 impulse{0.0f};
  Transform* transform() const { return object ? &object->transform() : nullptr; }
};

// ============================================================================================
// [SECTION] World
// ============================================================================================

/// The physics world: an engine module. Add it with engine.addModule<PhysicsWorld>() before
/// objects with colliders are created.
class PhysicsWorld : public EngineModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The engine's world, or nullptr (logs one warning per `who` when missing).
  static PhysicsWorld* find(const char* who);

  /// Gravity, units/s^2. Default (0, -9.81, 0).
  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g);

  /// Whether queries with QueryTriggers::UseGlobal report triggers. Default false.
  bool queriesHitTriggers = false;

  /// Whether colliders on layers a and b touch (contacts and triggers). Default: every pair.
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // ---- Queries --------------------------------------------------------------------------
  /// Nearest collider on the ray from `origin` along `direction` (normalised here; a zero
  /// direction finds nothing) within `maxDistance` units, on a layer in `layerMask`.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
               RayHit* outHit, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Every collider the ray crosses, each once (its nearest point), nearest first.
  std::vector<RayHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 uint32_t layerMask, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Colliders overlapping a sphere (centre, radius in units), each once.
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Nearest collider met by a sphere of `radius` swept from `origin` along `direction`.
  /// Colliders the sphere overlaps at the start are not reported.
  bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  uint32_t layerMask, RayHit* outHit, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Brings the world up to date with every transform now (queries otherwise see the poses as
  /// of the last step or the start of the frame).
  void syncTransforms();

  // ---- EngineModule -----------------------------------------------------------------------
  void beginFrame(Engine&) override;
  void physicsStep(Engine&, float dt) override;
  void sceneUnloading(Engine&) override;

  /// Steps the world by `dt` seconds without an engine frame (tools and benchmarks).
  void step(float dt);

  /// Counts, for tests and the debug overlay.
  size_t colliderCount() const;
  size_t bodyCount() const;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class CharacterController;
  void addCollider(Collider* c);
  void removeCollider(Collider* c);
  void addBody(RigidBody* b);
  void removeBody(RigidBody* b);
  /// Moves a character controller's volume at once (its own sweeps come next).
  void placeController(CharacterController* cc);
  /// Sweeps a controller's capsule by `delta`: fraction of the move that is free (0..1) and the
  /// normal met, or 1 when nothing is in the way.
  float sweepController(CharacterController* cc, const Vec3& from, const Vec3& delta, Vec3* normal);

  // Sync (world.cpp).
  /// `forStep`: a step follows at once and refreshes the boxes of moving (active) volumes
  /// itself, so the sync leaves those to it.
  void sync(bool full, bool forStep = false);
  void prepareQuery();
  void resolveOwner(Collider* c);
  void syncCollider(Collider* c, bool forStep = false);
  void syncBody(RigidBody* b, bool full);
  void releaseBody(RigidBody* b);
  // Events (world.cpp).
  void collectCollisions(std::vector<physics_detail::PendingEvent>& events);
  void collectTriggers(std::vector<physics_detail::PendingEvent>& events);
  void dispatch(std::vector<physics_detail::PendingEvent>& events);

  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> layerMatrix_;
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

// ============================================================================================
// [SECTION] Queries
// ============================================================================================
// These use the engine's PhysicsWorld; without one they find nothing and log one line.

/// Nearest hit along the ray (see PhysicsWorld::raycast).
bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RayHit* outHit,
             QueryTriggers triggers = QueryTriggers::UseGlobal);
/// Nearest hit with the default mask and no distance limit.
bool raycast(const Vec3& origin, const Vec3& direction, RayHit* outHit,
             float maxDistance = std::numeric_limits<float>::infinity());
/// Every collider crossed, each once, nearest first.
std::vector<RayHit> raycastAll(const Vec3& origin, const Vec3& direction,
                               float maxDistance = std::numeric_limits<float>::infinity(),
                               uint32_t layerMask = kDefaultRayMask,
                               QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                uint32_t layerMask, RayHit* outHit, QueryTriggers triggers = QueryTriggers::UseGlobal);
/// The world's gravity, or (0, -9.81, 0) without a world.
Vec3 physicsGravity();

/// Registers the physics component types with the type registry.
void registerPhysicsTypes();

}  // namespace qv
