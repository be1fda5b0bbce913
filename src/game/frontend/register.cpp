/*
 * Adds each component type of this group to the shared type registry with one call. A new
 * component needs its header and its own line here, or the registry will not know it from this
 * function.
 */
#include "game/frontend/register.h"

#include "game/ads/ads_manager.h"
#include "game/ads/house_ad_screen.h"
#include "game/frontend/free_rewards.h"
#include "game/frontend/guns_unlock.h"
#include "game/frontend/loading.h"
#include "game/frontend/main_menu_script.h"
#include "game/share/share.h"
#include "platform/core/reflect.h"

namespace qv::game {

void registerFrontendTypes() {
  auto& r = TypeRegistry::instance();
  r.add<MainMenuScript>();
  r.add<Loading>();
  r.add<GunsUnlock>();
  r.add<GunsRotation>();
  r.add<DailyBonus>();
  r.add<SpinningWheel>();
  r.add<FreePanelScript>();
  r.add<Ads_Manager>();
  r.add<HouseAdScreen>();
  r.add<ShareButtonScript>();
  r.add<ShareNetwork>();
}

}  // namespace qv::game
