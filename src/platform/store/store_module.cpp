/*
 * Passes engine suspension on to the installed preferences' sync.
 */
#include "platform/store/store_module.h"

#include "platform/store/prefs.h"

namespace qv {

void StoreModule::suspended(Engine&) {
  // Suspending before Prefs is installed does nothing.
  if (Prefs::installed()) Prefs::get().sync();
}

}  // namespace qv
