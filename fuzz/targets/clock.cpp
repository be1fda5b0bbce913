// Date-time texts of the preference store ("12/23/2026 7:15:00 AM", "2026-12-23 07:15:00").
#include "platform/services/clock.h"
#include "fuzz/targets/targets.h"

namespace qv::fuzz {

int clockText(const uint8_t* data, size_t size) {
  setUp();
  const std::string_view text = asText(data, size);
  const std::optional<LocalDateTime> t = Clock::parse(text);
  if (!t) return 0;
  if (!t->valid()) fail("clock", "parse accepted an instant out of range");
  // What the game writes back must read as the same instant.
  const std::string written = Clock::format(*t);
  const std::optional<LocalDateTime> again = Clock::parse(written);
  if (!again || !(*again == *t))
    fail("clock", "'" + written + "' does not read back as the instant it came from");
  if (LocalDateTime::fromWallSeconds(t->wallSeconds()) != *t) fail("clock", "wall seconds do not round-trip");
  // The reward clocks take spans from both ends of the calendar.
  Clock::setNowForTests(LocalDateTime{9999, 12, 31, 23, 59, 59});
  (void)Clock::elapsedSince(text);
  Clock::setNowForTests(LocalDateTime{1, 1, 1, 0, 0, 0});
  (void)Clock::elapsedSince(text);
  Clock::setNowForTests(std::nullopt);
  return 0;
}

}  // namespace qv::fuzz
