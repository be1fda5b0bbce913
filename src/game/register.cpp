#include "game/register.h"

namespace qv::game {

void registerGameTypes() {
  // Each subsystem registers its components here as it lands.
}

}  // namespace qv::game
