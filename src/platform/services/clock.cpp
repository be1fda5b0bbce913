/*
 * Converts local wall-clock times between fields, seconds and text, and measures the span between
 * two of them. Clock::parse skips leading spaces, picks the ISO or en-US parser by the fifth
 * character, and accepts a result only if the whole text was used and the fields are valid. Spans
 * and shifts go through a count of seconds built on day numbers, with no time zone or daylight
 * saving applied. The one piece of shared state is the fixed instant for tests, which now()
 * returns in place of the system clock.
 */
#include "platform/services/clock.h"

#include <cstdio>
#include <ctime>

namespace qv {
namespace {

bool leapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12, since it indexes the table; valid() checks the month before it calls this.
  return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
  // 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Subtracting 146096 first makes the division round down for negative z, which keeps doe within
  // 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

int64_t floorDiv(int64_t a, int64_t b) {
  // Integer division truncates toward zero, so one is taken off when the signs differ and a
  // remainder is left: -1 / 86400 gives -1, not 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

/// A small cursor over the text being parsed.
struct Reader {
  std::string_view s;
  size_t i = 0;

  bool done() const { return i >= s.size(); }
  /// Skips spaces, including U+00A0 and U+202F, which newer locale data puts before AM/PM.
  /// Returns how many were skipped.
  int skipSpaces() {
    int n = 0;
    for (;;) {
      // i never passes s.size(), so the substr calls below cannot throw; at the end they give an
      // empty view that matches neither sequence.
      if (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        i += 1;
      } else if (s.substr(i, 2) == "\xC2\xA0") {
        i += 2;
      } else if (s.substr(i, 3) == "\xE2\x80\xAF") {
        i += 3;
      } else {
        return n;
      }
      ++n;
    }
  }
  /// Reads minDigits..maxDigits decimal digits.
  bool number(int minDigits, int maxDigits, int& out) {
    // Stops at maxDigits and leaves further digits unread, so in "123/" a two-digit month reads 12
    // and the following literal('/') fails. Digits stay consumed on failure; the parsers then give
    // up rather than try again.
    int n = 0;
    out = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
      out = out * 10 + (s[i] - '0');
      ++i;
      ++n;
    }
    return n >= minDigits;
  }
  bool literal(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool peekDigit() const { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }
};

/// "h:mm[:ss]" after the date; seconds optional.
bool readTime(Reader& r, LocalDateTime& t, bool fractions) {
  if (!r.number(1, 2, t.hour) || !r.literal(':') || !r.number(1, 2, t.minute)) return false;
  if (r.literal(':')) {
    if (!r.number(1, 2, t.second)) return false;
    if (fractions && r.literal('.')) {
      // Digits are dropped one at a time, so a fraction of any length cannot overflow an int.
      int ignored;
      while (r.peekDigit()) r.number(1, 1, ignored);
    }
  }
  return true;
}

std::optional<LocalDateTime> parseUs(Reader r) {
  LocalDateTime t;
  if (!r.number(1, 2, t.month) || !r.literal('/') || !r.number(1, 2, t.day) || !r.literal('/') ||
      !r.number(4, 4, t.year))
    return std::nullopt;
  // A date with nothing after it keeps the default time, 0:00:00.
  if (r.skipSpaces() > 0 && !r.done()) {
    if (!readTime(r, t, false)) return std::nullopt;
    r.skipSpaces();
    if (!r.done()) {
      // Setting bit 0x20 folds ASCII letters to lower case, so "PM" and "pm" both match.
      const char a = r.s[r.i] | 0x20;
      if ((a != 'a' && a != 'p') || r.i + 1 >= r.s.size() || (r.s[r.i + 1] | 0x20) != 'm')
        return std::nullopt;
      r.i += 2;
      // Checked before the modulo, which would otherwise turn "13:00 AM" into 1:00. Then 12 AM
      // becomes 0, 12 PM stays 12 and 7 PM becomes 19. Without a suffix the hour is taken as
      // 24-hour time.
      if (t.hour < 1 || t.hour > 12) return std::nullopt;
      t.hour = t.hour % 12 + (a == 'p' ? 12 : 0);
    }
  }
  r.skipSpaces();
  if (!r.done() || !t.valid()) return std::nullopt;
  return t;
}

std::optional<LocalDateTime> parseIso(Reader r) {
  LocalDateTime t;
  if (!r.number(4, 4, t.year) || !r.literal('-') || !r.number(2, 2, t.month) || !r.literal('-') ||
      !r.number(2, 2, t.day))
    return std::nullopt;
  if (r.literal('T') || r.skipSpaces() > 0) {
    if (!r.done() && !readTime(r, t, true)) return std::nullopt;
  }
  r.skipSpaces();
  // A zone suffix such as "Z" is left unread here, so the text is rejected.
  if (!r.done() || !t.valid()) return std::nullopt;
  return t;
}

}  // namespace

bool LocalDateTime::valid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59;
}

int64_t LocalDateTime::wallSeconds() const {
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second;
}

LocalDateTime LocalDateTime::fromWallSeconds(int64_t seconds) {
  LocalDateTime t;
  // Rounding down keeps rest in 0..86399 before 1970 too: -1 gives day -1 and rest 86399, which is
  // 1969-12-31 23:59:59.
  const int64_t days = floorDiv(seconds, 86400);
  const int64_t rest = seconds - days * 86400;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

Elapsed elapsedBetween(const LocalDateTime& from, const LocalDateTime& to) {
  Elapsed e;
  e.totalSeconds = to.wallSeconds() - from.wallSeconds();
  // Truncation toward zero keeps every component's sign equal to the span's.
  e.days = e.totalSeconds / 86400;
  const int64_t rest = e.totalSeconds % 86400;
  e.hours = static_cast<int>(rest / 3600);
  e.minutes = static_cast<int>(rest % 3600 / 60);
  e.seconds = static_cast<int>(rest % 60);
  return e;
}

LocalDateTime Clock::now() {
  if (fixedNow_) return *fixedNow_;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalDateTime out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  // A leap second (60) reads as the last second of the minute.
  out.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return out;
}

std::string Clock::format(const LocalDateTime& t) {
  // Hours 0 and 12 both show as 12, and 13 shows as 1; the AM or PM suffix lets parse() restore
  // the hour.
  const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", t.month, t.day, t.year, h12, t.minute,
                t.second, t.hour < 12 ? "AM" : "PM");
  return buf;
}

std::optional<LocalDateTime> Clock::parse(std::string_view text) {
  Reader r{text};
  r.skipSpaces();
  if (r.done()) return std::nullopt;
  // The ISO form starts with four digits and a dash; the en-US form with 1-2 digits and '/'.
  if (text.size() > r.i + 4 && text[r.i + 4] == '-') return parseIso(r);
  return parseUs(r);
}

std::optional<Elapsed> Clock::elapsedSince(std::string_view storedText) {
  auto then = parse(storedText);
  if (!then) return std::nullopt;
  // A stored instant later than now gives a negative span, not nullopt.
  return elapsedBetween(*then, now());
}

std::string Clock::fileStamp(const LocalDateTime& t) {
  char buf[40];
  // Fixed-width fields, largest unit first, make the stamps sort by time as plain text, e.g.
  // "2026-12-23-071500".
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace qv
