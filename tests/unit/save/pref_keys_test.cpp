// The game's preference keys over the store: unlock keys, counters, flags and date keys.
#include <gtest/gtest.h>

#include <set>

#include "game/save/pref_keys.h"

namespace qv {
namespace {

TEST(PrefKeys, LevelKeysExistForMissionsTwoToTwentyOnly) {
  std::set<std::string_view> names;
  for (int n = 2; n <= 20; ++n) {
    auto key = save::levelKey(n);
    ASSERT_TRUE(key.has_value()) << n;
    EXPECT_EQ(key->name, "Level" + std::to_string(n));
    // The set keeps views that outlive the local key, so the names must live in storage that lasts
    // beyond it. A repeated name would shrink the set below the 19 checked afterwards.
    names.insert(key->name);
  }
  EXPECT_EQ(names.size(), 19u);
  for (int n : {-1, 0, 1, 21, 100}) EXPECT_FALSE(save::levelKey(n).has_value()) << n;
  static_assert(save::levelKey(20)->name == "Level20");
}

TEST(PrefKeys, GunKeysExistForRiflesOneToFour) {
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(save::gunKey(n)->name, "gun" + std::to_string(n));
  EXPECT_FALSE(save::gunKey(0).has_value());
  EXPECT_FALSE(save::gunKey(5).has_value());
}

// Mission 1 has no key and is open from the start, while mission 21 has no key and stays closed. A
// missing key therefore does not decide the answer by itself.
TEST(PrefKeys, MissionUnlockFollowsTheFlags) {
  ScopedPrefs prefs;
  EXPECT_TRUE(save::missionUnlocked(1));
  EXPECT_FALSE(save::missionUnlocked(2));
  save::setFlag(*save::levelKey(2));
  EXPECT_TRUE(save::missionUnlocked(2));
  EXPECT_EQ(prefs.store().readInt("Level2"), 1);
  // Only exactly 1 means set.
  prefs.store().writeInt("Level3", 2);
  EXPECT_FALSE(save::missionUnlocked(3));
  EXPECT_FALSE(save::missionUnlocked(21));
}

TEST(PrefKeys, CountersAddToWhatTheStoreHoldsNow) {
  ScopedPrefs prefs;
  save::addInt(save::kCash, 10);
  prefs.store().writeInt("cash", 100);  // another writer (the reward count-up) in between
  // Adding has to read the store again: 100 + 30 = 130. A total remembered from the first call
  // would give 40 and lose the other writer's cash.
  EXPECT_EQ(save::addInt(save::kCash, 30), 130);
  EXPECT_EQ(save::addInt(save::kTc, 10), 10);
  EXPECT_EQ(save::get(save::kCash), 130);
}

TEST(PrefKeys, TypedAccessUsesTheKeysType) {
  ScopedPrefs prefs;
  save::set(save::kStaticTimer, 60.0f);
  // 60 - 600.5 = -540.5: the timer may go below zero and is stored unclamped. Both values are
  // exact in a float, hence the plain equality below. Reading the same key as an integer gives 0,
  // not -540.
  save::set(save::kStaticTimer, save::get(save::kStaticTimer) - 600.5f);
  EXPECT_EQ(prefs.store().readFloat("statictimer"), -540.5f);
  EXPECT_EQ(prefs.store().readInt("statictimer"), 0);
  EXPECT_FALSE(save::has(save::kTimer));
  EXPECT_EQ(save::get(save::kTimer), 0.0f);
}

TEST(PrefKeys, DateKeysHoldTheClockTextAndGiveTheElapsedSplit) {
  ScopedPrefs prefs;
  EXPECT_FALSE(save::elapsedSince(save::kTimeHr).has_value());  // empty: the caller does nothing
  const LocalDateTime start{2026, 12, 23, 7, 15, 0};
  Clock::setNowForTests(start);
  save::writeNow(save::kTimeHr);
  EXPECT_EQ(prefs.store().getText("timeHr"), "12/23/2026 7:15:00 AM");
  struct Case {
    int hoursLater;
    int hoursComponent;
  };
  // The hours are what is left after whole days: 25 hours give 1 and 48 give 0, so a caller that
  // looks at hours alone cannot tell two days from none.
  for (Case c : {Case{25, 1}, Case{35, 11}, Case{10, 10}, Case{48, 0}}) {
    Clock::setNowForTests(start.plusSeconds(c.hoursLater * 3600));
    EXPECT_EQ(save::elapsedSince(save::kTimeHr)->hours, c.hoursComponent) << c.hoursLater;
  }
  // The fixed time is shared by the whole process, so it is cleared for the tests that follow.
  Clock::setNowForTests(std::nullopt);
  save::set(save::kPlayDate, "not a date");
  EXPECT_FALSE(save::elapsedSince(save::kPlayDate).has_value());
}

}  // namespace
}  // namespace qv
