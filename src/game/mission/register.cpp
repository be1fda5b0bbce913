#include "game/mission/register.h"

#include "game/mission/gui_script.h"
#include "platform/core/reflect.h"

namespace qv::game {

void registerMissionTypes() {
  TypeRegistry::instance().add<GuiScript>();
}

}  // namespace qv::game
