/*
 * Keeps preferences in a sorted map that is lost with the object.
 */
#include "platform/store/memory_store.h"

namespace qv {

std::optional<PrefValue> MemoryStore::read(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::write(std::string_view key, const PrefValue& value) {
  // The map's transparent comparison finds a string_view without building a string.
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  return true;
}

}  // namespace qv
