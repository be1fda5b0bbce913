/// The physics world: keeping Bullet in step with the transforms, the step, and its events.
///
/// [SECTION] Shapes        Bullet shapes from collider descriptions
/// [SECTION] Registration  colliders and bodies joining and leaving
/// [SECTION] Sync          transforms -> Bullet before a step or a query
/// [SECTION] Step          forces in, simulate, poses out
/// [SECTION] Events        contacts and trigger overlaps that began, handed out after the step
#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/internal.h"

namespace qv {

using namespace physics_detail;

namespace physics_detail {

Collider* colliderOf(const btCollisionObject* obj, int childIndex) {
  if (!obj) return nullptr;
  switch (obj->getUserIndex()) {
    case kColliderObject:
      return static_cast<Collider*>(obj->getUserPointer());
    case kBodyObject: {
      auto* rb = static_cast<RigidBody*>(obj->getUserPointer());
      auto& st = *rb->physicsState();
      if (childIndex >= 0 && size_t(childIndex) < st.children.size()) return st.children[size_t(childIndex)];
      return st.children.size() == 1 ? st.children[0] : nullptr;
    }
    default:
      return nullptr;
  }
}

btTransform shapePoseNow(const Collider* c) {
  const Transform& t = c->transform();
  Vec3 p = t.position();
  Vec3 offset = c->center * t.worldScale();
  // A character controller stays upright whatever its object's rotation (the view rig pitches it).
  if (c->staysUpright()) return btTransform(btQuaternion::getIdentity(), toBt(p + offset));
  Quat q = t.rotation();
  return toBt(p + q * offset, q);
}

}  // namespace physics_detail

namespace {

bool samePose(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
  return p0 == p1 && std::fabs(glm::dot(q0, q1)) >= 1.0f - 1e-7f;
}

/// Bullet's damping is the fraction of velocity lost per second, applied as (1 - d)^dt; a drag
/// of d per second matches 1 / (1 + d dt) closely at game step lengths.
float dampingOf(float drag) {
  return drag <= 0 ? 0.0f : std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

int layerOfObject(const btCollisionObject* obj) {
  if (!obj) return 0;
  if (obj->getUserIndex() == kColliderObject) return static_cast<Collider*>(obj->getUserPointer())->layer();
  if (obj->getUserIndex() == kBodyObject)
    return static_cast<RigidBody*>(obj->getUserPointer())->object()->layer();
  return 0;
}

/// Group/mask test plus the layer collision matrix, for the pairs the dynamics makes.
struct LayerFilter final : btOverlapFilterCallback {
  const PhysicsWorld* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    return world->layersCollide(layerOfObject(static_cast<btCollisionObject*>(a->m_clientObject)),
                                layerOfObject(static_cast<btCollisionObject*>(b->m_clientObject)));
  }
};

}  // namespace

// ============================================================================================
// [SECTION] Shapes
// ============================================================================================

std::unique_ptr<btCollisionShape> physics_detail::buildShape(const Collider* c, const ShapeDesc& d,
                                                             const Vec3& scale,
                                                             std::unique_ptr<btTriangleMesh>& meshOut) {
  Vec3 s = glm::abs(scale);
  std::unique_ptr<btCollisionShape> shape;
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      Vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // Bullet keeps a margin inside the box; thin boxes need a thinner one to keep their size.
      box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
      shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere:
      shape =
          std::make_unique<btSphereShape>(std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), 1e-4f));
      break;
    case ShapeDesc::Kind::Capsule: {
      int axis = std::clamp(d.axis, 0, 2);
      float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = std::max(std::fabs(d.radius) * across, 1e-4f);
      float h = std::max(std::fabs(d.height) * s[axis] - 2.0f * r, 0.0f);
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (axis == 2)
        shape = std::make_unique<btCapsuleShapeZ>(r, h);
      else
        shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case ShapeDesc::Kind::Mesh: {
      auto* mc = static_cast<const MeshCollider*>(c);
      const auto& v = mc->vertices();
      const auto& idx = mc->indices();
      if (idx.size() < 3) return nullptr;
      meshOut = std::make_unique<btTriangleMesh>(true, false);
      for (size_t i = 0; i + 2 < idx.size(); i += 3)
        meshOut->addTriangle(toBt(v[idx[i]] * scale), toBt(v[idx[i + 1]] * scale),
                             toBt(v[idx[i + 2]] * scale));
      shape = std::make_unique<btBvhTriangleMeshShape>(meshOut.get(), true);
      break;
    }
  }
  shape->setUserPointer(const_cast<Collider*>(c));
  return shape;
}

namespace {

bool isController(const Collider* c) {
  return dynamic_cast<const CharacterController*>(c) != nullptr;
}

/// Diagonal inertia of a body of `mass` about its origin. One shape (a ball, a case, a crate)
/// gets its own inertia, turned and moved by its place in the body; Bullet's compound takes the
/// box around all its shapes, which spins a ball 40 % too slowly. Several shapes keep that box.
btVector3 inertiaOf(const btCompoundShape& compound, float mass) {
  btVector3 inertia(0, 0, 0);
  if (compound.getNumChildShapes() != 1) {
    compound.calculateLocalInertia(mass, inertia);
    return inertia;
  }
  compound.getChildShape(0)->calculateLocalInertia(mass, inertia);
  const btTransform& local = compound.getChildTransform(0);
  const btMatrix3x3& r = local.getBasis();
  const btVector3 d = local.getOrigin();
  btVector3 out(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    // Diagonal of R I R^T, then the parallel axis term m (|d|^2 - d_i^2).
    out[i] =
        r[i][0] * r[i][0] * inertia.x() + r[i][1] * r[i][1] * inertia.y() + r[i][2] * r[i][2] * inertia.z();
    out[i] += mass * (d.length2() - d[i] * d[i]);
  }
  return out;
}

/// A character controller on the body's own object moves it (the player's rig may carry a body).
bool drivenByController(const RigidBody* b) {
  auto* cc = b->get<CharacterController>();
  return cc && cc->enabledAndActive();
}

}  // namespace

// ============================================================================================
// [SECTION] Registration
// ============================================================================================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>()) {
  layerMatrix_.fill(kAllLayers);
  auto filter = std::make_unique<LayerFilter>();
  filter->world = this;
  impl_->filter = std::move(filter);
  impl_->world.getPairCache()->setOverlapFilterCallback(impl_->filter.get());
  impl_->world.setGravity(toBt(gravity_));
  impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive the world (an engine torn down in another order): cut them loose.
  auto& w = *impl_;
  for (RigidBody* b : w.bodies) {
    if (b->state_->body && b->state_->body->isInWorld()) w.world.removeRigidBody(b->state_->body.get());
    b->state_.reset();
    b->world_ = nullptr;
  }
  for (Collider* c : w.colliders) {
    if (c->state_->inWorld) w.world.removeCollisionObject(c->state_->object.get());
    c->state_.reset();
    c->world_ = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::find(const char* who) {
  Engine* e = Engine::tryGet();
  PhysicsWorld* w = e ? e->module<PhysicsWorld>() : nullptr;
  if (!w) {
    static std::set<std::string> warned;
    if (warned.insert(who).second)
      logWarning(who, ": the engine has no PhysicsWorld module; physics does nothing for it");
  }
  return w;
}

void PhysicsWorld::setGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(toBt(g));
  for (RigidBody* b : impl_->bodies)
    if (b->state_->body && b->state_->gravity) {
      b->state_->body->setGravity(toBt(g));
      b->state_->body->activate(true);
    }
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  if (collide) {
    layerMatrix_[size_t(a)] |= 1u << b;
    layerMatrix_[size_t(b)] |= 1u << a;
  } else {
    layerMatrix_[size_t(a)] &= ~(1u << b);
    layerMatrix_[size_t(b)] &= ~(1u << a);
  }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  return (layerMatrix_[size_t(a & 31)] >> (b & 31)) & 1u;
}

size_t PhysicsWorld::colliderCount() const {
  return impl_->colliders.size();
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodies.size();
}

namespace {
/// Puts a collider on the list synced next (once: a listed one keeps its place).
void listDirty(WorldImpl& w, Collider* c) {
  auto& s = *c->physicsState();
  if (s.dirtySlot != ColliderState::kNotDirty) return;
  s.dirtySlot = w.dirty.size();
  w.dirty.push_back(c);
  ++w.dirtyCount;
}
/// Takes a collider off that list, leaving its slot empty.
void unlistDirty(WorldImpl& w, Collider* c) {
  auto& s = *c->physicsState();
  if (s.dirtySlot == ColliderState::kNotDirty) return;
  w.dirty[s.dirtySlot] = nullptr;
  s.dirtySlot = ColliderState::kNotDirty;
  --w.dirtyCount;
}
/// Empties the list and returns what it held, in order, without the empty slots.
std::vector<Collider*> takeDirty(WorldImpl& w) {
  std::vector<Collider*> out;
  out.reserve(w.dirtyCount);
  for (Collider* c : w.dirty)
    if (c) {
      c->physicsState()->dirtySlot = ColliderState::kNotDirty;
      out.push_back(c);
    }
  w.dirty.clear();
  w.dirtyCount = 0;
  return out;
}
}  // namespace

void PhysicsWorld::addCollider(Collider* c) {
  if (c->state_) return;
  c->world_ = this;
  c->state_ = std::make_unique<ColliderState>();
  c->state_->index = impl_->colliders.size();
  impl_->colliders.push_back(c);
  listDirty(*impl_, c);
}

namespace {
void removeStandalone(WorldImpl& w, Collider* c) {
  auto& s = *c->physicsState();
  if (s.inWorld) {
    w.world.removeCollisionObject(s.object.get());
    s.inWorld = false;
    if (s.trigger) --w.triggerCount;
  }
}
}  // namespace

void PhysicsWorld::removeCollider(Collider* c) {
  if (!c->state_ || c->world_ != this) return;
  auto& w = *impl_;
  auto& s = *c->state_;
  removeStandalone(w, c);
  if (RigidBody* owner = s.owner) {
    // The compound holds this collider's shape: take the body out until it is rebuilt.
    releaseBody(owner);
    auto& kids = owner->state_->children;
    kids.erase(std::remove(kids.begin(), kids.end(), c), kids.end());
    s.owner = nullptr;
  }
  unlistDirty(w, c);
  size_t i = s.index;
  w.colliders[i] = w.colliders.back();
  w.colliders[i]->state_->index = i;
  w.colliders.pop_back();
  c->state_.reset();
  c->world_ = nullptr;
}

void PhysicsWorld::addBody(RigidBody* b) {
  if (b->state_) return;
  b->world_ = this;
  b->state_ = std::make_unique<BodyState>();
  b->state_->index = impl_->bodies.size();
  impl_->bodies.push_back(b);
  impl_->attachmentsDirty = true;
}

void PhysicsWorld::removeBody(RigidBody* b) {
  if (!b->state_ || b->world_ != this) return;
  auto& w = *impl_;
  auto& s = *b->state_;
  if (s.body && s.body->isInWorld()) w.world.removeRigidBody(s.body.get());
  // Its colliders become standalone (or join a body further up) at the next sync.
  for (Collider* c : s.children) {
    c->state_->owner = nullptr;
    c->state_->childIndex = -1;
    c->state_->dirty = true;
    listDirty(w, c);
  }
  size_t i = s.index;
  w.bodies[i] = w.bodies.back();
  w.bodies[i]->state_->index = i;
  w.bodies.pop_back();
  w.attachmentsDirty = true;
  b->state_.reset();
  b->world_ = nullptr;
}

// ============================================================================================
// [SECTION] Sync
// ============================================================================================

void PhysicsWorld::releaseBody(RigidBody* b) {
  auto& s = *b->state_;
  if (s.body) {
    if (s.body->isInWorld()) impl_->world.removeRigidBody(s.body.get());
    if (!s.placeholder) s.placeholder = std::make_unique<btSphereShape>(0.05f);
    s.body->setCollisionShape(s.placeholder.get());
  }
  s.compound.reset();
  s.dirty = true;
}

void PhysicsWorld::resolveOwner(Collider* c) {
  auto& s = *c->state_;
  s.parent = c->transform().parent();
  RigidBody* rb = c->attachedBody();
  s.body = rb;
  if (rb && rb->world_ != this) rb = nullptr;
  bool solidPart = rb && !c->isTrigger && c->shapeDesc().kind != ShapeDesc::Kind::Mesh && !isController(c);
  RigidBody* owner = solidPart ? rb : nullptr;
  s.moving = s.moving || rb != nullptr || isController(c);
  if (owner == s.owner) return;
  if (s.owner) {
    releaseBody(s.owner);
    auto& kids = s.owner->state_->children;
    kids.erase(std::remove(kids.begin(), kids.end(), c), kids.end());
  }
  s.owner = owner;
  s.childIndex = -1;
  s.sweepValid = false;
  if (owner) {
    removeStandalone(*impl_, c);
    releaseBody(owner);
    owner->state_->children.push_back(c);
  }
}

void PhysicsWorld::syncCollider(Collider* c, bool forStep) {
  auto& w = *impl_;
  auto& s = *c->state_;
  // An object taken out of play as a template keeps its components: keep it out of the world.
  if (c->object()->isTemplate()) {
    removeStandalone(w, c);
    return;
  }
  // Moved under another parent (a body above it may have come or gone).
  if (s.built && c->transform().parent() != s.parent) resolveOwner(c);
  ShapeDesc desc = c->shapeDesc();
  Vec3 scale = c->transform().worldScale();
  bool trigger = c->isTrigger;
  if (!s.built || !(desc == s.desc) || scale != s.scale || trigger != s.trigger) {
    // Nothing may refer to the old shape when it goes: take it out of the world first.
    removeStandalone(w, c);
    if (s.owner) releaseBody(s.owner);
    s.trigger = trigger;
    s.desc = desc;
    s.scale = scale;
    s.built = true;
    resolveOwner(c);
    std::unique_ptr<btTriangleMesh> mesh;
    auto shape = buildShape(c, desc, scale, mesh);
    if (s.object) s.object->setCollisionShape(shape.get());
    s.shape = std::move(shape);
    s.mesh = std::move(mesh);
    if (!s.shape && desc.kind == ShapeDesc::Kind::Mesh)
      logWarning("MeshCollider on '", c->object()->name(), "': no triangles (set them or name a mesh file)");
  }
  if (s.owner || !s.shape) return;

  // A standalone volume: static, or following its transform.
  if (!s.object) {
    s.object = std::make_unique<btCollisionObject>();
    s.object->setUserPointer(c);
    s.object->setUserIndex(kColliderObject);
    s.object->setCollisionShape(s.shape.get());
  }
  const Transform& t = c->transform();
  Vec3 p = t.position();
  Quat q = t.rotation();
  bool moved = s.hasPose && !samePose(p, q, s.position, s.rotation);
  if (moved && !s.moving) {
    s.moving = true;
    removeStandalone(w, c);  // regroup as a moving collider
  }
  if (!s.hasPose || moved || !s.inWorld) {
    s.position = p;
    s.rotation = q;
    s.hasPose = true;
    s.object->setWorldTransform(shapePoseNow(c));
    s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
    if (s.inWorld && !(forStep && s.object->isActive())) w.world.updateSingleAabb(s.object.get());
  }
  if (!s.inWorld) {
    int flags = s.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    int group, mask;
    if (trigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
      group = kTriggerGroup;
      mask = 0;
    } else if (s.moving) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      group = kMovingGroup;
      mask = kDynamicGroup;
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      group = kStaticGroup;
      mask = kDynamicGroup;
    }
    s.object->setCollisionFlags(flags);
    // Bullet refreshes the box of every active object each step; a still one is left asleep
    // (we refresh moved volumes ourselves).
    s.object->forceActivationState(s.moving || trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    w.world.addCollisionObject(s.object.get(), group, mask);
    s.inWorld = true;
    if (trigger) ++w.triggerCount;
    if (!s.sweepValid) {
      s.sweepFrom = s.object->getWorldTransform();
      s.sweepValid = true;
    }
  }
}

void PhysicsWorld::syncBody(RigidBody* b, bool full) {
  auto& w = *impl_;
  auto& s = *b->state_;
  const Transform& t = b->transform();
  if (b->object()->isTemplate()) {
    if (s.body && s.body->isInWorld()) w.world.removeRigidBody(s.body.get());
    return;
  }
  if (s.dirty) {
    // (Re)build the compound of its colliders, in the order they joined.
    if (s.body && s.body->isInWorld()) w.world.removeRigidBody(s.body.get());
    btTransform pose = toBt(t.position(), t.rotation());
    btTransform inv = pose.inverse();
    s.compound.reset();
    std::vector<Collider*> kids;
    for (Collider* c : s.children)
      if (c->state_->shape) kids.push_back(c);
    btCollisionShape* shape = nullptr;
    if (!kids.empty()) {
      s.compound = std::make_unique<btCompoundShape>(kids.size() > 8);
      for (size_t i = 0; i < kids.size(); ++i) {
        s.compound->addChildShape(inv * shapePoseNow(kids[i]), kids[i]->state_->shape.get());
        kids[i]->state_->childIndex = int(i);
      }
      shape = s.compound.get();
    } else {
      if (!s.placeholder) s.placeholder = std::make_unique<btSphereShape>(0.05f);
      shape = s.placeholder.get();
    }
    for (Collider* c : s.children)
      if (!c->state_->shape) c->state_->childIndex = -1;
    s.children = kids;
    if (!s.body) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
      s.body = std::make_unique<btRigidBody>(info);
      s.body->setUserPointer(b);
      s.body->setUserIndex(kBodyObject);
      s.body->setWorldTransform(pose);
      s.body->setInterpolationWorldTransform(pose);
      s.body->setLinearVelocity(toBt(b->velocity_));
      s.body->setAngularVelocity(toBt(b->angularVelocity_));
      s.writtenPosition = t.position();
      s.writtenRotation = t.rotation();
      s.sweepFrom = pose;
    } else {
      s.body->setCollisionShape(shape);
    }
    s.mass = -1.0f;                                          // mass properties follow the new shape
    s.kinematic = !(b->kinematic || drivenByController(b));  // force the group choice below
    s.dirty = false;
  }
  btRigidBody& body = *s.body;

  // Parameters the game may change at any time. A body beside a character controller follows
  // the controller's moves like a kinematic one; simulated, it would fall through the floor.
  bool kinematic = b->kinematic || drivenByController(b);
  float mass = std::max(b->mass, 1e-4f);
  if (kinematic != s.kinematic || mass != s.mass) {
    if (body.isInWorld()) w.world.removeRigidBody(&body);
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) {
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(0.0f, btVector3(0, 0, 0));
      body.setActivationState(DISABLE_DEACTIVATION);
    } else {
      body.setCollisionFlags(flags);
      btVector3 inertia(0, 0, 0);
      if (s.compound)
        inertia = inertiaOf(*s.compound, mass);
      else
        inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.05f * 0.05f);
      body.setMassProps(mass, inertia);
      body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    s.kinematic = kinematic;
    s.mass = mass;
    s.gravity = !b->hasGravity;  // re-apply below
    s.freeze = !b->freezeRotation;
  }
  if (!body.isInWorld()) {
    int group = kinematic ? kMovingGroup : kDynamicGroup;
    int maskBits =
        kinematic ? kDynamicGroup : (s.compound ? (kDynamicGroup | kStaticGroup | kMovingGroup) : 0);
    w.world.addRigidBody(&body, group, maskBits);
    s.gravity = !b->hasGravity;
  }
  if (b->hasGravity != s.gravity) {
    s.gravity = b->hasGravity;
    if (s.gravity)
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(s.gravity ? toBt(gravity_) : btVector3(0, 0, 0));
    body.activate(true);
  }
  if (b->freezeRotation != s.freeze) {
    s.freeze = b->freezeRotation;
    body.setAngularFactor(s.freeze ? 0.0f : 1.0f);
    if (s.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
  }
  bool continuous = b->collisionDetection == CollisionDetection::Continuous;
  if (continuous != s.continuous) {
    s.continuous = continuous;
    if (continuous) {
      btVector3 lo, hi;
      body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = (hi - lo) * 0.5f;
      float smallest = std::max(std::min({ext.x(), ext.y(), ext.z()}), 0.01f);
      body.setCcdMotionThreshold(smallest * 0.5f);
      body.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
      body.setCcdMotionThreshold(0.0f);
      body.setCcdSweptSphereRadius(0.0f);
    }
  }
  body.setDamping(dampingOf(b->drag), dampingOf(b->angularDrag));
  if (!full) return;

  // Pose: a kinematic body follows its transform; a dynamic one is teleported when game code
  // moved the transform since the body last wrote it.
  Vec3 p = t.position();
  Quat q = t.rotation();
  if (!samePose(p, q, s.writtenPosition, s.writtenRotation)) {
    btTransform pose = toBt(p, q);
    if (kinematic) {
      body.setWorldTransform(pose);
    } else {
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      body.activate(true);
      s.sweepFrom = pose;  // a teleport is not a flight: nothing in between is crossed
    }
    s.writtenPosition = p;
    s.writtenRotation = q;
  }
  // Children that moved relative to the body (animated parts) move inside the compound.
  if (s.compound) {
    btTransform inv = toBt(p, q).inverse();
    bool changed = false;
    for (size_t i = 0; i < s.children.size(); ++i) {
      btTransform local = inv * shapePoseNow(s.children[i]);
      const btTransform& old = s.compound->getChildTransform(int(i));
      if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
          std::fabs(local.getRotation().dot(old.getRotation())) < 1.0f - 1e-7f) {
        s.compound->updateChildTransform(int(i), local, false);
        changed = true;
      }
    }
    if (changed) {
      s.compound->recalculateLocalAabb();
      w.world.updateSingleAabb(&body);
    }
  }
}

void PhysicsWorld::sync(bool full, bool forStep) {
  auto& w = *impl_;
  if (w.attachmentsDirty) {
    w.attachmentsDirty = false;
    for (Collider* c : w.colliders)
      if (c->state_->built) resolveOwner(c);
  }
  if (full) {
    for (size_t i = 0; i < w.colliders.size(); ++i) syncCollider(w.colliders[i], forStep);
  } else {
    for (Collider* c : takeDirty(w))
      if (c->state_) syncCollider(c, forStep);
  }
  takeDirty(w);
  for (RigidBody* b : w.bodies)
    if (full || b->state_->dirty) syncBody(b, full || !b->state_->body);
  w.fullSyncDue = false;
}

void PhysicsWorld::prepareQuery() {
  if (impl_->inStep) return;
  if (impl_->fullSyncDue)
    sync(true);
  else if (impl_->dirtyCount != 0 || impl_->attachmentsDirty)
    sync(false);
}

void PhysicsWorld::syncTransforms() {
  sync(true);
}

void PhysicsWorld::beginFrame(Engine&) {
  impl_->fullSyncDue = true;
}

void PhysicsWorld::sceneUnloading(Engine&) {
  impl_->collisionPairs.clear();
  impl_->triggerPairs.clear();
}

// ============================================================================================
// [SECTION] Step
// ============================================================================================

void PhysicsWorld::physicsStep(Engine&, float dt) {
  step(dt);
}

void PhysicsWorld::step(float dt) {
  if (!(dt > 0.0f)) {
    static bool warned = false;
    if (!warned) logWarning("PhysicsWorld: physics step of ", dt, " s skipped (the step must be positive)");
    warned = true;
    return;
  }
  auto& w = *impl_;
  // The step refreshes the boxes of moving volumes before anything reads them, unless a
  // continuous body is awake: that one is swept through the boxes before they are refreshed.
  const bool continuousAwake = std::any_of(w.bodies.begin(), w.bodies.end(), [](const RigidBody* b) {
    const auto& body = b->state_->body;
    return b->collisionDetection == CollisionDetection::Continuous &&
           (!body || body->isActive() || b->touched_);
  });
  sync(true, /*forStep=*/!continuousAwake);

  // Velocities and this step's forces into Bullet.
  for (RigidBody* b : w.bodies) {
    auto& s = *b->state_;
    if (!s.body || !s.body->isInWorld()) continue;
    btRigidBody& body = *s.body;
    s.velocityBefore = b->velocity_;
    if (s.kinematic) {
      b->force_ = b->torque_ = b->torqueImpulse_ = b->spinChange_ = Vec3(0.0f);
      continue;
    }
    if (b->touched_) body.activate(true);
    body.setLinearVelocity(toBt(b->velocity_));
    Vec3 spin = b->freezeRotation ? Vec3(0.0f) : b->angularVelocity_ + b->spinChange_;
    body.setAngularVelocity(toBt(spin));
    body.applyCentralForce(toBt(b->force_));
    if (!b->freezeRotation) {
      body.applyTorque(toBt(b->torque_));
      body.applyTorqueImpulse(toBt(b->torqueImpulse_));
    }
    b->force_ = b->torque_ = b->torqueImpulse_ = b->spinChange_ = Vec3(0.0f);
    b->touched_ = false;
  }

  w.inStep = true;
  w.world.stepSimulation(dt, 0, dt);
  w.inStep = false;

  // Poses and velocities back out.
  for (RigidBody* b : w.bodies) {
    auto& s = *b->state_;
    if (!s.body || !s.body->isInWorld()) continue;
    const btRigidBody& body = *s.body;
    b->velocity_ = toVec(body.getLinearVelocity());
    b->angularVelocity_ = toVec(body.getAngularVelocity());
    if (s.kinematic) continue;
    const btTransform& pose = body.getWorldTransform();
    Transform& t = b->transform();
    t.setPose(toVec(pose.getOrigin()), toQuat(pose.getRotation()));
    s.writtenPosition = t.position();
    s.writtenRotation = t.rotation();
  }
  // Standalone volumes riding on bodies (triggers, meshes) follow them now.
  for (Collider* c : w.colliders) {
    auto& s = *c->state_;
    if (!s.owner && s.inWorld && s.moving && s.body) {
      s.position = c->transform().position();
      s.rotation = c->transform().rotation();
      s.object->setWorldTransform(shapePoseNow(c));
      w.world.updateSingleAabb(s.object.get());
    }
  }

  std::vector<PendingEvent> events;
  collectCollisions(events);
  collectTriggers(events);

  // Sweeps of the next step start where everything is now.
  for (Collider* c : w.colliders) {
    auto& s = *c->state_;
    if (s.inWorld && s.moving) {
      s.sweepFrom = s.object->getWorldTransform();
      s.sweepValid = true;
    }
  }
  for (RigidBody* b : w.bodies)
    if (b->state_->body) b->state_->sweepFrom = b->state_->body->getWorldTransform();

  w.fullSyncDue = true;
  dispatch(events);
}

// ============================================================================================
// [SECTION] Events
// ============================================================================================

namespace {

using HitList = std::vector<std::pair<const btCollisionObject*, int>>;

/// Everything overlapping one object now (trigger volumes).
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  bool selfMoving = false;
  HitList hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || o->getUserIndex() == kNone) return false;
    // Two still volumes never report each other: skip the narrow test.
    return selfMoving || o->getUserIndex() == kBodyObject ||
           static_cast<const Collider*>(o->getUserPointer())->physicsState()->moving;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    bool selfFirst = w0->getCollisionObject() == self;
    hits.emplace_back(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                      selfFirst ? index1 : index0);
    return 0;
  }
};

/// Everything a shape meets on its way (all hits, not only the first).
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self = nullptr;
  bool onlyTriggers = false;
  HitList hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || o->getUserIndex() == kNone) return false;
    if (!onlyTriggers) return true;
    return o->getUserIndex() == kColliderObject &&
           static_cast<const Collider*>(o->getUserPointer())->isTrigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    hits.emplace_back(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    return m_closestHitFraction;
  }
};

// Between the step and the hand-out no game code runs, so the body each collider's owner was
// decided with (at the sync that began the step) is still the one above it.
RigidBody* bodyOf(const Collider* c) {
  return c->physicsState()->built ? c->physicsState()->body : c->attachedBody();
}

Vec3 velocityBeforeOf(RigidBody* rb) {
  return rb && rb->physicsState() ? rb->physicsState()->velocityBefore : Vec3(0.0f);
}

}  // namespace

void PhysicsWorld::collectCollisions(std::vector<PendingEvent>& events) {
  auto& w = *impl_;
  std::unordered_set<PairKey, PairHash> now;
  struct Group {
    Collider* a;
    Collider* b;
    std::vector<const btManifoldPoint*> points;
  };
  std::vector<Group> groups;
  const int n = w.dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    groups.clear();
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      Collider* a = colliderOf(m->getBody0(), cp.m_index0);
      Collider* b = colliderOf(m->getBody1(), cp.m_index1);
      if (!a || !b || a->isTrigger || b->isTrigger) continue;
      auto g =
          std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.a == a && x.b == b; });
      if (g == groups.end())
        groups.push_back({a, b, {&cp}});
      else
        g->points.push_back(&cp);
    }
    for (auto& g : groups) {
      PairKey key = pairOf(g.a, g.b);
      if (!now.insert(key).second || w.collisionPairs.count(key)) continue;
      PendingEvent ev;
      ev.trigger = false;
      ev.a = g.a;
      ev.b = g.b;
      RigidBody* ra = bodyOf(g.a);
      RigidBody* rb = bodyOf(g.b);
      Vec3 va = velocityBeforeOf(ra), vb = velocityBeforeOf(rb);
      auto side = [](Collision& c, Collider* self, Collider* other, RigidBody* otherBody, Vec3 relVel) {
        c.collider = other;
        c.rigidbody = otherBody;
        c.object = otherBody ? otherBody->object() : other->object();
        c.thisCollider = self;
        c.relativeVelocity = relVel;
      };
      side(ev.forA, g.a, g.b, rb, vb - va);
      side(ev.forB, g.b, g.a, ra, va - vb);
      for (const btManifoldPoint* cp : g.points) {
        Vec3 point = toVec((cp->getPositionWorldOnA() + cp->getPositionWorldOnB()) * 0.5f);
        Vec3 normal = toVec(cp->m_normalWorldOnB);  // from b toward a
        ev.forA.contacts.push_back({point, normal, cp->getDistance(), g.a, g.b});
        ev.forB.contacts.push_back({point, -normal, cp->getDistance(), g.b, g.a});
        ev.forA.impulse += normal * cp->getAppliedImpulse();
        ev.forB.impulse -= normal * cp->getAppliedImpulse();
      }
      events.push_back(std::move(ev));
    }
  }
  w.collisionPairs = std::move(now);
}

void PhysicsWorld::collectTriggers(std::vector<PendingEvent>& events) {
  auto& w = *impl_;
  std::unordered_set<PairKey, PairHash> now;
  if (w.triggerCount == 0) {
    w.triggerPairs.clear();
    return;
  }
  auto consider = [&](Collider* x, Collider* y) {
    if (!x || !y || x == y || (!x->isTrigger && !y->isTrigger)) return;
    if (x->object() == y->object()) return;
    RigidBody* rx = bodyOf(x);
    if (rx && rx == bodyOf(y)) return;
    if (!x->state_->moving && !y->state_->moving) return;
    if (!layersCollide(x->layer(), y->layer())) return;
    PairKey key = pairOf(x, y);
    if (!now.insert(key).second || w.triggerPairs.count(key)) return;
    PendingEvent ev;
    ev.trigger = true;
    ev.a = x;
    ev.b = y;
    events.push_back(std::move(ev));
  };

  // What overlaps a trigger now.
  for (Collider* c : w.colliders) {
    auto& s = *c->state_;
    if (!s.trigger || !s.inWorld) continue;
    OverlapCollector cb;
    cb.self = s.object.get();
    cb.selfMoving = s.moving;
    w.world.contactTest(s.object.get(), cb);
    for (auto& [obj, index] : cb.hits) consider(c, colliderOf(obj, index));
  }

  // What a moving collider crossed since the last step: a solid one is swept against the
  // triggers, a trigger against everything.
  auto sweep = [&](Collider* mover, const btCollisionObject* self, const btTransform& from,
                   const btTransform& to) {
    auto* convex = dynamic_cast<btConvexShape*>(mover->state_->shape.get());
    if (!convex || (to.getOrigin() - from.getOrigin()).length2() < 1e-10f) return;
    SweepCollector cb;
    cb.self = self;
    cb.onlyTriggers = !mover->isTrigger;
    w.world.convexSweepTest(convex, btTransform(to.getBasis(), from.getOrigin()), to, cb);
    for (auto& [obj, index] : cb.hits) consider(mover, colliderOf(obj, index));
  };
  for (size_t i = 0; i < w.colliders.size(); ++i) {
    Collider* c = w.colliders[i];
    auto& s = *c->state_;
    if (s.inWorld && s.moving && s.sweepValid)
      sweep(c, s.object.get(), s.sweepFrom, s.object->getWorldTransform());
  }
  for (RigidBody* b : w.bodies) {
    auto& s = *b->state_;
    if (!s.compound || !s.body->isInWorld()) continue;
    const btTransform& to = s.body->getWorldTransform();
    for (size_t i = 0; i < s.children.size(); ++i) {
      const btTransform& local = s.compound->getChildTransform(int(i));
      sweep(s.children[i], s.body.get(), s.sweepFrom * local, to * local);
    }
  }
  w.triggerPairs = std::move(now);
}

namespace {
template <class Fn>
void deliver(const Ref<Collider>& receiver, const Ref<Collider>& other, Fn&& fn) {
  Collider* r = receiver.get();
  if (!r || !other) return;
  std::vector<Ref<SceneObject>> targets{r->object()};
  if (RigidBody* rb = r->attachedBody(); rb && rb->object() != r->object())
    targets.emplace_back(rb->object());
  for (auto& target : targets) {
    SceneObject* go = target.get();
    if (!go) continue;
    // A handler may add or remove components: walk a snapshot of handles.
    std::vector<Ref<Component>> comps;
    comps.reserve(go->components().size());
    for (auto& c : go->components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c || !c->enabledAndActive() || !other || !receiver) continue;
      fn(c);
    }
  }
}
}  // namespace

void PhysicsWorld::dispatch(std::vector<PendingEvent>& events) {
  for (auto& ev : events) {
    if (ev.trigger) {
      deliver(ev.a, ev.b, [&](Component* c) { c->onTriggerEntered(ev.b.get()); });
      deliver(ev.b, ev.a, [&](Component* c) { c->onTriggerEntered(ev.a.get()); });
    } else {
      deliver(ev.a, ev.b, [&](Component* c) { c->onCollisionBegan(ev.forA); });
      deliver(ev.b, ev.a, [&](Component* c) { c->onCollisionBegan(ev.forB); });
    }
  }
}

}  // namespace qv
