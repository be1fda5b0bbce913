#pragma once
/// Camera presets: how the bullet-time camera reacts to the life of one bullet. The camera
/// picks one preset per bullet; the bullet calls its hooks: Shoot at creation, FirstDetected
/// from the look-ahead at launch, TargetDetected once in flight, OnBulletDestroy when spent.
/// Every hook does nothing without a camera. State between hooks lives in the camera's flags
/// (InAction, Detected, HitTarget).
#include "platform/core/object.h"

namespace qv::game {

class AS_ActionCamera;
class AS_Bullet;
class AS_BulletHiter;

class AS_ActionPreset : public Component {
  QV_COMPONENT(AS_ActionPreset)
 public:
  /// The scene's bullet-time camera, or none (found at start and again at the camera's start).
  Ref<AS_ActionCamera> ActionCam;

  /// Finds the scene's bullet-time camera.
  void Initialize();
  /// A bullet was created; `bullet` is its object.
  virtual void Shoot(SceneObject* bullet);
  /// The launch look-ahead met receiver `target` at `point`: camera Detected, look-at root.
  virtual void FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point);
  /// The in-flight look-ahead met `target`: as FirstDetected.
  virtual void TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point);
  /// Never called by the bullet: camera HitTarget and PositionHit.
  virtual void TargetHited(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point);
  /// The bullet is spent (or removed unspent after reporting a target): without a reported
  /// strike the camera clears its action and asks for time scale 1.
  virtual void OnBulletDestroy();

  void describe(Describer& d) override;
  void onStart() override;

 protected:
  AS_ActionCamera* cam() const;
};

/// Presets with a zoom factor.
class AS_ZoomPreset : public AS_ActionPreset {
 public:
  /// Scale of the placement offsets. Default 1.
  float ZoomMulti = 1;
  void describe(Describer& d) override;
};

/// Rides behind the bullet in slow motion (0.4 at once, then toward 0.01 near the target).
/// In scenes 1, 2, 9, 14, 16 and 18 it leaves the camera off ("Try Again").
class AP_BulletFollowPreset : public AS_ZoomPreset {
  QV_COMPONENT(AP_BulletFollowPreset)
 public:
  /// Set when the preset takes the camera in a gated scene; cleared at every Shoot.
  bool detected = false;
  void Shoot(SceneObject* bullet) override;
  void FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) override;
  void TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) override;
  void describe(Describer& d) override;
  /// Whether the follow preset leaves the camera off in the scene of `buildIndex`.
  static bool gatedScene(int buildIndex);

 private:
  void followStart(AS_Bullet* bullet);
};

/// Presets that place the camera at the muzzle (field of view 20) and ask for a light slow
/// motion (0.5 for 0.3 s) when the launch look-ahead finds a target.
class AS_FramingPreset : public AS_ZoomPreset {
 public:
  void Shoot(SceneObject* bullet) override;
  void FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) override;
};

/// Frames the target from lengthCast behind it for a short, light slow motion.
class AP_FastHit : public AS_FramingPreset {
  QV_COMPONENT(AP_FastHit)
 public:
  void TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) override;
};

/// Freezes time (0.02) on the predicted strike point and zooms toward 35 degrees.
class AP_HitSlowPreset : public AS_FramingPreset {
  QV_COMPONENT(AP_HitSlowPreset)
 public:
  void TargetDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) override;
};

/// The twin of AP_HitSlowPreset, with the same reactions.
class AP_SlowHitPreset : public AP_HitSlowPreset {
  QV_COMPONENT(AP_SlowHitPreset)
};

/// Slows time beside the bullet without taking the view.
class AP_Slowmotion : public AS_ZoomPreset {
  QV_COMPONENT(AP_Slowmotion)
 public:
  void Shoot(SceneObject* bullet) override;
  void FirstDetected(AS_Bullet* bullet, AS_BulletHiter* target, const Vec3& point) override;
};

}  // namespace qv::game
