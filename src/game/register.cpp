/*
 * Calls the registration functions of six subsystems in turn, so a new subsystem's component types
 * need one more call here.
 */
#include "game/register.h"

#include "game/actors/register.h"
#include "game/ballistics/register.h"
#include "game/frontend/register.h"
#include "game/mission/register.h"
#include "game/targets/register.h"
#include "game/weapon/register.h"

namespace qv::game {

void registerGameTypes() {
  registerWeaponTypes();
  registerBallisticsTypes();
  registerTargetTypes();
  registerMissionTypes();
  registerActorTypes();
  registerFrontendTypes();
}

}  // namespace qv::game
