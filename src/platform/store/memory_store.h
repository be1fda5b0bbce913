#pragma once
/// A preference store held in memory (unit tests; the fallback when no file can be opened).
#include <map>
#include <string>

#include "platform/store/preference_store.h"

namespace qv {

class MemoryStore : public PreferenceStore {
 public:
  std::optional<PrefValue> read(std::string_view key) const override;
  bool write(std::string_view key, const PrefValue& value) override;

  /// Every stored key and value, in key order (tests inspect it).
  const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace qv
