// Date-and-time text: the written pattern, what the reader accepts and refuses, elapsed spans.
#include <gtest/gtest.h>

#include "platform/services/clock.h"

namespace qv {
namespace {

LocalDateTime at(int y, int mo, int d, int h, int mi, int s) {
  return {y, mo, d, h, mi, s};
}

struct Written {
  LocalDateTime instant;
  const char* text;
};

// Month, day and hour are written without padding, minutes and seconds with two digits. Hour 0
// becomes 12 AM and hour 12 becomes 12 PM, the two places where a plain remainder by 12 would
// write 0. Each text is also parsed back to the same instant.
TEST(ClockText, WritesTheUsGeneralPattern) {
  const Written cases[] = {
      {at(2026, 12, 23, 7, 15, 0), "12/23/2026 7:15:00 AM"},
      {at(2026, 1, 5, 0, 0, 0), "1/5/2026 12:00:00 AM"},
      {at(2026, 1, 5, 12, 0, 9), "1/5/2026 12:00:09 PM"},
      {at(2026, 1, 5, 23, 59, 59), "1/5/2026 11:59:59 PM"},
      {at(2028, 2, 29, 13, 5, 7), "2/29/2028 1:05:07 PM"},
  };
  for (const Written& c : cases) {
    EXPECT_EQ(Clock::format(c.instant), c.text);
    EXPECT_EQ(Clock::parse(c.text), c.instant) << c.text;
  }
}

TEST(ClockText, EveryWrittenInstantReadsBack) {
  // Steps of 7 h 3 min 11 s over four years meet every hour, both halves of the day, month
  // ends and a leap day.
  LocalDateTime t = at(2025, 12, 30, 0, 0, 1);
  // One step is 25391 s, so 5000 steps cover about 1469 days and pass 29 February 2028. The
  // assertions are fatal to stop at the first bad instant instead of printing thousands.
  for (int i = 0; i < 5000; ++i, t = t.plusSeconds(7 * 3600 + 3 * 60 + 11)) {
    ASSERT_TRUE(t.valid());
    ASSERT_EQ(Clock::parse(Clock::format(t)), t) << Clock::format(t);
  }
}

struct Read {
  const char* text;
  LocalDateTime instant;
};

TEST(ClockText, ReadsBothFormsAndTheirCommonVariants) {
  // The literals with a no-break space are split in two because a hex escape takes in all hex
  // digits that follow it: the A of AM, or the 7 of the hour, would otherwise become part of the
  // escape. Fractions of a second are dropped, and a date without a time means midnight.
  const Read cases[] = {
      {"12/23/2026 7:15:00 AM", at(2026, 12, 23, 7, 15, 0)},
      {"12/23/2026 7:15:00 pm", at(2026, 12, 23, 19, 15, 0)},
      {"12/23/2026 7:15 PM", at(2026, 12, 23, 19, 15, 0)},
      {"12/23/2026 12:30:00 AM", at(2026, 12, 23, 0, 30, 0)},
      {"12/23/2026 7:15:00\xE2\x80\xAF"
       "AM",
       at(2026, 12, 23, 7, 15, 0)},  // narrow no-break space
      {"12/23/2026\xC2\xA0"
       "7:15:00 AM",
       at(2026, 12, 23, 7, 15, 0)},  // no-break space
      {"12/23/2026 19:15:00", at(2026, 12, 23, 19, 15, 0)},
      {"12/23/2026", at(2026, 12, 23, 0, 0, 0)},
      {"  1/2/2026 3:04:05 AM  ", at(2026, 1, 2, 3, 4, 5)},
      {"2026-12-23 07:15:00", at(2026, 12, 23, 7, 15, 0)},
      {"2026-12-23T07:15:00.250", at(2026, 12, 23, 7, 15, 0)},
      {"2026-12-23", at(2026, 12, 23, 0, 0, 0)},
  };
  for (const Read& c : cases) EXPECT_EQ(Clock::parse(c.text), c.instant) << c.text;
}

// The reader refuses the whole text instead of correcting it: out-of-range parts do not roll over
// into the next minute, day or month, and trailing characters are not ignored.
TEST(ClockText, RefusesWhatIsNotAnInstant) {
  const char* cases[] = {
      "",
      "   ",
      "yesterday",
      "23.12.2026 07:15:00",     // another locale's form
      "12/23/26 7:15:00 AM",     // two-digit year
      "13/1/2026 1:00:00 AM",    // month 13
      "2/29/2026 1:00:00 AM",    // not a leap year
      "4/31/2026",               // April has 30 days
      "12/23/2026 13:00:00 PM",  // 13 with PM
      "12/23/2026 0:15:00 AM",   // 0 with AM
      "12/23/2026 7:60:00 AM",
      "12/23/2026 7:15:60 AM",
      "12/23/2026 24:00:00",
      "12/23/2026 7:15:00 AM x",
      "12/23/2026 7:15:00 XM",
      "12/23/20267:15:00 AM",
      "2026-12-23 07:15:00Z",
      "2026-1-23 07:15:00",
  };
  for (const char* c : cases) EXPECT_FALSE(Clock::parse(c).has_value()) << c;
}

struct Span {
  LocalDateTime from, to;
  // Days take the whole rest of the span, while the hours stay within 23, and minutes and seconds
  // within 59, on either side of zero.
  int64_t days;
  int hours, minutes, seconds;
};

// The split truncates toward zero, so in a negative span the parts are negative or zero: -90 s
// gives 0 days, 0 hours, -1 minute and -30 seconds, not -1 day with positive remainders. For 35
// hours it gives 1 day and 11 hours.
TEST(ClockElapsed, SplitsIntoDaysAndAnHoursComponent) {
  const LocalDateTime base = at(2026, 12, 23, 7, 15, 0);
  const Span cases[] = {
      {base, base.plusSeconds(25 * 3600), 1, 1, 0, 0},   // the wheel stays locked
      {base, base.plusSeconds(35 * 3600), 1, 11, 0, 0},  // the wheel unlocks
      {base, base.plusSeconds(11 * 3600 - 1), 0, 10, 59, 59},
      {base, base, 0, 0, 0, 0},
      {base, base.plusSeconds(49 * 3600 + 61), 2, 1, 1, 1},
      {at(2026, 12, 31, 23, 0, 0), at(2027, 1, 1, 1, 30, 15), 0, 2, 30, 15},  // over the new year
      {at(2028, 2, 28, 12, 0, 0), at(2028, 3, 1, 12, 0, 0), 2, 0, 0, 0},      // over a leap day
      {base, base.plusSeconds(-25 * 3600), -1, -1, 0, 0},  // a stored instant in the future
      {base, base.plusSeconds(-90), 0, 0, -1, -30},
  };
  for (const Span& c : cases) {
    const Elapsed e = elapsedBetween(c.from, c.to);
    EXPECT_EQ(e.days, c.days) << Clock::format(c.to);
    EXPECT_EQ(e.hours, c.hours) << Clock::format(c.to);
    EXPECT_EQ(e.minutes, c.minutes) << Clock::format(c.to);
    EXPECT_EQ(e.seconds, c.seconds) << Clock::format(c.to);
    // The total is the unsplit difference and keeps its sign, so for 25 hours it is 90000 although
    // the hours part is 1.
    EXPECT_EQ(e.totalSeconds, c.to.wallSeconds() - c.from.wallSeconds());
  }
}

TEST(ClockElapsed, SinceStoredTextUsesTheClockAndFailsOnBadText) {
  // 35 hours after the stored text below, hence 1 day and 11 hours.
  Clock::setNowForTests(at(2026, 12, 24, 18, 15, 0));
  const auto e = Clock::elapsedSince("12/23/2026 7:15:00 AM");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->days, 1);
  EXPECT_EQ(e->hours, 11);
  EXPECT_FALSE(Clock::elapsedSince("").has_value());
  // The first number is read as the month, so a day-first date with 23 in front fails instead of
  // being swapped.
  EXPECT_FALSE(Clock::elapsedSince("23/12/2026 07:15:00").has_value());
  Clock::setNowForTests(std::nullopt);
}

TEST(ClockNow, TheRealClockGivesAValidInstantThatRoundTrips) {
  const LocalDateTime now = Clock::now();
  EXPECT_TRUE(now.valid());
  EXPECT_GE(now.year, 2024);
  // The two readings may straddle a second.
  const int64_t later = Clock::parse(Clock::nowText()).value().wallSeconds() - now.wallSeconds();
  EXPECT_TRUE(later == 0 || later == 1) << later;
}

// Fixed widths from year down to second make the alphabetical order of the names the order in
// time.
TEST(ClockText, FileStampIsSortableAndZeroPadded) {
  EXPECT_EQ(Clock::fileStamp(at(2026, 3, 4, 5, 6, 7)), "2026-03-04-050607");
}

}  // namespace
}  // namespace qv
