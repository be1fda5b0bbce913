#pragma once
/// Colliders: the shapes an object has in the physics world (see physics.h for the rules).
///
/// [SECTION] Aabb       world-space box returned by Collider::bounds()
/// [SECTION] Collider   base: trigger flag, centre offset, layer, attached rigid body
/// [SECTION] Shapes     box, sphere, capsule, static triangle mesh
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace qv {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderState;
}

// ============================================================================================
// [SECTION] Aabb
// ============================================================================================

/// An axis-aligned box in world units, described by its centre and full size.
struct Aabb {
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - size * 0.5f; }
  Vec3 max() const { return center + size * 0.5f; }
  bool contains(const Vec3& p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  static Aabb fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

// ============================================================================================
// [SECTION] Collider
// ============================================================================================

/// What a collider's shape is, in its object's own units (before the object's scale).
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 size{1.0f};           ///< box: full size
  float radius = 0.5f;       ///< sphere, capsule
  float height = 2.0f;       ///< capsule: total height, end caps included
  int axis = 1;              ///< capsule: 0 = x, 1 = y, 2 = z
  uint64_t meshVersion = 0;  ///< mesh: changes whenever the triangles do
  bool operator==(const ShapeDesc&) const = default;
};

/// Base of every collider. A collider takes part in the physics world while it is enabled on
/// an active object. Its layer is its object's layer. A collider on an object with a
/// RigidBody, or below one, moves with that body (triggers and mesh colliders follow the body
/// as separate volumes). Without a body it is static until game code moves its transform;
/// from then on it counts as a moving collider for trigger events.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  /// A trigger reports onTriggerEntered and never blocks anything. Default false.
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in the object's own axes and units
  /// (scaled with the object). Default (0, 0, 0).
  Vec3 center{0.0f};

  /// The object's layer (0..31).
  int layer() const { return object()->layer(); }
  /// World box around the shape, from the transform as it is now.
  Aabb bounds() const;
  /// The rigid body this collider moves with: on its object or the nearest above it.
  RigidBody* attachedBody() const;
  /// The shape in the object's own units.
  virtual ShapeDesc shapeDesc() const = 0;
  /// Stays upright whatever its object's rotation (a character's capsule).
  virtual bool staysUpright() const { return false; }

  void describe(Describer& d) override;
  void onEnable() override;
  void onDisable() override;
  void onRemove() override;

  /// Physics module only: the Bullet side while in a world, else nullptr.
  physics_detail::ColliderState* physicsState() const { return state_.get(); }
  /// The world this collider is in, or nullptr.
  PhysicsWorld* physicsWorld() const { return world_; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::ColliderState> state_;
};

// ============================================================================================
// [SECTION] Shapes
// ============================================================================================

/// A box. `size` is the full size in the object's units, default (1, 1, 1).
class BoxCollider : public Collider {
  QV_COMPONENT(BoxCollider)
 public:
  Vec3 size{1.0f};
  ShapeDesc shapeDesc() const override;
  void describe(Describer& d) override;
};

/// A sphere of `radius` (object units, default 0.5), scaled by the largest axis of the scale.
class SphereCollider : public Collider {
  QV_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  ShapeDesc shapeDesc() const override;
  void describe(Describer& d) override;
};

/// A capsule along axis `direction` (0 = x, 1 = y, 2 = z; default 1). `height` is the total
/// height with both end caps (default 2; never less than 2 x radius), `radius` default 0.5.
class CapsuleCollider : public Collider {
  QV_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  ShapeDesc shapeDesc() const override;
  void describe(Describer& d) override;
};

/// A static triangle mesh (level geometry). Triangles come from setTriangles() or from the
/// mesh file named by `mesh` (the JSON mesh format: "positions" and "indices" lists), read
/// once per file. A mesh collider never joins a dynamic body: under a RigidBody it follows the
/// body as a separate volume. Rays hit both faces; each mesh collider is one hit.
class MeshCollider : public Collider {
  QV_COMPONENT(MeshCollider)
 public:
  /// Asset path of a mesh file; used when no triangles were set directly. Empty by default.
  std::string mesh;

  /// Sets the triangles: three indices per triangle into `vertices` (object units). Indices
  /// out of range or a count that is not a multiple of 3 are refused with a warning, keeping
  /// the previous triangles. Returns whether they were taken.
  bool setTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  const std::vector<Vec3>& vertices() const;
  const std::vector<uint32_t>& indices() const;

  ShapeDesc shapeDesc() const override;
  void describe(Describer& d) override;

  /// Vertices (object units) and three indices per triangle.
  struct Triangles {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
  };

 private:
  /// The triangles in use: set directly, else read from `mesh` (shared per file).
  const Triangles& triangles() const;
  std::shared_ptr<const Triangles> own_;
  mutable std::shared_ptr<const Triangles> fromFile_;
  mutable std::string loadedName_;
  uint64_t version_ = 0;
};

}  // namespace qv
