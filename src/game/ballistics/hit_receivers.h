#pragma once
/// Hit receivers: how a strike on an object looks and what it does. The base carries the
/// impact effects the bullet spawns and leaves a decal; Hit_Body and Hit_Head deal scaled damage
/// to the target's DamageManager and play a strike sound; Hit_Normal plays the sound and leaves
/// the decal only. A receiver also marks its object as a target for the bullet's look-ahead.
///
/// Companions: AS_SoundOnHit (the one-shot sound object a strike creates, pitched with the time
/// scale), RagdollForce (a starting velocity for a ragdoll's bodies), AS_rotation (a spinner).
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace qv::game {

class AS_Bullet;
class DamageManager;

class AS_BulletHiter : public Component {
  QV_COMPONENT(AS_BulletHiter)
 public:
  /// Impact effect the bullet spawns at the hit point. None: no effect.
  Ref<SceneObject> ParticleHit;
  /// Trailing effect the bullet spawns at itself and carries along. None: no effect.
  Ref<SceneObject> ParticleFlow;
  /// Seconds the impact effect lives. Default 5.
  float ParticleLifeTime = 5;
  /// Seconds the trailing effect lives. Default 5.
  float ParticleParticleFlowLifeTime = 5;
  /// Object holding the target's damage manager. Unset: the root of this hierarchy.
  Ref<SceneObject> RootObject;
  /// Decal spawned at every strike, facing along the shot. None: no decal.
  Ref<SceneObject> DecayFX;
  /// Seconds the decal lives. Default 10.
  float DecayDuration = 10;
  /// Clips of which one, at random, plays at each strike. Empty: a silent sound object.
  std::vector<AudioClipRef> Sounds;

  /// One processed strike of `bullet` on this object (after the bullet spawned the effects,
  /// before its damage message). The base leaves the decal.
  virtual void OnHit(const RayHit& hit, AS_Bullet* bullet);
  /// Creates the "SoundHit" object at `point` playing one of Sounds; removed after 3 s.
  void AddAudio(const Vec3& point);

  void describe(Describer& d) override;
  void onCreate() override;
};

/// Shared by Hit_Body and Hit_Head: damage to the root's DamageManager, sound, decal.
class DamageReceiver : public AS_BulletHiter {
 public:
  /// Dead-body index handed to the damage manager.
  int Suffix = 0;
  /// Damage multiplier; the dealt damage is DamageMult x bullet Damage truncated. Default 3.
  float DamageMult = 3;
  /// The manager on RootObject, looked up at start when unset; may stay none.
  Ref<DamageManager> damageManage;

  void OnHit(const RayHit& hit, AS_Bullet* bullet) override;
  void describe(Describer& d) override;
  void onStart() override;
};

/// A body part: Suffix 2 by default. Requires a capsule collider.
class Hit_Body : public DamageReceiver {
  QV_COMPONENT(Hit_Body)
 public:
  Hit_Body() { Suffix = 2; }
  /// Read by no component.
  Ref<SceneObject> generalScript;
  void describe(Describer& d) override;
};

/// The head: Suffix 0 by default.
class Hit_Head : public DamageReceiver {
  QV_COMPONENT(Hit_Head)
 public:
  Hit_Head() { Suffix = 0; }
};

/// Surfaces: the strike sound and the decal, no damage.
class Hit_Normal : public AS_BulletHiter {
  QV_COMPONENT(Hit_Normal)
 public:
  void OnHit(const RayHit& hit, AS_Bullet* bullet) override;
};

/// A one-shot strike sound whose pitch follows the time scale. Requires an audio source.
class AS_SoundOnHit : public Component {
  QV_COMPONENT(AS_SoundOnHit)
 public:
  Ref<AudioSource> audiosource;
  std::vector<AudioClipRef> Sounds;

  void describe(Describer& d) override;
  /// Pitch = time scale (at least 0.5), one clip at random, once, full volume.
  void onStart() override;
  /// Pitch = time scale, no lower bound.
  void onFrame() override;
};

/// Gives every rigid body on its object and below `startingVelocity` before the first frame.
class RagdollForce : public Component {
  QV_COMPONENT(RagdollForce)
 public:
  /// Units per second, world axes. Default zero.
  Vec3 startingVelocity{0.0f};
  void describe(Describer& d) override;
  void onStart() override;
};

/// Turns its object by `Speed` Euler degrees about its own axes every frame (per frame, not
/// per second: the spin follows the frame rate).
class AS_rotation : public Component {
  QV_COMPONENT(AS_rotation)
 public:
  Vec3 Speed{0.0f};
  void describe(Describer& d) override;
  void onFrame() override;
};

}  // namespace qv::game
