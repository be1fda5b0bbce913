#pragma once
/// One sniper rifle: fire requests become bullets from the view camera; the bolt-action or
/// semi-automatic cycle with its poses and sounds; magazine and reserve; the zoom levels steering
/// the view camera's field of view; the weapon sway; the view kick; case ejection; the crosshair
/// and scope overlay.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"

namespace qv {
class AnimationPlayer;
}

namespace qv::game {

class FPSController;

class Gun : public Component {
  QV_COMPONENT(Gun)
 public:
  // ---- Settings (scene fields), in declared order ------------------------------------------
  bool Active = true;               ///< the selected rifle
  Ref<SceneObject> Bullets;         ///< bullet template; none: shots create no bullet
  float LifeTimeBullet = 5;         ///< seconds until a created bullet is removed
  Ref<SceneObject> Shell;           ///< template of the ejected case (with a rigid body)
  Ref<SceneObject> ShellSpawn;      ///< where cases appear (position, rotation, right axis)
  Ref<Camera> NormalCamera;         ///< the view camera (the holder assigns it at start)
  float FireRate = 0.2f;            ///< seconds between accepted shots (strictly more)
  float KickPower = 10;             ///< degrees of upward view kick per shot
  std::vector<float> ZoomFOVLists;  ///< field of view of each zoom level, degrees
  int IndexZoom = 0;                ///< current zoom level
  Vec2 Offset{0.0f};                ///< aim correction in thousandths
  float CooldownTime = 0.8f;        ///< seconds after a bolt-action shot before the bolt
  float BoltTime = 0.35f;           ///< normalized bolt-pose time of the case ejection
  TextureRef CrosshairImg;          ///< crosshair with the scope down
  TextureRef CrosshairZoom;         ///< scope overlay with the scope up
  bool HideGunWhileZooming = true;
  AudioClipRef SoundGunFire, SoundBoltEnd, SoundBoltStart, SoundReloadStart, SoundReloadEnd;
  float MouseSensitive = 1;
  bool Zooming = false;  ///< the scope is up
  bool SemiAuto = false;
  bool InfinityAmmo = true;
  int BulletNum = 1;
  int Spread = 0;  ///< thousandths
  int Clip = 30;
  int ClipSize = 30;
  int AmmoIn = 1;
  int AmmoPack = 90;
  int AmmoPackMax = 90;
  // ---- State ----------------------------------------------------------------------------------
  float MouseSensitiveZoom = 0.5f;
  bool boltout = false;
  float timefire = 0;
  int gunState = 0;  ///< 0 ready, 1 cool-down, 2 bolt, 3 reload requested, 4 reloading
  Ref<AudioSource> audiosource;
  float fovTemp = 0;
  float cooldowntime = 0;
  Quat rotationTemp{1, 0, 0, 0};
  Vec3 positionTemp{0.0f};
  std::string IdlePose = "Idle";
  std::string ShootPose = "Shoot";
  std::string ReloadPose = "Reload";
  std::string BoltPose = "Bolt";
  Ref<FPSController> FPSmotor;

  // ---- Operations ------------------------------------------------------------------------------
  void SetActive(bool active);
  void Shoot();
  void Reload();
  void Zoom();
  void ZoomToggle();
  void ZoomDelta(int plus);
  void OffsetAdjust(Vec2 adj);

  void describe(Describer& d) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onGuiPass() override;

 private:
  AnimationPlayer* animation() const;
  void advanceCycle(AnimationPlayer& anim);
  void startBolt(AnimationPlayer& anim);
  void ejectShell();
  void playOnce(const AudioClipRef& clip);
  void modelBelowRest();
  void crossFadeToDefault(AnimationPlayer& anim, const std::string& pose, float fade);
  bool warnedNoCamera_ = false;
  bool warnedNoBolt_ = false;
};

}  // namespace qv::game
