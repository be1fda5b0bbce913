/*
 * Turns a bullet's strike into damage, sound and a decal on the struck object. A strike enters
 * through OnHit: the damage receivers pass scaled damage to the target's manager, then play the
 * sound, then call the base for the decal, while Hit_Normal skips the damage. The sound lives on
 * an object of its own, which picks its clip when it starts and then follows the time scale until
 * its timed removal. The damage path relies on RootObject being filled at creation, before the
 * manager is looked up at start.
 */
#include "game/ballistics/hit_receivers.h"

#include "game/ballistics/bullet.h"
#include "game/ballistics/orient.h"
#include "game/targets/damage_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace qv::game {

// ---- AS_BulletHiter ----------------------------------------------------------------------------

void AS_BulletHiter::describe(Describer& d) {
  Component::describe(d);
  d.field("ParticleHit", ParticleHit);
  d.field("ParticleFlow", ParticleFlow);
  d.field("ParticleLifeTime", ParticleLifeTime);
  d.field("ParticleParticleFlowLifeTime", ParticleParticleFlowLifeTime);
  d.field("RootObject", RootObject);
  d.field("DecayFX", DecayFX);
  d.field("DecayDuration", DecayDuration);
  d.field("Sounds", Sounds);
}

void AS_BulletHiter::onCreate() {
  // A root set in the scene is kept; only an unset one falls back to the top of the hierarchy.
  if (!RootObject) RootObject = transform().root()->object();
}

void AS_BulletHiter::OnHit(const RayHit& hit, AS_Bullet* bullet) {
  if (!DecayFX || !bullet) return;
  SceneObject* decal = scene().spawn(DecayFX.get(), hit.point, Quat(1, 0, 0, 0));
  if (!decal) return;
  // The downward share tilts the decal: for a level shot the direction is one forward and 0.2
  // down, about 11 degrees below level.
  turnForwardAlong(decal->transform(), bullet->transform().forward() - 0.2f * kUp);
  scene().remove(decal, DecayDuration);
}

void AS_BulletHiter::AddAudio(const Vec3& point) {
  // Switched off while it is put together, so its audio source (which has no clip of its own)
  // is told not to play on awake before it goes live.
  SceneObject* go = scene().createObject("SoundHit");
  go->setActive(false);
  go->transform().setPosition(point);
  auto* sound = go->add<AS_SoundOnHit>();
  if (auto* source = go->get<AudioSource>()) {
    source->playOnAwake = false;
    sound->audiosource = source;
  }
  sound->Sounds = Sounds;
  go->setActive(true);
  scene().remove(go, 3);
}

// ---- Hit_Body, Hit_Head ------------------------------------------------------------------------

void DamageReceiver::describe(Describer& d) {
  AS_BulletHiter::describe(d);
  d.field("Suffix", Suffix);
  d.field("DamageMult", DamageMult);
  d.field("damageManage", damageManage);
}

void DamageReceiver::onStart() {
  if (!damageManage && RootObject) damageManage = RootObject->get<DamageManager>();
}

// Without a bullet the damage is skipped but the sound still plays, and the base then leaves no
// decal. A target without a manager still gets both sound and decal.
void DamageReceiver::OnHit(const RayHit& hit, AS_Bullet* bullet) {
  if (bullet) {
    float dist = distance(bullet->pointShoot, hit.point);
    if (DamageManager* dm = damageManage.get()) {
      // The cast drops the fraction: a multiplier of 1.25 on damage 10 gives 12.5, dealt as 12.
      int damage = int(DamageMult * float(bullet->Damage));
      Vec3 velosity = bullet->transform().forward() * float(bullet->HitForce);
      dm->ApplyDamage(damage, velosity, dist, Suffix);
    }
  }
  AddAudio(hit.point);
  AS_BulletHiter::OnHit(hit, bullet);
}

void Hit_Body::describe(Describer& d) {
  d.field("generalScript", generalScript);
  DamageReceiver::describe(d);
}

void Hit_Normal::OnHit(const RayHit& hit, AS_Bullet* bullet) {
  AddAudio(hit.point);
  AS_BulletHiter::OnHit(hit, bullet);
}

// ---- AS_SoundOnHit -------------------------------------------------------------------------------

void AS_SoundOnHit::describe(Describer& d) {
  Component::describe(d);
  d.field("audiosource", audiosource);
  d.field("Sounds", Sounds);
}

void AS_SoundOnHit::onStart() {
  if (!audiosource) audiosource = get<AudioSource>();
  AudioSource* source = audiosource.get();
  // An empty list must leave here, since the pick below indexes into it.
  if (!source || Sounds.empty()) return;
  // The floor holds only for the start: at time scale 0.1 the clip begins at pitch 0.5, and
  // onFrame then sets 0.1.
  source->pitch = std::max(Engine::get().clocks().timeScale, 0.5f);
  const AudioClipRef& clip = Sounds[size_t(Engine::get().random().range(0, int(Sounds.size())))];
  if (clip) source->playOneShot(clip, 1.0f);
}

void AS_SoundOnHit::onFrame() {
  AudioSource* source = audiosource.get();
  if (!source || Sounds.empty()) return;
  source->pitch = Engine::get().clocks().timeScale;
}

// ---- RagdollForce, AS_rotation -----------------------------------------------------------------

void RagdollForce::describe(Describer& d) {
  Component::describe(d);
  d.field("startingVelocity", startingVelocity);
}

void RagdollForce::onStart() {
  // Replaces whatever velocity each body had rather than adding to it.
  for (auto* rb : object()->findAllBelow<RigidBody>(true)) rb->setVelocity(startingVelocity);
}

void AS_rotation::describe(Describer& d) {
  Component::describe(d);
  d.field("Speed", Speed);
}

void AS_rotation::onFrame() {
  transform().rotate(Speed);
}

}  // namespace qv::game
