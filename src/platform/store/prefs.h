#pragma once
/// The process-wide preference store. The app installs a SqliteStore at boot; tests install a
/// MemoryStore with ScopedPrefs. Game code reads and writes through the free-standing calls:
///
///   int cash = Prefs::readInt("cash");
///   Prefs::addInt("cash", 30);
///
/// All calls run on the main thread.
#include <memory>

#include "platform/store/memory_store.h"
#include "platform/store/preference_store.h"

namespace qv {

class Prefs {
 public:
  /// The installed store. When none is installed, a memory store is installed with one log
  /// line (nothing is saved in that case), so a component never crashes for want of a store.
  static PreferenceStore& get();
  /// Installs `store` (nullptr uninstalls) and returns the previous one.
  static std::unique_ptr<PreferenceStore> install(std::unique_ptr<PreferenceStore> store);
  /// True when a store has been installed.
  static bool installed() { return store_ != nullptr; }

  static int32_t readInt(std::string_view key) { return get().readInt(key); }
  static float readFloat(std::string_view key) { return get().readFloat(key); }
  static std::string getText(std::string_view key) { return get().getText(key); }
  static bool hasKey(std::string_view key) { return get().hasKey(key); }
  static bool writeInt(std::string_view key, int32_t v) { return get().writeInt(key, v); }
  static bool writeFloat(std::string_view key, float v) { return get().writeFloat(key, v); }
  static bool setText(std::string_view key, std::string_view v) { return get().setText(key, v); }
  /// Read-modify-write of a counter; returns the stored value afterwards.
  static int32_t addInt(std::string_view key, int32_t amount) { return get().addInt(key, amount); }

 private:
  static inline std::unique_ptr<PreferenceStore> store_;
};

/// Installs a fresh MemoryStore for the lifetime of this object and restores the previous store
/// afterwards (tests).
class ScopedPrefs {
 public:
  ScopedPrefs() {
    auto mem = std::make_unique<MemoryStore>();
    memory_ = mem.get();
    previous_ = Prefs::install(std::move(mem));
  }
  ~ScopedPrefs() { Prefs::install(std::move(previous_)); }
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;
  MemoryStore& store() { return *memory_; }

 private:
  MemoryStore* memory_ = nullptr;
  std::unique_ptr<PreferenceStore> previous_;
};

}  // namespace qv
