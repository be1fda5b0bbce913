/*
 * Owns the process-wide store and falls back to a memory store on first use.
 */
#include "platform/store/prefs.h"

#include "platform/core/log.h"

namespace qv {

PreferenceStore& Prefs::get() {
  if (!store_) {
    logWarning("Preferences: no store installed; using a memory store (nothing is saved this run)");
    store_ = std::make_unique<MemoryStore>();
  }
  return *store_;
}

std::unique_ptr<PreferenceStore> Prefs::install(std::unique_ptr<PreferenceStore> store) {
  // Hands the old store to the caller, null if none.
  std::swap(store, store_);
  return store;
}

}  // namespace qv
