/*
 * Adds the mission-flow component types to the type registry and then hands over to the mission
 * scripts' own registration, so one call covers both groups.
 */
#include "game/mission/register.h"

#include "game/mission/general.h"
#include "game/mission/gui_script.h"
#include "game/mission/hud_text.h"
#include "game/mission/level_timer.h"
#include "game/mission/scripts/register.h"
#include "platform/core/reflect.h"

namespace qv::game {

void registerMissionTypes() {
  TypeRegistry::instance().add<General>();
  TypeRegistry::instance().add<GuiScript>();
  TypeRegistry::instance().add<LevelTimer>();
  TypeRegistry::instance().add<ShownWithWidget>();
  registerMissionScriptTypes();
}

}  // namespace qv::game
