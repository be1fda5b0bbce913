/*
 * Builds typed access on top of a store's virtual read() and write(), so the type rules are the
 * same for every store. Absent keys and keys of another type both end in the default.
 */
#include "platform/store/preference_store.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"

namespace qv {

int32_t PreferenceStore::readInt(std::string_view key) const {
  auto v = read(key);
  if (!v) return 0;
  const int32_t* i = std::get_if<int32_t>(&*v);
  return i ? *i : 0;
}

float PreferenceStore::readFloat(std::string_view key) const {
  auto v = read(key);
  if (!v) return 0.0f;
  const float* f = std::get_if<float>(&*v);
  return f ? *f : 0.0f;
}

std::string PreferenceStore::getText(std::string_view key) const {
  auto v = read(key);
  if (!v) return {};
  std::string* t = std::get_if<std::string>(&*v);
  // `v` is a local copy, so its text can be moved out.
  return t ? std::move(*t) : std::string();
}

bool PreferenceStore::writeFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    if (!nanLogged_) {
      logWarning("Preferences: refused to store NaN under \"", key, "\"; the key keeps its value");
      nanLogged_ = true;
    }
    return false;
  }
  return write(key, PrefValue(value));
}

int32_t PreferenceStore::addInt(std::string_view key, int32_t amount) {
  // Summed in 64 bits so it cannot overflow before clamping: 2147483647 + 1 gives 2147483648,
  // which is stored as 2147483647.
  const int64_t sum = int64_t{readInt(key)} + amount;
  const int64_t lo = std::numeric_limits<int32_t>::min();
  const int64_t hi = std::numeric_limits<int32_t>::max();
  writeInt(key, static_cast<int32_t>(sum < lo ? lo : sum > hi ? hi : sum));
  // Read back: after a failed write the caller sees the balance the store really holds.
  return readInt(key);
}

}  // namespace qv
