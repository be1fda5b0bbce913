#pragma once
/// Inside the physics module only: the Bullet objects behind colliders, bodies and the world.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/physics/physics.h"

namespace qv::physics_detail {

inline btVector3 toBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const Vec3& p, const Quat& q) {
  return btTransform(toBt(q), toBt(p));
}

/// What a btCollisionObject's user index says its user pointer is.
enum ObjectKind : int { kNone = 0, kColliderObject = 1, kBodyObject = 2 };

/// Broadphase groups: only pairs the dynamics needs are made; triggers are found by our own
/// overlap tests and sweeps, so they take part in no pair.
enum FilterGroup : int {
  kDynamicGroup = 1,
  kStaticGroup = 2,
  kMovingGroup = 4,  // kinematic bodies, moved colliders, character controllers
  kTriggerGroup = 16,
};

/// Bullet side of one collider.
struct ColliderState {
  std::unique_ptr<btCollisionShape> shape;    // scaled, centred at the shape's own origin
  std::unique_ptr<btTriangleMesh> mesh;       // triangles of a mesh shape
  std::unique_ptr<btCollisionObject> object;  // standalone (not part of a body's compound)
  ShapeDesc desc;
  Vec3 scale{1.0f};
  bool trigger = false;
  bool built = false;    // shape made for desc/scale/trigger
  bool inWorld = false;  // standalone object added to the Bullet world
  bool moving = false;   // a body, controller, or moved by its transform at least once
  bool hasPose = false;
  Vec3 position{0.0f};  // object pose last taken
  Quat rotation{1, 0, 0, 0};
  btTransform sweepFrom;  // shape pose at the end of the previous step
  bool sweepValid = false;
  RigidBody* owner = nullptr;         // the body whose compound holds this shape
  RigidBody* body = nullptr;          // attachedBody() when the owner was last decided
  const Transform* parent = nullptr;  // parent when the owner was last decided
  int childIndex = -1;
  size_t index = 0;  // place in WorldImpl::colliders
  bool dirty = true;
  size_t dirtySlot = kNotDirty;  // place in WorldImpl::dirty while listed there
  static constexpr size_t kNotDirty = ~size_t(0);
};

/// Bullet side of one rigid body.
struct BodyState {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // a body without colliders
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> children;  // compound child i is children[i]
  bool dirty = true;
  bool kinematic = false;
  bool freeze = false;
  bool gravity = true;
  bool continuous = false;
  float mass = -1.0f;
  Vec3 writtenPosition{0.0f};  // pose written to (or taken from) the transform last
  Quat writtenRotation{1, 0, 0, 0};
  btTransform sweepFrom;      // pose at the end of the previous step (sweeps)
  Vec3 velocityBefore{0.0f};  // velocity before the step (relative velocity of contacts)
  size_t index = 0;
};

/// A contact seen in one step, by the two colliders' ids (smaller first).
struct PairKey {
  uint64_t a, b;
  bool operator==(const PairKey&) const = default;
};
struct PairHash {
  size_t operator()(const PairKey& k) const {
    return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
  }
};
inline PairKey pairOf(const Collider* x, const Collider* y) {
  uint64_t a = x->instanceId(), b = y->instanceId();
  return a < b ? PairKey{a, b} : PairKey{b, a};
}

/// A contact or trigger overlap that began in this step, handed out after it.
struct PendingEvent {
  bool trigger = false;
  Ref<Collider> a, b;
  Collision forA, forB;  // collisions: what each side is told
};

struct WorldImpl {
  std::unique_ptr<btOverlapFilterCallback> filter;  // outlives the broadphase that calls it
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<Collider*> colliders;
  std::vector<RigidBody*> bodies;
  /// Added or changed since the last sync, in that order. A collider taken out of the world
  /// leaves an empty slot (so removal costs the same however long the list is);
  /// `dirtyCount` counts the slots still filled.
  std::vector<Collider*> dirty;
  size_t dirtyCount = 0;
  size_t triggerCount = 0;
  bool attachmentsDirty = true;
  bool fullSyncDue = true;
  bool inStep = false;

  std::unordered_set<PairKey, PairHash> collisionPairs, triggerPairs;
};

/// The Bullet shape of a description at a scale (object lossy scale), centred on its own origin.
/// Null for a mesh without triangles.
std::unique_ptr<btCollisionShape> buildShape(const Collider* c, const ShapeDesc& d, const Vec3& scale,
                                             std::unique_ptr<btTriangleMesh>& meshOut);
/// The collider a Bullet object (and compound child index) stands for, or nullptr.
Collider* colliderOf(const btCollisionObject* obj, int childIndex);
/// Shape world pose of a collider from its transform now (object pose x centre offset).
btTransform shapePoseNow(const Collider* c);

}  // namespace qv::physics_detail
