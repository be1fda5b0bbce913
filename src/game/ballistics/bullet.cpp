/*
 * Flies one bullet and finds its strikes by casting rays. Creation picks a camera preset; the
 * start casts a ray for close targets, looks ahead only if that struck nothing, and then launches
 * the body. Each physics step steers, casts back over the stretch just flown and, until a strike
 * in flight, looks ahead again. Casts share the strike count and the list of colliders already
 * met; once a strike sets destroyed, the preset is told and removal is scheduled. The look-ahead
 * strikes nothing: it only informs the preset and sets or drops the homing lock.
 */
#include "game/ballistics/bullet.h"

#include <algorithm>
#include <sstream>

#include "game/ballistics/action_camera.h"
#include "game/ballistics/action_presets.h"
#include "game/ballistics/hit_receivers.h"
#include "game/ballistics/orient.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/renderer.h"

namespace qv::game {

namespace {

std::string vecText(const Vec3& v) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

/// The struck body's rotation: the rigid body's object when there is one, else the collider's.
Quat struckRotation(const RayHit& hit) {
  if (hit.body) return hit.body->transform().rotation();
  if (hit.collider) return hit.collider->transform().rotation();
  return Quat(1, 0, 0, 0);
}

}  // namespace

void AS_Bullet::describe(Describer& d) {
  Component::describe(d);
  d.field("ParticleHit", ParticleHit);
  d.field("ParticleSticky", ParticleSticky);
  d.field("Homing", Homing);
  d.field("Damage", Damage);
  d.field("DamageMethodName", DamageMethodName);
  d.field("DoHitMethodName", DoHitMethodName);
  d.field("MuzzleVelocity", MuzzleVelocity);
  d.field("LifeTime", LifeTime);
  d.field("DestroyDuration", DestroyDuration);
  d.field("HitForce", HitForce);
  d.field("HitCountMax", HitCountMax);
  d.field("DestroyWhenHit", DestroyWhenHit);
  d.field("RunningRaylength", RunningRaylength);
  d.field("FirstRaylength", FirstRaylength);
  d.field("DetectorLength", DetectorLength);
  d.field("IgnoreTag", IgnoreTag);
  d.field("DestroyerTag", DestroyerTag);
  d.field("lineRenderer", lineRenderer);
}

RigidBody* AS_Bullet::body() const {
  return get<RigidBody>();
}

bool AS_Bullet::tagCheck(const std::string& tag) const {
  return std::find(IgnoreTag.begin(), IgnoreTag.end(), tag) == IgnoreTag.end();
}

bool AS_Bullet::tagDestroyerCheck(const std::string& tag) const {
  return std::find(DestroyerTag.begin(), DestroyerTag.end(), tag) != DestroyerTag.end();
}

// Records the collider as well as testing it, so overlapping rays of successive steps cannot
// strike the same one twice.
bool AS_Bullet::hitedCheck(Collider* collider) {
  for (auto& c : hittedList)
    if (c.get() == collider) return false;
  hittedList.emplace_back(collider);
  return true;
}

// ---- Life ------------------------------------------------------------------------------------

void AS_Bullet::onCreate() {
  golicounter += 5;
  targetLocked.reset();
  initialPosition = transform().position();
  if (auto* cam = scene().first<AS_ActionCamera>()) {
    actionPreset = cam->GetPresets();
    if (AS_ActionPreset* p = actionPreset.get()) p->Shoot(object());
  }
  if (auto* r = get<Renderer>()) r->setEnabled(true);
}

void AS_Bullet::onStart() {
  initialDirection = transform().forward();
  initialVelocity = initialDirection * MuzzleVelocity;
  lastDirection_ = initialDirection;
  pointShoot = latestPosition = transform().position();
  RigidBody* rb = body();
  if (rb) {
    rb->mass = 1;
    // The predicted arc has no drag term, so drag would take the real flight off it.
    rb->drag = 0;
    rb->angularDrag = 0;
  }
  // Must precede the first cast, which may already set firsthited and destroyed.
  hited = firsthited = destroyed = false;
  // A close strike leaves no approach to show, so the look-ahead is skipped. Otherwise it follows
  // the arc under gravity, or a straight line without.
  if (!RayShoot(true)) {
    if (rb && rb->hasGravity)
      PredictionTrajectory();
    else
      FirstDetectTarget();
  }
  scene().remove(object(), LifeTime);
  if (rb) rb->setVelocity(initialVelocity);
  turnForwardAlong(transform(), initialVelocity);
}

void AS_Bullet::onPhysicsStep() {
  if (RigidBody* rb = body()) {
    if (SceneObject* target = targetLocked.get(); target && Homing) {
      // The offset keeps the aim on the spot the prediction met: with an offset of (0, 1.5, 0), a
      // target now at (12, 0, 0) is aimed at (12, 1.5, 0).
      Vec3 toAim = target->transform().position() + targetLockedOffset - transform().position();
      if (length(toAim) <= MuzzleVelocity * Engine::get().clocks().physicsStep) {
        // Within one step of the aim point: fly on through it. Steering again from beyond it
        // would turn the bullet back, and the strike ray, cast along the new velocity, would
        // never cover the stretch that crossed the target.
        targetLocked.reset();
      } else if (Vec3 aim = normalizeOrZero(toAim); aim != Vec3(0.0f)) {
        // Each correction restores the speed to MuzzleVelocity, whatever gravity has added.
        rb->setVelocity(aim * MuzzleVelocity);
      }
    }
    turnForwardAlong(transform(), rb->velocity());
  }
  // A spent bullet may stay in the scene for DestroyDuration but strikes and reports nothing more.
  // A strike in flight ends the look-ahead for good, while a bullet with hits left goes on
  // striking.
  if (!destroyed) {
    RayShoot(false);
    if (!hited) RunningDetectTarget();
  }
  // Kept last: onFrame measures the travel from here, which becomes the length of the next strike
  // ray.
  latestPosition = transform().position();
}

void AS_Bullet::onFrame() {
  float moved = distance(transform().position(), latestPosition);
  runningmMagnitude = moved > 0 ? moved : 0.2f;
}

void AS_Bullet::onRemove() {
  // A bullet that reported a target and goes without a strike that spent it hands the view
  // back as a spending strike would: where the camera component is switched off (the gated
  // scenes) its own timer cannot, and a miss would leave the view on the bullet-time camera.
  if (destroyed || !reported_) return;
  if (AS_ActionPreset* p = actionPreset.get()) p->OnBulletDestroy();
}

// ---- Strikes ---------------------------------------------------------------------------------

bool AS_Bullet::RayShoot(bool first) {
  Vec3 direction;
  float length;
  Vec3 origin;
  if (first) {
    origin = initialPosition;
    direction = initialDirection;
    length = FirstRaylength;
  } else {
    RigidBody* rb = body();
    Vec3 v = normalizeOrZero(rb ? rb->velocity() : Vec3(0.0f));
    // A bullet at rest casts along the direction it last flew.
    if (v != Vec3(0.0f)) lastDirection_ = v;
    direction = lastDirection_;
    length = runningmMagnitude;
  }
  if (length < 2) length = 2;
  // In flight the ray ends at the bullet and starts behind it, so a thin collider crossed between
  // two steps is still found. After a move of 5 units it starts 5 units back; after 0.5, the
  // minimum of 2 applies.
  if (!first) origin = transform().position() - direction * length;

  if (SceneObject* lineTemplate = lineRenderer.get()) {
    if (SceneObject* line = scene().spawn(lineTemplate, origin, Quat(1, 0, 0, 0))) {
      if (auto* lr = line->get<LineRenderer>()) {
        lr->setPosition(0, origin);
        lr->setPosition(1, origin + direction * length);
      }
      std::ostringstream name;
      name << "laser " << length << " direction " << vecText(direction);
      line->setName(name.str());
      scene().remove(line, 10);
    }
  }

  std::vector<RayHit> hits = raycastAll(origin, direction, length, uint32_t(ignoreWalkThru));
  std::vector<casthit> records;
  const std::string& ownTag = object()->tag();
  for (size_t i = 0; i < hits.size(); ++i) {
    Collider* c = hits[i].collider.get();
    if (!c) continue;
    Vec3 toPoint = normalizeOrZero(hits[i].point - initialPosition);
    // Keeps points within 60 degrees of the launch direction, seen from the start. One unit into
    // the flight, a 2-unit ray begins 1 unit behind the start, where the dot product is -1. A hit
    // exactly at the start gives a zero vector and is dropped too.
    if (!(glm::dot(toPoint, initialDirection) > 0.5f)) continue;
    const std::string& tag = c->object()->tag();
    if (!tagCheck(tag) || tag == ownTag) continue;
    // Last of the tests because it records the collider; earlier, it would also record ones the
    // other tests reject.
    if (!hitedCheck(c)) continue;
    records.push_back({int(i), distance(initialPosition, hits[i].point), c->object()->name()});
  }
  // Nearest first, so the limited strikes go to what the bullet met first; each record's index
  // still leads to its hit.
  std::sort(records.begin(), records.end(),
            [](const casthit& a, const casthit& b) { return a.distance < b.distance; });

  bool wasDestroyed = destroyed;
  int processed = 0;
  for (const casthit& r : records) {
    // The count runs on from earlier casts: with HitCountMax 3 and 2 strikes made, only the
    // nearest record is struck.
    if (hitcount >= HitCountMax) break;
    processStrike(hits[size_t(r.index)], direction, first);
    ++processed;
  }
  // Reacts only to the change, so the preset is told once, after all strikes of this cast.
  if (destroyed && !wasDestroyed) {
    if (AS_ActionPreset* p = actionPreset.get()) p->OnBulletDestroy();
    scene().remove(object(), DestroyDuration);
  }
  return processed > 0;
}

void AS_Bullet::processStrike(const RayHit& hit, const Vec3& direction, bool first) {
  if (first)
    firsthited = true;
  else
    hited = true;
  // Otherwise homing could turn a bullet that passed through back to its target.
  targetLocked.reset();

  Collider* collider = hit.collider.get();
  SceneObject* struck = collider->object();
  // Copied because it is read again at the end, after the receiver and the notified objects may
  // have changed the struck object.
  const std::string tag = struck->tag();
  if (auto* rb = struck->get<RigidBody>()) rb->addForce(direction * float(HitForce), ForceKind::Force);

  const Quat bodyRotation = struckRotation(hit);
  SceneObject* impact = nullptr;
  SceneObject* flow = nullptr;
  // These 3 s serve the bullet's own ParticleHit. A receiver replaces both effects and lifetimes,
  // and one without a ParticleHit shows no impact at all.
  float impactLife = 3;
  float flowLife = 0;
  if (auto* receiver = struck->get<AS_BulletHiter>()) {
    if (receiver->ParticleHit) impact = scene().spawn(receiver->ParticleHit.get(), hit.point, bodyRotation);
    if (receiver->ParticleFlow) {
      flow = scene().spawn(receiver->ParticleFlow.get(), transform().position(), bodyRotation);
      if (flow) flow->transform().setParent(&transform(), true);
    }
    impactLife = receiver->ParticleLifeTime;
    flowLife = receiver->ParticleParticleFlowLifeTime;
    receiver->OnHit(hit, this);
  } else if (ParticleHit) {
    impact = scene().spawn(ParticleHit.get(), hit.point, bodyRotation);
  }

  // The receiver may have removed the target; the collider's object still exists this frame.
  struck->notifyUpwards(DamageMethodName, float(Damage));
  object()->notifyUpwards(DoHitMethodName);

  if (impact) {
    turnForwardAlong(impact->transform(), hit.normal);
    if (ParticleSticky) impact->transform().setParent(&struck->transform(), true);
    scene().remove(impact, impactLife);
  }
  if (flow) scene().remove(flow, flowLife);

  ++hitcount;
  // With DestroyWhenHit false and HitCountMax 3 the bullet passes two colliders and ends at the
  // third, or sooner at one with a destroyer tag.
  if (DestroyWhenHit || hitcount >= HitCountMax)
    destroyed = true;
  else if (tagDestroyerCheck(tag))
    destroyed = true;
}

// ---- Look-ahead ------------------------------------------------------------------------------

AS_BulletHiter* AS_Bullet::lookAheadReceiver(const RayHit& hit) const {
  Collider* c = hit.collider.get();
  if (!c) return nullptr;
  // The same tag tests as for a strike, but nothing is recorded, so a collider seen ahead can
  // still be struck later.
  const std::string& tag = c->object()->tag();
  if (!tagCheck(tag) || tag == object()->tag()) return nullptr;
  return c->object()->get<AS_BulletHiter>();
}

void AS_Bullet::RunningDetectTarget() {
  for (auto& hit : raycastAll(transform().position(), transform().forward(), RunningRaylength)) {
    AS_BulletHiter* receiver = lookAheadReceiver(hit);
    AS_ActionPreset* p = actionPreset.get();
    if (receiver && p && !firsthited && !targetdetected) {
      reported_ = true;
      p->TargetDetected(this, receiver, hit.point);
      targetdetected = true;
      // Homing ends with the report; the bullet flies on with the velocity it has.
      targetLocked.reset();
    }
  }
}

void AS_Bullet::FirstDetectTarget() {
  for (auto& hit : raycastAll(transform().position(), transform().forward(), DetectorLength)) {
    AS_BulletHiter* receiver = lookAheadReceiver(hit);
    AS_ActionPreset* p = actionPreset.get();
    // Every receiver on the line is reported, not just one. Nothing is locked here, so a straight
    // look-ahead does not start homing.
    if (receiver && p && !firsthited) {
      reported_ = true;
      p->FirstDetected(this, receiver, hit.point);
    }
  }
}

void AS_Bullet::PredictionTrajectory() {
  RigidBody* rb = body();
  Vec3 g = rb && rb->hasGravity ? physicsGravity() : Vec3(0.0f);
  int n = int(DetectorLength);
  float speed = length(initialVelocity);
  // A DetectorLength below 1 truncates to no steps, which leaves no target reported or locked.
  if (n < 1) return;
  if (!(speed > 0)) {
    logWarning("AS_Bullet '", object()->name(), "': MuzzleVelocity is ", MuzzleVelocity,
               "; the arc cannot be predicted without a launch speed");
    return;
  }
  // One step is the time to fly 1 unit at launch speed. At speed 100 and DetectorLength 50 that is
  // 50 steps of 0.01 s, over which a gravity of 9.8 bends the arc down by about 1.2 units.
  float dt = 1.0f / speed;
  Vec3 p = initialPosition;
  Vec3 v = initialVelocity;
  for (int i = 1; i <= n; ++i) {
    Vec3 next = p + v * dt + 0.5f * g * dt * dt;
    v += g * dt;
    if (RayPrediction(p, next, initialPosition, dt)) break;
    p = next;
  }
}

bool AS_Bullet::RayPrediction(const Vec3& lastpos, const Vec3& currentpos, const Vec3&, float) {
  Vec3 dir = normalizeOrZero(currentpos - lastpos);
  if (dir == Vec3(0.0f)) return false;
  auto hits = raycastAll(lastpos, dir, 1.0f);
  for (auto& hit : hits) {
    Collider* c = hit.collider.get();
    if (!c) continue;
    auto* receiver = c->object()->get<AS_BulletHiter>();
    if (!receiver) continue;
    // Locked before the preset is looked at, so homing works without a camera.
    targetLocked = receiver->object();
    targetLockedOffset = hit.point - receiver->transform().position();
    AS_ActionPreset* p = actionPreset.get();
    if (p && !firsthited) {
      reported_ = true;
      p->FirstDetected(this, receiver, hit.point);
      // Ends the march along the arc, so a later step cannot replace the lock.
      return true;
    }
  }
  return false;
}

}  // namespace qv::game
