/*
 * Ties collider components to the physics world and describes their shapes for it. Enabling joins
 * a world if one is found; disabling, removal or destruction leaves it. Shape classes turn their
 * current fields into a ShapeDesc on demand, so comparing a fresh one with the stored one shows
 * whether a built Bullet shape still fits. Mesh triangles come from code or from a JSON file,
 * which is parsed on first use and then shared between colliders through a process-wide cache.
 */
#include "platform/physics/collider.h"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/internal.h"

namespace qv {

using namespace physics_detail;

// ---- Collider ---------------------------------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
  // The derived part is already destroyed here, so removal must not call shapeDesc() or rely on
  // any other override.
  if (world_) world_->removeCollider(this);
}

void Collider::describe(Describer& d) {
  Component::describe(d);
  d.field("isTrigger", isTrigger);
  d.field("center", center);
}

void Collider::onEnable() {
  // With no world found the collider stays enabled but outside physics; bounds() still works,
  // building a shape when there is no state.
  if (PhysicsWorld* w = PhysicsWorld::find(typeName())) w->addCollider(this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(this);
}

void Collider::onRemove() {
  if (world_) world_->removeCollider(this);
}

RigidBody* Collider::attachedBody() const {
  return object()->findAbove<RigidBody>();
}

Aabb Collider::bounds() const {
  // The shape as it is now, from the live transform (game code asks right after moving things).
  std::unique_ptr<btCollisionShape> owned;
  std::unique_ptr<btTriangleMesh> mesh;
  const btCollisionShape* shape = nullptr;
  Vec3 scale = transform().worldScale();
  ShapeDesc desc = shapeDesc();
  // The cast below relies on MeshCollider being the only class that reports Kind::Mesh.
  if (desc.kind == ShapeDesc::Kind::Mesh) {
    // Exact: the box around the transformed vertices.
    auto* mc = static_cast<const MeshCollider*>(this);
    // With no vertices the loop below would leave lo above hi, an inside-out box, so a zero-size
    // box at the object's position is returned.
    if (mc->vertices().empty()) return {transform().position(), Vec3(0.0f)};
    Mat4 m = transform().localToWorld();
    // Starting inverted lets the first vertex set both corners. Vertices at x = -1 and x = 3 give
    // lo -1 and hi 3, so centre 1 and size 4.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& v : mc->vertices()) {
      Vec3 p = Vec3(m * Vec4(v, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return Aabb::fromMinMax(lo, hi);
  }
  // The world's shape is reused only while both description and scale match. After a change to
  // either, a temporary shape is built for this call and the stored state is left alone.
  if (state_ && state_->shape && state_->desc == desc && state_->scale == scale) {
    shape = state_->shape.get();
  } else {
    owned = buildShape(this, desc, scale, mesh);
    shape = owned.get();
  }
  btVector3 lo, hi;
  shape->getAabb(shapePoseNow(this), lo, hi);
  return Aabb::fromMinMax(toVec(lo), toVec(hi));
}

// ---- Shapes -------------------------------------------------------------------------------

ShapeDesc BoxCollider::shapeDesc() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.size = size;
  return d;
}

void BoxCollider::describe(Describer& d) {
  Collider::describe(d);
  d.field("size", size);
}

ShapeDesc SphereCollider::shapeDesc() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.radius = radius;
  return d;
}

void SphereCollider::describe(Describer& d) {
  Collider::describe(d);
  d.field("radius", radius);
}

ShapeDesc CapsuleCollider::shapeDesc() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = height;
  d.axis = direction;
  return d;
}

void CapsuleCollider::describe(Describer& d) {
  Collider::describe(d);
  d.field("radius", radius);
  d.field("height", height);
  d.field("direction", direction);
}

// ---- MeshCollider -------------------------------------------------------------------------------

namespace {

/// Reads "positions" and "indices" of a mesh file. Null with `error` set when it cannot.
std::shared_ptr<const MeshCollider::Triangles> readMeshFile(const std::string& path, std::string* error);

}  // namespace

// Everything is checked before anything is replaced, so a refusal leaves the old triangles whole.
// Two empty lists pass, and then hide the file named by `mesh`, because own_ is set.
bool MeshCollider::setTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0) {
    logWarning("MeshCollider on '", object() ? object()->name() : "", "': ", indices.size(),
               " indices is not a whole number of triangles; triangles not changed");
    return false;
  }
  for (uint32_t i : indices)
    if (i >= vertices.size()) {
      logWarning("MeshCollider on '", object() ? object()->name() : "", "': index ", i,
                 " is out of range for ", vertices.size(), " vertices; triangles not changed");
      return false;
    }
  auto t = std::make_shared<Triangles>();
  t->vertices = std::move(vertices);
  t->indices = std::move(indices);
  own_ = std::move(t);
  // A later allocation can reuse a freed address, so the pointer alone would not prove that the
  // triangles changed.
  ++version_;
  return true;
}

const MeshCollider::Triangles& MeshCollider::triangles() const {
  static const Triangles kEmpty;
  if (own_) return *own_;
  if (mesh.empty()) return kEmpty;
  if (loadedName_ != mesh) {
    // Recorded before the read, so a file that fails is warned about once and not retried on every
    // call until `mesh` names another.
    loadedName_ = mesh;
    std::string error;
    fromFile_ = readMeshFile(mesh, &error);
    if (!fromFile_) logWarning("MeshCollider on '", object()->name(), "': ", error);
  }
  return fromFile_ ? *fromFile_ : kEmpty;
}

const std::vector<Vec3>& MeshCollider::vertices() const {
  return triangles().vertices;
}
const std::vector<uint32_t>& MeshCollider::indices() const {
  return triangles().indices;
}

ShapeDesc MeshCollider::shapeDesc() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Mesh;
  const Triangles* t = &triangles();
  // Mixes the address of the triangles in use with a counter in the top 16 bits: version 1 flips
  // bit 48, version 2 bit 49. Finding that address may load the mesh file.
  d.meshVersion = uint64_t(reinterpret_cast<uintptr_t>(t)) ^ (version_ << 48);
  return d;
}

void MeshCollider::describe(Describer& d) {
  Collider::describe(d);
  d.field("mesh", mesh);
}

namespace {

std::shared_ptr<const MeshCollider::Triangles> readMeshFile(const std::string& path, std::string* error) {
  // Many objects share one mesh: read each file once per run.
  static std::map<std::string, std::shared_ptr<const MeshCollider::Triangles>> cache;
  // Only successful reads are stored, so after a failure another collider naming the same path
  // tries again and gives its own warning.
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  if (path.rfind("builtin:", 0) == 0) {
    *error =
        "mesh '" + path + "' is a render primitive; use a BoxCollider, SphereCollider or CapsuleCollider";
    return nullptr;
  }
  std::string readError;
  auto text = readAsset(path, &readError);
  if (!text) {
    *error = "cannot read mesh file '" + path + "': " + readError;
    return nullptr;
  }
  nlohmann::json json;
  std::string parseError;
  if (!parseJsonText(*text, json, parseError)) {
    *error = "mesh file '" + path + "': " + parseError;
    return nullptr;
  }
  if (!json.is_object()) {
    *error = "mesh file '" + path + "' is not a JSON object";
    return nullptr;
  }
  auto t = std::make_shared<MeshCollider::Triangles>();
  // A missing key becomes a JSON null, which fails the array test below and gets the same error as
  // a wrong type. An empty list passes.
  const auto& pos = json.contains("positions") ? json["positions"] : nlohmann::json();
  const auto& idx = json.contains("indices") ? json["indices"] : nlohmann::json();
  if (!pos.is_array() || pos.size() % 3 != 0) {
    *error = "mesh file '" + path + "': \"positions\" must be a list of x, y, z numbers";
    return nullptr;
  }
  if (!idx.is_array() || idx.size() % 3 != 0) {
    *error = "mesh file '" + path + "': \"indices\" must be a list of three indices per triangle";
    return nullptr;
  }
  // The list is flat, so vertex 1 starts at entry 3. Errors name the first entry of the triple,
  // even when y or z is at fault.
  for (size_t i = 0; i < pos.size(); i += 3) {
    if (!pos[i].is_number() || !pos[i + 1].is_number() || !pos[i + 2].is_number()) {
      *error = "mesh file '" + path + "': \"positions\"[" + std::to_string(i) + "] is not a number";
      return nullptr;
    }
    try {
      t->vertices.emplace_back(readJsonFloat(pos[i]), readJsonFloat(pos[i + 1]), readJsonFloat(pos[i + 2]));
    } catch (const FieldError& e) {
      *error = "mesh file '" + path + "': \"positions\"[" + std::to_string(i) + "]: " + e.what();
      return nullptr;
    }
  }
  for (size_t i = 0; i < idx.size(); ++i) {
    // Negative and fractional numbers are not unsigned in the parser, so they stop here. The range
    // test runs on 64 bits before narrowing; otherwise 4294967297 would turn into index 1.
    if (!idx[i].is_number_unsigned() || idx[i].get<uint64_t>() >= t->vertices.size()) {
      *error = "mesh file '" + path + "': \"indices\"[" + std::to_string(i) + "] is not a vertex index";
      return nullptr;
    }
    t->indices.push_back(idx[i].get<uint32_t>());
  }
  cache[path] = t;
  return t;
}

}  // namespace

}  // namespace qv
