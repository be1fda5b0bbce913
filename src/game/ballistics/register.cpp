/*
 * Enters the ballistics components in the type registry, along with the components some of them
 * need beside them.
 */
#include "game/ballistics/register.h"

#include "game/ballistics/action_camera.h"
#include "game/ballistics/action_presets.h"
#include "game/ballistics/bullet.h"
#include "game/ballistics/hit_receivers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace qv::game {

void registerBallisticsTypes() {
  auto& r = TypeRegistry::instance();
  r.add<AS_Bullet>().require<RigidBody>();
  r.add<AS_BulletHiter>();
  // Its base DamageReceiver is not registered, as it only serves Hit_Body and Hit_Head.
  r.add<Hit_Body>().require<CapsuleCollider>();
  r.add<Hit_Head>();
  r.add<Hit_Normal>();
  // AddAudio adds just this component and then looks for the audio source, so it counts on this
  // requirement.
  r.add<AS_SoundOnHit>().require<AudioSource>();
  r.add<RagdollForce>();
  r.add<AS_rotation>();
  r.add<AS_ActionCamera>().require<Camera>();
  r.add<AS_ActionPreset>();
  r.add<AP_BulletFollowPreset>();
  r.add<AP_FastHit>();
  r.add<AP_HitSlowPreset>();
  r.add<AP_SlowHitPreset>();
  r.add<AP_Slowmotion>();
}

}  // namespace qv::game
