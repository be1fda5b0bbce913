#pragma once
/// The local clock and the text form of stored instants.
///
/// Instants are written in one fixed pattern, the general date-and-time form of the en-US
/// locale, "M/d/yyyy h:mm:ss tt" (e.g. "12/23/2026 7:15:00 AM"), which is also what values
/// stored by earlier phone builds look like. The parser reads that form (seconds and AM/PM
/// optional; a no-break or narrow no-break space may stand for a space) and ISO 8601
/// "yyyy-MM-dd HH:mm:ss" (or with 'T'; fractions of a second ignored).
///
/// Instants are local wall-clock values without a time zone. Elapsed time is the difference of
/// two wall-clock values, as the stored texts mean it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

/// A local date and time to the whole second.
struct LocalDateTime {
  int year = 1970;  ///< 1..9999
  int month = 1;    ///< 1..12
  int day = 1;      ///< 1..days in the month
  int hour = 0;     ///< 0..23
  int minute = 0;   ///< 0..59
  int second = 0;   ///< 0..59

  bool operator==(const LocalDateTime&) const = default;
  /// True when every field is in range (leap years counted).
  bool valid() const;
  /// Seconds since 1970-01-01 00:00:00 on the same wall clock (negative before it).
  int64_t wallSeconds() const;
  static LocalDateTime fromWallSeconds(int64_t seconds);
  /// This instant moved by `seconds` (negative moves back).
  LocalDateTime plusSeconds(int64_t seconds) const { return fromWallSeconds(wallSeconds() + seconds); }
};

/// A span split the way the reward clocks read it: whole days, then the hours component 0..23,
/// minutes 0..59 and seconds 0..59. A negative span (an instant in the future) has every
/// component <= 0, each truncated toward zero (-25 h is -1 day and -1 hour).
struct Elapsed {
  int64_t totalSeconds = 0;
  int64_t days = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

/// to − from.
Elapsed elapsedBetween(const LocalDateTime& from, const LocalDateTime& to);

class Clock {
 public:
  /// The local clock now (or the instant set by setNowForTests).
  static LocalDateTime now();
  /// Fixes now() at `instant`; nullopt returns to the real clock.
  static void setNowForTests(std::optional<LocalDateTime> instant) { fixedNow_ = instant; }

  /// "M/d/yyyy h:mm:ss tt", e.g. "12/23/2026 7:15:00 AM".
  static std::string format(const LocalDateTime& t);
  static std::string nowText() { return format(now()); }
  /// Reads either accepted form; nullopt for anything else (empty text, out-of-range fields,
  /// trailing characters).
  static std::optional<LocalDateTime> parse(std::string_view text);
  /// now − the instant in `storedText`; nullopt when the text does not parse (the caller then
  /// does nothing).
  static std::optional<Elapsed> elapsedSince(std::string_view storedText);
  /// "yyyy-MM-dd-HHmmss", the screenshot file stamp.
  static std::string fileStamp(const LocalDateTime& t);

 private:
  static inline std::optional<LocalDateTime> fixedNow_;
};

}  // namespace qv
