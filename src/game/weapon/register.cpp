/*
 * Adds the weapon components, including both input mappings, to the single type registry.
 */
#include "game/weapon/register.h"

#include "game/weapon/cosmetics.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "game/weapon/input_mapping.h"
#include "platform/core/reflect.h"
#include "platform/physics/character.h"
#include "platform/physics/rigid_body.h"

namespace qv::game {

void registerWeaponTypes() {
  auto& r = TypeRegistry::instance();
  r.add<Gun>();
  r.add<GunHanddle>();
  // This is the one entry with a requirement; the input mappings write jump requests to the motor
  // that FPSController refers to.
  r.add<FPSController>().require<CharacterMotor>();
  r.add<FPSInputControllerMobile>();
  r.add<FPSInputController>();
  r.add<WeaponZoom>();
  r.add<Crosshair>();
  r.add<ShellDrop>();
  r.add<CameraClone>();
  r.add<AnimationClone>();
}

}  // namespace qv::game
