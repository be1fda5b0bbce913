#pragma once
/// The key-value preference store: 32-bit ints, 32-bit floats and text by case-sensitive key.
///
/// Rules every store follows:
///   - A key never written reads 0, 0.0f or the empty text.
///   - A read with another type than the key holds returns that type's default (an int read of
///     a float key is 0, a text read of an int key is empty). Nothing converts between types.
///   - A write replaces the key's value and type, and is committed before the call returns.
///   - A write that fails leaves the store as it was; reads return what the store really holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

/// The type a key holds. The numbers are stored in the database file; do not renumber.
enum class PrefType : int { Int = 0, Float = 1, Text = 2 };

/// One stored value: exactly one of int32, float or text.
using PrefValue = std::variant<int32_t, float, std::string>;

/// The type of a stored value.
inline PrefType prefTypeOf(const PrefValue& v) {
  return static_cast<PrefType>(v.index());
}

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  /// The value of `key`, or nullopt when the key was never written (or cannot be read).
  virtual std::optional<PrefValue> read(std::string_view key) const = 0;
  /// Stores `value` under `key` and commits it. Returns false when the write failed; the store
  /// then holds what it held before.
  virtual bool write(std::string_view key, const PrefValue& value) = 0;
  /// True when `key` holds a value of any type.
  virtual bool hasKey(std::string_view key) const { return read(key).has_value(); }
  /// Makes committed writes durable against power loss (called when the app goes to the
  /// background). Writes are already committed; this only flushes.
  virtual void sync() {}

  // ---- Typed access (the rules above) -------------------------------------------------------
  /// The int of `key`; 0 when absent or when the key holds another type.
  int32_t readInt(std::string_view key) const;
  /// The float of `key`; 0.0f when absent or when the key holds another type.
  float readFloat(std::string_view key) const;
  /// The text of `key`; empty when absent or when the key holds another type.
  std::string getText(std::string_view key) const;
  bool writeInt(std::string_view key, int32_t value) { return write(key, PrefValue(value)); }
  /// NaN is refused (returns false, logged once): the database cannot hold it and would read it
  /// back as 0.
  bool writeFloat(std::string_view key, float value);
  bool setText(std::string_view key, std::string_view value) {
    return write(key, PrefValue(std::string(value)));
  }
  /// Read-modify-write of a counter: stores (stored int + amount) and returns what the store
  /// holds afterwards. The sum saturates at the int32 limits instead of wrapping.
  int32_t addInt(std::string_view key, int32_t amount);

 private:
  bool nanLogged_ = false;
};

}  // namespace qv
