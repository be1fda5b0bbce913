#pragma once
/// Every key the game keeps in the preference store, with its type, and typed access to it.
///
///   save::addInt(save::kCash, 30);
///   if (auto key = save::levelKey(n + 1)) save::setFlag(*key);
///   save::writeNow(save::kTimeHr);
///
/// Keys are case-sensitive and spelled exactly as stored on existing installs; never rename
/// one. A key never written reads 0, 0.0 or the empty text. Flags are ints where 1 means set;
/// the game never writes 0 to a flag. Counters change only by read-modify-write (addInt).
/// Date keys hold Clock's text form of a local instant.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/clock.h"
#include "platform/store/prefs.h"

namespace qv::save {

/// A key holding a 32-bit int (counters, flags, choices).
struct IntKey {
  std::string_view name;
};
/// A key holding a 32-bit float.
struct FloatKey {
  std::string_view name;
};
/// A key holding text (the date keys).
struct TextKey {
  std::string_view name;
};

// ---- Progress and purse ------------------------------------------------------------------------
/// Cash balance in whole dollars; never below 0 (a purchase is refused when short).
inline constexpr IntKey kCash{"cash"};
/// Best Free-mode score; only ever raised.
inline constexpr IntKey kFreeScore{"FreeScore"};
/// Longest Survival time in seconds; only ever raised.
inline constexpr FloatKey kTimer{"Timer"};

// ---- Rifles ------------------------------------------------------------------------------------
/// Ownership flags of rifles 1-4 ("gun1" is set whenever the shop first shows).
inline constexpr IntKey kGun1{"gun1"};
inline constexpr IntKey kGun2{"gun2"};
inline constexpr IntKey kGun3{"gun3"};
inline constexpr IntKey kGun4{"gun4"};
/// The rifle taken into play, 1-4; 0 means none chosen yet.
inline constexpr IntKey kSelectedGun{"selectedgun"};

/// The ownership flag of rifle `number` (1-4); nullopt for any other number.
constexpr std::optional<IntKey> gunKey(int number) {
  switch (number) {
    case 1:
      return kGun1;
    case 2:
      return kGun2;
    case 3:
      return kGun3;
    case 4:
      return kGun4;
    default:
      return std::nullopt;
  }
}

// ---- Free-reward countdowns (seconds of menu time; no lower bound) -----------------------------
/// Until the timed free-cash button is offered again; 60 after each claim.
inline constexpr FloatKey kStaticTimer{"statictimer"};
/// Until the rewarded-video cash button is offered again; 150 after each claim.
inline constexpr FloatKey kRewardedTimer{"rewardedtimer"};
/// A wheel countdown that only its own decrement reads; 250 after a spin.
inline constexpr FloatKey kSpinTimer{"spintimer"};

// ---- Reward clocks (date-and-time text) --------------------------------------------------------
/// Start of the reward wheel's lock.
inline constexpr TextKey kTimeHr{"timeHr"};
/// Instant of the last daily check.
inline constexpr TextKey kPlayDate{"PlayDate"};
/// Start of the menu's hour countdown label.
inline constexpr TextKey kTime{"time"};

// ---- Markers and counters ----------------------------------------------------------------------
/// The menu's first-run initialisation has been done.
inline constexpr IntKey kFirstTimer{"firsttimer"};
/// The daily-bonus component has started once.
inline constexpr IntKey kFirst{"first"};
/// Written as 1 at every menu start; nothing reads it.
inline constexpr IntKey kActive{"Active"};
/// Written as 0 by the daily check after two or more days; nothing reads it.
inline constexpr IntKey kD{"d"};
/// Rewarded videos watched to the end, in steps of 10.
inline constexpr IntKey kTc{"tc"};

// ---- Mission unlocks ---------------------------------------------------------------------------
/// Lowest and highest mission number with an unlock key ("Level2" ... "Level20"). Mission 1 is
/// always unlocked and has no key.
inline constexpr int kFirstLockedMission = 2;
inline constexpr int kLastMission = 20;

namespace detail {
inline constexpr std::string_view kLevelNames[] = {"Level2",  "Level3",  "Level4",  "Level5",  "Level6",
                                                   "Level7",  "Level8",  "Level9",  "Level10", "Level11",
                                                   "Level12", "Level13", "Level14", "Level15", "Level16",
                                                   "Level17", "Level18", "Level19", "Level20"};
static_assert(std::size(kLevelNames) == kLastMission - kFirstLockedMission + 1);
}  // namespace detail

/// The unlock flag of mission `mission` ("Level" + the number, no leading zeros), for 2..20;
/// nullopt for any other number (mission 1 needs none; there is no mission 21).
constexpr std::optional<IntKey> levelKey(int mission) {
  if (mission < kFirstLockedMission || mission > kLastMission) return std::nullopt;
  return IntKey{detail::kLevelNames[mission - kFirstLockedMission]};
}

// ---- Typed access over Prefs::get() ------------------------------------------------------------
inline int32_t get(IntKey k) {
  return Prefs::readInt(k.name);
}
inline float get(FloatKey k) {
  return Prefs::readFloat(k.name);
}
inline std::string get(TextKey k) {
  return Prefs::getText(k.name);
}
/// Writes and commits; false when the store could not (logged by the store).
inline bool set(IntKey k, int32_t v) {
  return Prefs::writeInt(k.name, v);
}
inline bool set(FloatKey k, float v) {
  return Prefs::writeFloat(k.name, v);
}
inline bool set(TextKey k, std::string_view v) {
  return Prefs::setText(k.name, v);
}
inline bool has(IntKey k) {
  return Prefs::hasKey(k.name);
}
inline bool has(FloatKey k) {
  return Prefs::hasKey(k.name);
}
inline bool has(TextKey k) {
  return Prefs::hasKey(k.name);
}

/// Read-modify-write: stores (stored value + amount) and returns what the store holds after.
inline int32_t addInt(IntKey k, int32_t amount) {
  return Prefs::addInt(k.name, amount);
}

/// A flag is set when it holds exactly 1.
inline bool isSet(IntKey flag) {
  return get(flag) == 1;
}
/// Sets a flag (writes 1).
inline bool setFlag(IntKey flag) {
  return set(flag, 1);
}

/// Writes the local clock now into a date key.
inline bool writeNow(TextKey k) {
  return set(k, Clock::nowText());
}
/// Now − the instant in a date key; nullopt when the key is empty or does not parse (the
/// caller then does nothing).
inline std::optional<Elapsed> elapsedSince(TextKey k) {
  return Clock::elapsedSince(get(k));
}

/// True when mission `mission` is playable: mission 1 always, 2..20 when their flag is 1.
inline bool missionUnlocked(int mission) {
  if (mission == 1) return true;
  auto key = levelKey(mission);
  return key && isSet(*key);
}

}  // namespace qv::save
