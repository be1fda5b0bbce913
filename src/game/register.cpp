#include "game/register.h"

#include "game/weapon/register.h"

namespace qv::game {

void registerGameTypes() {
  registerWeaponTypes();
}

}  // namespace qv::game
