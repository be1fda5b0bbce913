/*
 * Turns the events of one bullet's life into orders for the shared action camera: where to stand,
 * what to look at, how long to hold the view and how far to slow time. Hooks that use the camera
 * fetch it first and return when there is none. Detection overrides set up their shot and then run
 * the base hook, which sets Detected, so a placement made before that call still reads the earlier
 * value.
 */
#include "game/ballistics/action_presets.h"

#include "game/ballistics/action_camera.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace qv::game {

// ---- AS_ActionPreset -----------------------------------------------------------------------------

void AS_ActionPreset::describe(Describer& d) {
  Component::describe(d);
  d.field("ActionCam", ActionCam);
  d.method("Initialize", &AS_ActionPreset::Initialize);
}

void AS_ActionPreset::onStart() {
  Initialize();
}

void AS_ActionPreset::Initialize() {
  ActionCam = scene().first<AS_ActionCamera>();
}

AS_ActionCamera* AS_ActionPreset::cam() const {
  return ActionCam.get();
}

void AS_ActionPreset::Shoot(SceneObject*) {}

void AS_ActionPreset::FirstDetected(AS_Bullet*, AS_BulletHiter* target, const Vec3&) {
  AS_ActionCamera* c = cam();
  if (!c) return;
  c->Detected = true;
  c->ObjectLookAtRoot = target ? target->RootObject : Ref<SceneObject>();
}

void AS_ActionPreset::TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  // The qualified call skips virtual dispatch; a plain FirstDetected would run the derived
  // preset's launch setup again in mid-flight.
  AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AS_ActionPreset::TargetHited(AS_Bullet*, AS_BulletHiter*, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c) return;
  c->HitTarget = true;
  c->PositionHit = point;
}

void AS_ActionPreset::OnBulletDestroy() {
  AS_ActionCamera* c = cam();
  if (!c || c->HitTarget) return;
  c->ClearTarget();
  c->TimeSet(1);
}

void AS_ZoomPreset::describe(Describer& d) {
  AS_ActionPreset::describe(d);
  d.field("ZoomMulti", ZoomMulti);
}

// ---- AP_BulletFollowPreset ---------------------------------------------------------------------

bool AP_BulletFollowPreset::gatedScene(int buildIndex) {
  switch (buildIndex) {
    case 1:
    case 2:
    case 9:
    case 14:
    case 16:
    case 18:
      return true;
    default:
      return false;
  }
}

void AP_BulletFollowPreset::describe(Describer& d) {
  AS_ZoomPreset::describe(d);
  d.field("detected", detected);
}

void AP_BulletFollowPreset::Shoot(SceneObject* bullet) {
  AS_ActionCamera* c = cam();
  if (!c || !bullet) return;
  detected = false;
  c->FOVTarget = 15;
  // Lets the next FirstDetected start a new follow even if the previous bullet's action is still
  // running.
  c->InAction = false;
  c->ObjectLookAt = bullet;
  c->SetPosition(bullet->transform().position(), false);
}

// Checks nothing itself: the caller must have ruled out a null camera and bullet. At a time scale
// of 0.4, the 3 real seconds of slow motion carry the world on by 1.2 s.
void AP_BulletFollowPreset::followStart(AS_Bullet* bullet) {
  AS_ActionCamera* c = cam();
  c->ObjectLookAt = bullet->object();
  c->Follow = true;
  c->ActionBullet(10);
  c->SlowmotionNow(0.4f, 3);
  // With the default Length of 15 the camera sits 3 units from the bullet.
  c->LengthMult = 0.2f;
  c->SetPosition(bullet->transform().position(), c->Detected);
  c->CameraOffset = Vec3(0.4f, 0, 0);
}

void AP_BulletFollowPreset::FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c || !bullet) return;
  if (gatedScene(scene().buildIndex())) {
    logInfo("Try Again");
    // The shot counter starts at 1 and grows by 5 per bullet, so it is never a multiple of 5
    // here: in these scenes the bullet camera stays off.
    if (AS_Bullet::golicounter % 5 == 0) {
      logInfo("inaction");
      c->setEnabled(true);
      detected = true;
      if (!c->InAction) followStart(bullet);
    } else {
      c->setEnabled(false);
      // A disabled camera no longer drives the time scale, so a slow motion left by an earlier
      // bullet would otherwise stay in force.
      Engine::get().clocks().timeScale = 1;
    }
  } else if (!c->InAction) {
    // ActionBullet enters the action, so further receivers reported by the same look-ahead do not
    // restart it.
    followStart(bullet);
  }
  AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_BulletFollowPreset::TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c || !bullet) return;
  if (!c->HitTarget) {
    c->Follow = true;
    c->ActionBullet(10);
    // Once the scale has reached 0.01, 10 real seconds hold only 0.1 s of flight.
    c->Slowmotion(0.01f, 10);
    c->LengthMult = 0.2f;
    c->SetPosition(bullet->transform().position(), c->Detected);
    c->CameraOffset = Vec3(0.4f, 0, 0);
  }
  AS_ActionPreset::TargetDetected(bullet, target, point);
}

// ---- AS_FramingPreset: AP_FastHit, AP_HitSlowPreset, AP_SlowHitPreset -----------------------

void AS_FramingPreset::Shoot(SceneObject* bullet) {
  AS_ActionCamera* c = cam();
  if (!c || !bullet) return;
  c->FOVTarget = 20;
  c->SetPosition(bullet->transform().position(), false);
}

void AS_FramingPreset::FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c) return;
  // No action is entered here, so the view stays where it was until TargetDetected calls
  // ActionBullet.
  if (!c->InAction) c->Slowmotion(0.5f, 0.3f);
  AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_FastHit::TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c || !target) return;
  c->ObjectLookAt = target->object();
  // Following would move the camera behind the look-at point at every physics step and undo the
  // framing set below.
  c->Follow = false;
  c->Slowmotion(0.2f, 0.2f);
  c->SetPositionDistance(target->transform().position(), false);
  c->ActionBullet(2);
  logInfo(">>>", target->object()->name());
  AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_HitSlowPreset::TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c) return;
  // Set directly because it is a fixed point; an object in ObjectLookAt would overwrite it at the
  // next physics step.
  c->lookAtPosition = point;
  c->Follow = false;
  // Slow motion and action both last 3 real seconds, in which the world moves on by only 0.06 s.
  c->SlowmotionNow(0.02f, 3);
  c->SetPositionDistance(point, false);
  c->ActionBullet(3);
  c->SetFOV(35, true);
  AS_ActionPreset::TargetDetected(bullet, target, point);
}

// ---- AP_Slowmotion ---------------------------------------------------------------------------------

void AP_Slowmotion::Shoot(SceneObject*) {
  AS_ActionCamera* c = cam();
  if (!c) return;
  c->ObjectFollowing.reset();
  // A look-at object left by an earlier shot would keep moving the look-at point.
  c->ObjectLookAt.reset();
  c->InAction = false;
  c->Follow = false;
  c->FOVTarget = 20;
}

void AP_Slowmotion::FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) {
  AS_ActionCamera* c = cam();
  if (!c || !bullet) return;
  if (!c->InAction) {
    c->Follow = true;
    const Transform& b = bullet->transform();
    // With ZoomMulti at 1 this is 1 unit to the bullet's right and 2 units behind it.
    c->SetPosition(b.position() + b.right() * ZoomMulti - b.forward() * 2.0f * ZoomMulti, false);
    c->Slowmotion(0.1f, 1);
  }
  AS_ActionPreset::FirstDetected(bullet, target, point);
}

}  // namespace qv::game
