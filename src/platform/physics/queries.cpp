/// Ray casts, sphere casts and overlap queries, and the sweeps of the character controller.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/physics/internal.h"

namespace qv {

using namespace physics_detail;

namespace {

/// Longest ray we hand Bullet: "no limit" in game terms, short enough to keep its precision.
constexpr float kLongestRay = 100000.0f;

/// Layer mask and trigger policy of one query.
struct QueryFilter {
  uint32_t mask = kDefaultRayMask;
  bool triggers = false;
  bool accept(const Collider* c) const {
    // A null collider is refused here, so the result of colliderOf can be passed straight in. The
    // `& 31` keeps the shift within the mask's 32 bits. With kDefaultRayMask (0xFFFFFFFB) a
    // collider on layer 2 reads bit 2, which is 0, and is refused.
    return c && ((mask >> (c->layer() & 31)) & 1u) && (triggers || !c->isTrigger);
  }
  /// Early broadphase test: standalone colliders are decided here; a body's children per hit.
  bool acceptObject(const btCollisionObject* o) const {
    // The user index must be read before the user pointer is cast, since it alone tells a Collider
    // from a RigidBody. Objects with neither kind are skipped.
    switch (o->getUserIndex()) {
      case kColliderObject:
        return accept(static_cast<const Collider*>(o->getUserPointer()));
      case kBodyObject:
        // A compound can mix layers and triggers, so a body passes here whole and its children
        // meet accept() when a hit arrives. A body without children carries just a placeholder
        // sphere, which no query may report.
        return !static_cast<const RigidBody*>(o->getUserPointer())->physicsState()->children.empty();
      default:
        return false;
    }
  }
};

// Ignore fails both tests and gives false. UseGlobal reads the world's flag at the time of the
// query, so changing the flag affects the next one.
bool hitTriggers(const PhysicsWorld& w, QueryTriggers t) {
  return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && w.queriesHitTriggers);
}

// For a hit on a convex child of a compound, Bullet stores the child's index in m_triangleIndex.
// -1 means the hit came with no shape info.
int childOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

// Bullet says per hit which frame its normal is in. A local one is turned by the object's rotation
// alone, because a direction must not pick up the translation.
Vec3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
  return normalizeOrZero(toVec(inWorld ? n : o->getWorldTransform().getBasis() * n));
}

/// Rays report every shape they cross, both faces of a mesh and each child of a compound;
/// this keeps one record per collider (its nearest point), or only the nearest overall.
struct RayCollector final : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  bool all = false;
  struct Hit {
    Collider* collider;
    float fraction;
    Vec3 normal;
  };
  // In nearest mode this holds at most one entry, hits[0]; with `all` set it holds one per
  // collider.
  std::vector<Hit> hits;
  // Place of each collider's entry in `hits`, filled when `all` is set. Indices are used because
  // growing the vector may move its elements.
  std::unordered_map<const Collider*, size_t> seen;

  // World ends of the ray. Bullet's callback base does not hold them and rayBox reads them, so
  // they must be set before rayTest.
  btVector3 from, to;

  // Bullet asks this for each object whose box the ray may cross. Returning false drops the
  // object, either because the filter refuses it or because rayBox has already dealt with it.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter.acceptObject(o)) return false;
    // Boxes are most of a city: an exact slab test here is several times cheaper than Bullet's
    // general convex ray cast, and Bullet is then told to skip the object.
    const btCollisionShape* shape = o->getCollisionShape();
    // A box inside a body's compound does not take the short cut: the object's shape is then the
    // compound, and Bullet has to walk its children.
    if (o->getUserIndex() != kColliderObject || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    // Bullet declares this callback const, yet a box hit has to be recorded here. The cast is
    // valid because the queries create their collector as a non-const local.
    const_cast<RayCollector*>(this)->rayBox(o, static_cast<const btBoxShape*>(shape));
    return false;
  }

  // Slab test in the box's own frame: the ray is inside the box where its intervals on all three
  // axes overlap. With half extents 1, start (-5,0,0) and ray (10,0,0), x gives 0.4 to 0.6 while y
  // and z are parallel and within bounds, so the hit is at fraction 0.4 with local normal
  // (-1,0,0).
  void rayBox(const btCollisionObject* o, const btBoxShape* box) {
    const btTransform& t = o->getWorldTransform();
    // The transposed basis is the inverse rotation. `d` keeps the ray's full length, so the values
    // below are fractions of the ray, comparable with Bullet's m_hitFraction.
    btVector3 a = t.invXform(from), d = t.getBasis().transpose() * (to - from);
    // Bullet keeps a box's half extents less its collision margin; the margin is added back to
    // test the real faces.
    btVector3 half = box->getHalfExtentsWithMargin();
    float enter = -1e30f, leave = 1e30f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to this pair of faces would divide by almost zero. It misses if it starts
      // outside them; otherwise the axis sets no limit.
      if (std::fabs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return;
        continue;
      }
      float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
      // A ray running toward the negative side meets the +half face first, so the two are put in
      // order.
      if (t0 > t1) std::swap(t0, t1);
      // The last slab entered is the face struck, so its axis gives the normal.
      if (t0 > enter) {
        enter = t0;
        axis = i;
      }
      leave = std::min(leave, t1);
      if (enter > leave) return;
    }
    // Starting inside (enter <= 0) is no hit; beyond the end of the ray neither.
    if (axis < 0 || enter <= 0.0f || enter > 1.0f) return;
    btVector3 n(0, 0, 0);
    // The normal points back against the ray: travelling toward +x it enters through the -x face.
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    record({static_cast<Collider*>(o->getUserPointer()), enter, normalizeOrZero(toVec(t.getBasis() * n))}, o);
  }

  // The returned fraction is Bullet's limit for further hits. Handing back m_closestHitFraction
  // unchanged ignores this hit and lets the search go on.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = colliderOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
    if (!filter.accept(c)) return m_closestHitFraction;
    // A ray that starts inside a shape does not hit it.
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    return record(
        {c, float(r.m_hitFraction), worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)},
        r.m_collisionObject);
  }

  // Takes hits from both rayBox and Bullet. In nearest mode, lowering m_closestHitFraction lets
  // Bullet drop farther shapes, but the comparison is still needed because rayBox does not check
  // that limit itself.
  btScalar record(const Hit& h, const btCollisionObject* o) {
    const Collider* c = h.collider;
    if (!all) {
      if (hits.empty())
        hits.push_back(h);
      else if (h.fraction < hits[0].fraction)
        hits[0] = h;
      m_closestHitFraction = hits[0].fraction;
      m_collisionObject = o;
      return m_closestHitFraction;
    }
    // The index stored is that of the entry about to be pushed, so emplace must come before
    // push_back. A mesh crossed at 0.6 and then at 0.4 ends as one entry at 0.4.
    auto [it, fresh] = seen.emplace(c, hits.size());
    if (fresh)
      hits.push_back(h);
    else if (h.fraction < hits[it->second].fraction)
      hits[it->second] = h;
    m_collisionObject = o;
    return m_closestHitFraction;  // keep going: every collider on the ray
  }
};

void fillHit(RayHit& out, Collider* c, const Vec3& point, const Vec3& normal, float distance) {
  out.point = point;
  out.normal = normal;
  out.distance = distance;
  out.collider = c;
  RigidBody* rb = c->attachedBody();
  out.rigidbody = rb;
  out.body = rb ? rb->object() : c->object();
}

// Must run before the direction is normalised, which would divide by zero. The limit is on the
// squared length, so anything shorter than 1e-10 counts as zero. The `warned` flag is shared by
// all queries: the first to fail logs, later ones stay silent.
bool validRay(const Vec3& direction, float maxDistance, const char* what) {
  if (glm::dot(direction, direction) < 1e-20f) {
    static bool warned = false;
    if (!warned) logWarning(what, ": zero direction; the query finds nothing");
    warned = true;
    return false;
  }
  return maxDistance > 0.0f && !std::isnan(maxDistance);
}

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           RayHit* outHit, QueryTriggers triggers) {
  if (!validRay(direction, maxDistance, "raycast")) return false;
  prepareQuery();
  // An infinite distance becomes kLongestRay here, which keeps the ray's end point finite.
  // Fractions refer to this clamped length: with len 200, a hit at 0.25 is 50 units away.
  float len = std::min(maxDistance, kLongestRay);
  Vec3 dir = glm::normalize(direction);
  btVector3 from = toBt(origin), to = toBt(origin + dir * len);
  RayCollector cb;
  cb.filter = {layerMask, hitTriggers(*this, triggers)};
  cb.from = from;
  cb.to = to;
  impl_->world.rayTest(from, to, cb);
  if (cb.hits.empty()) return false;
  // A caller that needs just yes or no may pass null. On a miss the record is left as it was.
  if (outHit) {
    auto& h = cb.hits[0];
    fillHit(*outHit, h.collider, origin + dir * (len * h.fraction), h.normal, len * h.fraction);
  }
  return true;
}

std::vector<RayHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                             uint32_t layerMask, QueryTriggers triggers) {
  std::vector<RayHit> out;
  if (!validRay(direction, maxDistance, "raycastAll")) return out;
  prepareQuery();
  float len = std::min(maxDistance, kLongestRay);
  Vec3 dir = glm::normalize(direction);
  RayCollector cb;
  cb.all = true;
  cb.filter = {layerMask, hitTriggers(*this, triggers)};
  cb.from = toBt(origin);
  cb.to = toBt(origin + dir * len);
  impl_->world.rayTest(cb.from, cb.to, cb);
  // Sorting makes the indices in `seen` stale, so it has to wait until rayTest has finished.
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  out.resize(cb.hits.size());
  for (size_t i = 0; i < cb.hits.size(); ++i) {
    auto& h = cb.hits[i];
    fillHit(out[i], h.collider, origin + dir * (len * h.fraction), h.normal, len * h.fraction);
  }
  return out;
}

namespace {
struct OverlapQuery final : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  // The probe itself, used to tell which side of a contact is the collider found.
  const btCollisionObject* self = nullptr;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.acceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points with a small gap between the surfaces; those are not overlaps.
    if (cp.getDistance() > 0) return 0;
    // Bullet may pass the pair in either order, so the other object and its child index are chosen
    // together.
    bool selfFirst = w0->getCollisionObject() == self;
    Collider* c = colliderOf(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                             selfFirst ? index1 : index0);
    // One collider can yield several contact points and a compound several children, hence the
    // search before adding.
    if (filter.accept(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

struct SphereSweep final : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  Collider* best = nullptr;
  Vec3 normal{0.0f}, point{0.0f};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.acceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    Collider* c = colliderOf(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
    // A fraction of 0 means the sphere already touched the shape at the start, which is not
    // reported. Later hits must be strictly nearer to replace the best.
    if (!filter.accept(c) || r.m_hitFraction <= 0.0f || r.m_hitFraction >= m_closestHitFraction)
      return m_closestHitFraction;
    best = c;
    m_closestHitFraction = r.m_hitFraction;
    normal = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
    // Despite the field's name, Bullet gives a sweep's hit point in world space, so it is not
    // transformed.
    point = toVec(r.m_hitPointLocal);
    return m_closestHitFraction;
  }
};
}  // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  // Written as a negation so that a NaN radius is refused along with zero and negative ones.
  if (!(radius > 0.0f)) return {};
  prepareQuery();
  // The probe keeps a bare pointer to this shape, so the sphere is declared first and outlives it.
  // The probe is never added to the world.
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  OverlapQuery cb;
  cb.filter = {layerMask, hitTriggers(*this, triggers)};
  cb.self = &probe;
  impl_->world.contactTest(&probe, cb);
  return cb.found;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              uint32_t layerMask, RayHit* outHit, QueryTriggers triggers) {
  // A sphere without size is a plain ray, so the call is passed on whole.
  if (!(radius > 0.0f)) return raycast(origin, direction, maxDistance, layerMask, outHit, triggers);
  if (!validRay(direction, maxDistance, "sphereCast")) return false;
  prepareQuery();
  float len = std::min(maxDistance, kLongestRay);
  Vec3 dir = glm::normalize(direction);
  btSphereShape sphere(radius);
  SphereSweep cb;
  cb.filter = {layerMask, hitTriggers(*this, triggers)};
  btTransform from(btQuaternion::getIdentity(), toBt(origin));
  btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * len));
  impl_->world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.best) return false;
  // The distance is how far the sphere's centre travels before contact. A sphere of radius 0.5
  // sent at a wall 10 units ahead gives about 9.5, while the point lies on the wall.
  if (outHit) fillHit(*outHit, cb.best, cb.point, cb.normal, len * cb.m_closestHitFraction);
  return true;
}

// ---- Character controller sweeps ----------------------------------------------------------------

namespace {
struct ControllerSweep final : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  const SceneObject* owner = nullptr;
  // Unit direction of the move, compared with each surface normal met.
  btVector3 direction;
  Vec3 normal{0.0f};
  bool blocks(const Collider* c) const {
    // The controller's own object and everything below it (a character's hit volumes) go with it.
    return c && !c->isTrigger && !c->object()->transform().isChildOf(&owner->transform()) &&
           world->layersCollide(c->layer(), owner->layer());
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The controller's own volume sits at the start of the sweep and would otherwise be met at
    // once.
    if (o == self) return false;
    if (o->getUserIndex() == kColliderObject)
      return blocks(static_cast<const Collider*>(o->getUserPointer()));
    // Bodies are let through here and judged child by child in addSingleResult, since their
    // colliders may differ in layer and trigger flag.
    return o->getUserIndex() == kBodyObject;
  }
  // Keeps the nearest surface that faces the move. Walking along (1,0,0) over a floor with normal
  // (0,1,0) gives a dot product of 0, so the floor does not block; falling onto it gives -1, so it
  // does. Unlike SphereSweep this accepts a fraction of 0, so pushing into a wall already touched
  // leaves no free movement.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (!blocks(colliderOf(r.m_hitCollisionObject, childOf(r.m_localShapeInfo)))) return m_closestHitFraction;
    Vec3 n = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
    // Surfaces we are leaving (or already overlap from behind) never stop us.
    if (glm::dot(n, toVec(direction)) >= -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
    }
    return m_closestHitFraction;
  }
};
}  // namespace

void PhysicsWorld::placeController(CharacterController* cc) {
  prepareQuery();
  auto* s = cc->physicsState();
  if (!s || !s->object || !s->inWorld) return;
  // The pose is stored in the state as well as in the Bullet object, so the two agree on where the
  // controller was last put.
  s->position = cc->transform().position();
  s->rotation = cc->transform().rotation();
  s->object->setWorldTransform(shapePoseNow(cc));
  // Setting the transform does not move the broadphase box. Without this, queries would look for
  // the controller at its old place.
  impl_->world.updateSingleAabb(s->object.get());
}

// Does not call prepareQuery itself, so it sees the poses of the last sync; placeController does
// call it.
float PhysicsWorld::sweepController(CharacterController* cc, const Vec3& from, const Vec3& delta,
                                    Vec3* normal) {
  auto* s = cc->physicsState();
  // Bullet can sweep convex shapes alone. With no such shape, or a move shorter than 1e-7, the
  // whole move counts as free and `normal` is not written.
  auto* convex = s ? dynamic_cast<btConvexShape*>(s->shape.get()) : nullptr;
  if (!convex || glm::dot(delta, delta) < 1e-14f) return 1.0f;
  // The shape is centred on its own origin, so the scaled centre offset is added to both ends of
  // the sweep. Both ends use the identity rotation, so the transform's rotation does not tilt the
  // shape.
  Vec3 offset = cc->center * cc->transform().worldScale();
  ControllerSweep cb;
  cb.world = this;
  cb.self = s->object.get();
  cb.owner = cc->object();
  cb.direction = toBt(glm::normalize(delta));
  btTransform a(btQuaternion::getIdentity(), toBt(from + offset));
  btTransform b(btQuaternion::getIdentity(), toBt(from + offset + delta));
  impl_->world.convexSweepTest(convex, a, b, cb);
  if (normal) *normal = cb.normal;
  // Bullet starts this at 1, so 1 means nothing was met, and the normal is then zero. For a move
  // of 0.2 units, 0.25 means 0.05 are free.
  return float(cb.m_closestHitFraction);
}

// ---- Free functions ---------------------------------------------------------------------------------

bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RayHit* outHit,
             QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::find("raycast");
  return w && w->raycast(origin, direction, maxDistance, layerMask, outHit, triggers);
}

bool raycast(const Vec3& origin, const Vec3& direction, RayHit* outHit, float maxDistance) {
  // Leaves the trigger policy at UseGlobal, so the world's queriesHitTriggers flag decides.
  return raycast(origin, direction, maxDistance, kDefaultRayMask, outHit);
}

std::vector<RayHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                               uint32_t layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::find("raycastAll");
  return w ? w->raycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RayHit>{};
}

std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                     QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::find("overlapSphere");
  return w ? w->overlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                uint32_t layerMask, RayHit* outHit, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::find("sphereCast");
  return w && w->sphereCast(origin, radius, direction, maxDistance, layerMask, outHit, triggers);
}

Vec3 physicsGravity() {
  // Looks the world up directly instead of through find(), so a missing world falls back to the
  // default gravity without find()'s warning.
  Engine* e = Engine::tryGet();
  PhysicsWorld* w = e ? e->module<PhysicsWorld>() : nullptr;
  return w ? w->gravity() : Vec3(0.0f, -9.81f, 0.0f);
}

}  // namespace qv
