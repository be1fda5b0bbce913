#include "game/ballistics/action_camera.h"

#include <algorithm>

#include "game/ballistics/action_presets.h"
#include "game/ballistics/hit_receivers.h"
#include "game/shared_state.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace qv::game {

void AS_ActionCamera::describe(Describer& d) {
  Component::describe(d);
  d.field("ActionPresets", ActionPresets);
  d.field("FOVTarget", FOVTarget);
  d.field("ObjectLookAt", ObjectLookAt);
  d.field("ObjectFollowing", ObjectFollowing);
  d.field("ObjectLookAtRoot", ObjectLookAtRoot);
  d.field("PositionHit", PositionHit);
  d.field("PositionLookAt", PositionLookAt);
  d.field("Raduis", Raduis);
  d.field("TimeDuration", TimeDuration);
  d.field("SlowTimeDuration", SlowTimeDuration);
  d.field("PresetIndex", PresetIndex);
  d.field("RandomIndex", RandomIndex);
  d.field("InAction", InAction);
  d.field("Detected", Detected);
  d.field("HitTarget", HitTarget);
  d.field("TimeChangeSpeed", TimeChangeSpeed);
  d.field("timeScaleTarget", timeScaleTarget);
  d.field("Follow", Follow);
  d.field("Length", Length);
  d.field("LengthMult", LengthMult);
  d.field("Damping", Damping);
  d.field("IgnoreCameraLayer", IgnoreCameraLayer);
  d.field("ColliderOffset", ColliderOffset);
  d.field("SpotLight", SpotLight);
  d.field("MainCamera", MainCamera);
  d.field("CameraOffset", CameraOffset);
  d.field("LookAtOffset", LookAtOffset);
  d.field("CollisionEnabled", CollisionEnabled);
  d.field("HaveAnotherTimeSytem", HaveAnotherTimeSytem);
  d.method("CameraActive", &AS_ActionCamera::CameraActive);
  d.method("CameraRestore", &AS_ActionCamera::CameraRestore);
  d.method("ClearTarget", &AS_ActionCamera::ClearTarget);
  d.method("ResetFOV", &AS_ActionCamera::ResetFOV);
}

float AS_ActionCamera::now() {
  return float(Engine::get().clocks().realTime);
}

Camera* AS_ActionCamera::ownCamera() const {
  return get<Camera>();
}

// ---- Operations ---------------------------------------------------------------------------------

AS_ActionPreset* AS_ActionCamera::GetPresets() {
  if (ActionPresets.empty()) return nullptr;
  int count = int(ActionPresets.size());
  int r = Engine::get().random().range(0, count);
  if (!RandomIndex && PresetIndex >= 0 && PresetIndex < count)
    return ActionPresets[size_t(PresetIndex)].get();
  return ActionPresets[size_t(r)].get();
}

void AS_ActionCamera::ActionBullet(float actionduration) {
  TimeDuration = actionduration;
  timeTemp = now();
  CollisionEnabled = true;
  setTarget();
}

void AS_ActionCamera::setTarget() {
  InAction = true;
  CameraActive();
  if (Camera* c = ownCamera()) c->setEnabled(true);
  if (auto* l = get<AudioListener>()) l->setEnabled(true);
}

void AS_ActionCamera::SetLookAtPosition(const Vec3& pos) {
  lookAtPosition = pos;
  ObjectLookAt.reset();
}

void AS_ActionCamera::Slowmotion(float timescale, float slowduration) {
  timeScaleTarget = timescale;
  timeSetByASK = true;
  SlowTimeDuration = slowduration;
  slowtimeTemp = now();
}

void AS_ActionCamera::SlowmotionOnce(float timescale, float slowduration) {
  if (timeScaleTarget != timescale) Slowmotion(timescale, slowduration);
}

// A switched-off camera (the scenes where it stays off) runs no frame hook that would bring time
// back to 1, so it must not change the clock at once either: a preset's strike reaction would
// otherwise leave the whole game in slow motion for good.
void AS_ActionCamera::SlowmotionNow(float timescale, float slowduration) {
  Slowmotion(timescale, slowduration);
  if (enabledAndActive()) Engine::get().clocks().timeScale = timescale;
}

void AS_ActionCamera::TimeSet(float scale) {
  timeSetByASK = true;
  timeScaleTarget = scale;
}

void AS_ActionCamera::TimeSetNow(float scale) {
  TimeSet(scale);
  if (enabledAndActive()) Engine::get().clocks().timeScale = scale;
}

void AS_ActionCamera::CameraActive() {
  if (cameraTemp) return;
  std::vector<Camera*> found = Camera::allCameras();
  cams.assign(found.begin(), found.end());
  cameraEnabledTemp.assign(found.size(), false);
  audiolistenerEnabledTemp.assign(found.size(), false);
  taken_.clear();
  for (size_t i = 0; i < found.size(); ++i) {
    Camera* c = found[i];
    auto* listener = c->object()->get<AudioListener>();
    cameraEnabledTemp[i] = c->enabled();
    if (listener) audiolistenerEnabledTemp[i] = listener->enabled();
    taken_.push_back({c, listener});
    c->setEnabled(false);
    if (listener) listener->setEnabled(false);
  }
  cameraTemp = true;
  shared().AS_ActionCamera.holdingView = this;
}

void AS_ActionCamera::CameraRestore() {
  if (!cameraTemp) return;
  cameraTemp = false;
  if (shared().AS_ActionCamera.holdingView.get() == this) shared().AS_ActionCamera.holdingView.reset();
  std::vector<Camera*> found = Camera::allCameras();
  cams.assign(found.begin(), found.end());
  // Matched by identity, not by position in a list: a camera made or removed during the action
  // neither shifts the others' states nor cancels the give-back.
  for (size_t i = 0; i < taken_.size() && i < cameraEnabledTemp.size(); ++i) {
    if (Camera* c = taken_[i].camera.get()) c->setEnabled(cameraEnabledTemp[i]);
    if (AudioListener* l = taken_[i].listener.get()) l->setEnabled(audiolistenerEnabledTemp[i]);
  }
  taken_.clear();
}

void AS_ActionCamera::ClearTarget() {
  Follow = InAction = Detected = HitTarget = false;
  ObjectFollowing.reset();
  ObjectLookAtRoot.reset();
  ObjectLookAt.reset();
  LengthMult = 1;
  lengthCast = 0;
  LookAtOffset = CameraOffset = Vec3(0.0f);
  FOVTarget = fovTemp;
  CameraRestore();
}

void AS_ActionCamera::ResetFOV() {
  FOVTarget = fovTemp;
}

Vec3 AS_ActionCamera::Direction(const Vec3& point1, const Vec3& point2) const {
  return normalizeOrZero(point1 - point2);
}

void AS_ActionCamera::SetFOV(float target, bool blend) {
  FOVTarget = target;
  if (!blend)
    if (Camera* c = ownCamera()) c->fieldOfView = target;
}

void AS_ActionCamera::SetPosition(const Vec3& position, bool blend) {
  cameraPosition = position;
  if (!blend) transform().setPosition(position);
}

void AS_ActionCamera::SetPositionDistance(const Vec3& position, bool blend) {
  lengthCast = Length * LengthMult;
  cameraPosition = position + (-transform().forward() + CameraOffset) * lengthCast;
  if (!blend) transform().setPosition(cameraPosition);
}

// ---- Hooks -----------------------------------------------------------------------------------------

void AS_ActionCamera::onStart() {
  for (auto& p : ActionPresets)
    if (p) p->Initialize();
  Camera* c = ownCamera();
  fovTemp = c ? c->fieldOfView : 0;
  MainCamera = c;
  initialFixedTimeStep = Engine::get().clocks().physicsStep;
  cameraPosition = transform().position();
}

void AS_ActionCamera::onFrame() {
  Clocks& t = Engine::get().clocks();
  if (timeSetByASK || !HaveAnotherTimeSytem) {
    t.timeScale = t.timeScale + (timeScaleTarget - t.timeScale) * 0.5f;
    // A zero step would stall the loop; time scale 0 stops the steps through the scale anyway.
    float step = initialFixedTimeStep * t.timeScale;
    if (step > 0) t.physicsStep = step;
    if (now() >= slowtimeTemp + SlowTimeDuration) {
      timeScaleTarget = 1;
      timeSetByASK = false;
    }
  }
  if (now() >= timeTemp + TimeDuration) ClearTarget();
  if (cameraTemp) {
    Camera* own = ownCamera();
    for (auto& c : cams)
      if (c && c.get() != own) c->setEnabled(false);
  }
  if (MainCamera && SpotLight) SpotLight->setEnabled(MainCamera->enabled());
}

void AS_ActionCamera::onPhysicsStep() {
  cameraUpdate();
  cameraCollision();
}

void AS_ActionCamera::cameraUpdate() {
  Transform& t = transform();
  if (onWallCollision) {
    t.setPosition(lookAtPosition - t.forward() * lengthCast);
    cameraPosition = t.position();
  } else {
    t.setPosition(lerp(t.position(), cameraPosition, std::min(Damping, 1.0f)));
  }
  if (Camera* c = ownCamera()) {
    float k = std::min(1.0f, Engine::get().clocks().timeScale * 15.0f);
    c->fieldOfView = c->fieldOfView + (FOVTarget - c->fieldOfView) * k;
  }
  // A newly set object to look at is looked at where it is, not where the last one was: a new
  // bullet's first step would otherwise turn the camera toward the previous shot's last point.
  if (ObjectLookAt && ObjectLookAt.get() != lookingAt_.get())
    lookAtPosition = ObjectLookAt->transform().position();
  lookingAt_ = ObjectLookAt;
  Vec3 target = lookAtPosition + LookAtOffset;
  if (distance(target, t.position()) > 1e-3f)
    t.lookAt(target, kUp);
  else if (Follow && ObjectLookAt)
    t.lookAt(t.position() + ObjectLookAt->transform().forward(), kUp);  // placed on the bullet: look its way
  if (ObjectLookAt) lookAtPosition = ObjectLookAt->transform().position();
  // The follow position sits behind the followed object along its own heading (the bullet
  // turns along its flight), never along the camera's view: the view leans toward the world
  // offset, and placing along it would turn the camera further every step until it watched
  // the bullet sideways. The distance is the one in force now, so the first placement of an
  // action is already lengthCast behind rather than on the bullet.
  lengthCast = Length * LengthMult;
  if (Follow) {
    Vec3 heading = ObjectLookAt ? normalizeOrZero(ObjectLookAt->transform().forward()) : Vec3(0.0f);
    if (heading == Vec3(0.0f)) heading = t.forward();
    cameraPosition = lookAtPosition - heading * lengthCast + CameraOffset;
  }
}

void AS_ActionCamera::cameraCollision() {
  onWallCollision = false;
  Transform& t = transform();
  Vec3 p = lookAtPosition + LookAtOffset;
  float d = distance(p, t.position());
  if (!(d > 0)) d = 0.01f;
  d = std::min(d, Length);
  if (InAction) {
    RayHit hit;
    if (raycast(p, -t.forward(), d + ColliderOffset, kDefaultRayMask, &hit) && hit.collider) {
      SceneObject* go = hit.collider->object();
      if (go != object() && go->layer() != IgnoreCameraLayer && !go->get<AS_BulletHiter>()) {
        lengthCast = hit.distance;
        onWallCollision = true;
      }
    }
    RayHit ground;
    if (raycast(t.position(), -kUp, 1.0f, kDefaultRayMask, &ground) && ground.collider) {
      SceneObject* go = ground.collider->object();
      if (go != object() && go->layer() != IgnoreCameraLayer) cameraPosition.y = ground.point.y + 1;
    }
  }
  if (!CollisionEnabled) onWallCollision = false;
}

}  // namespace qv::game
