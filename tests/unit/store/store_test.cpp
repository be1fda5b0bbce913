// The store contract, run against both stores: defaults, round trips, the type rule, counters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/store/memory_store.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"
#include "unit/store/test_helpers.h"

namespace qv {
namespace {

struct MemoryFactory {
  std::unique_ptr<PreferenceStore> make() { return std::make_unique<MemoryStore>(); }
};
// Owns the folder its store lives in, so the factory must outlive the store it makes.
struct SqliteFactory {
  test::TempDir dir;
  std::unique_ptr<PreferenceStore> make() { return std::make_unique<SqliteStore>(dir.file("prefs.sqlite")); }
};

template <class Factory>
class StoreContract : public ::testing::Test {
 protected:
  // The order of these two members matters: the store is built from the factory, and being
  // declared last it is destroyed first, which closes the database before its folder is removed.
  Factory factory;
  std::unique_ptr<PreferenceStore> store = factory.make();
};
using Stores = ::testing::Types<MemoryFactory, SqliteFactory>;
TYPED_TEST_SUITE(StoreContract, Stores);

TYPED_TEST(StoreContract, AbsentKeysReadDefaults) {
  // `this->` is required because the fixture is a template base, whose members are not found by
  // plain name.
  PreferenceStore& s = *this->store;
  EXPECT_EQ(s.readInt("cash"), 0);
  EXPECT_EQ(s.readFloat("Timer"), 0.0f);
  EXPECT_EQ(s.getText("timeHr"), "");
  // The reads above must not have created the key as a side effect.
  EXPECT_FALSE(s.hasKey("cash"));
}

TYPED_TEST(StoreContract, ValuesRoundTripExactly) {
  PreferenceStore& s = *this->store;
  const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (int32_t v : ints) {
    ASSERT_TRUE(s.writeInt("cash", v));
    EXPECT_EQ(s.readInt("cash"), v);
  }
  // SQLite keeps reals as doubles, and each of these floats survives the trip to double and back,
  // so exact equality is the right check.
  const float floats[] = {60.0f,
                          -540.25f,
                          0.1f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : floats) {
    ASSERT_TRUE(s.writeFloat("statictimer", v));
    EXPECT_EQ(s.readFloat("statictimer"), v);
  }
  // The explicit length 3 keeps the zero byte inside "a\0b"; a store that treated text as a C
  // string would return just "a".
  const std::string texts[] = {"", "12/23/2026 7:15:00 AM", "caf\xC3\xA9 \xE2\x80\xAF",
                               std::string("a\0b", 3), std::string(100000, 'x')};
  for (const std::string& v : texts) {
    ASSERT_TRUE(s.setText("time", v));
    EXPECT_EQ(s.getText("time"), v);
    // An empty text is still a stored value, so its key must count as present.
    EXPECT_TRUE(s.hasKey("time"));
  }
}

TYPED_TEST(StoreContract, KeysAreCaseSensitiveAndLiteral) {
  PreferenceStore& s = *this->store;
  // Keys that would break a query built by splicing text must be stored as plain keys.
  const std::string keys[] = {"Level2", "level2", "LEVEL2", "x' OR '1'='1", "a\"); DROP TABLE prefs; --",
                              "",       "%",      "_"};
  // All keys are written before any is read, each with its own number, so two keys sharing a row
  // would show. Starting at 1 keeps every value apart from the default 0.
  for (size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(s.writeInt(keys[i], static_cast<int32_t>(i + 1)));
  for (size_t i = 0; i < std::size(keys); ++i)
    EXPECT_EQ(s.readInt(keys[i]), static_cast<int32_t>(i + 1)) << keys[i];
  EXPECT_FALSE(s.hasKey("level"));
  // The empty key is at index 5 of 8 and so holds 6, which is 8 - 2. A default string_view has a
  // null data pointer and must still find it.
  EXPECT_EQ(s.readInt(std::string_view()), static_cast<int32_t>(std::size(keys) - 2)) << "the empty key";
}

// A read with another type than the key holds gets that type's default; nothing converts.
TYPED_TEST(StoreContract, ReadOfAnotherTypeGivesThatTypesDefault) {
  PreferenceStore& s = *this->store;
  s.writeInt("i", 7);
  s.writeFloat("f", 2.5f);
  s.setText("t", "42");
  EXPECT_EQ(s.readFloat("i"), 0.0f);
  EXPECT_EQ(s.getText("i"), "");
  EXPECT_EQ(s.readInt("f"), 0);
  EXPECT_EQ(s.getText("f"), "");
  EXPECT_EQ(s.readInt("t"), 0);
  EXPECT_EQ(s.readFloat("t"), 0.0f);
  // A write of another type replaces the type.
  s.writeFloat("i", 1.5f);
  // The old 7 must be gone, not kept beside the new float.
  EXPECT_EQ(s.readInt("i"), 0);
  EXPECT_EQ(s.readFloat("i"), 1.5f);
}

TYPED_TEST(StoreContract, AddIntIsReadModifyWriteAndSaturates) {
  PreferenceStore& s = *this->store;
  EXPECT_EQ(s.addInt("cash", 30), 30);
  s.writeInt("cash", 1000);  // another writer between two additions
  // The sum starts from the stored 1000, not from the 30 returned earlier: 1000 - 250 = 750.
  EXPECT_EQ(s.addInt("cash", -250), 750);
  s.writeInt("cash", std::numeric_limits<int32_t>::max() - 5);
  // The plain sum would pass the int32_t maximum by 5, so the result stops at 2147483647.
  EXPECT_EQ(s.addInt("cash", 10), std::numeric_limits<int32_t>::max());
  s.writeInt("cash", std::numeric_limits<int32_t>::min() + 5);
  EXPECT_EQ(s.addInt("cash", -10), std::numeric_limits<int32_t>::min());
  // A float key counts as 0.
  s.writeFloat("Timer", 3.0f);
  EXPECT_EQ(s.addInt("Timer", 4), 4);
}

TYPED_TEST(StoreContract, NanIsRefusedAndTheOldValueKept) {
  PreferenceStore& s = *this->store;
  s.writeFloat("Timer", 12.0f);
  test::QuietLog log;
  // SQLite turns a bound NaN into NULL, so a NaN could not be read back. Both writes must fail,
  // yet only the first is logged.
  EXPECT_FALSE(s.writeFloat("Timer", std::nanf("")));
  EXPECT_FALSE(s.writeFloat("Timer", std::nanf("")));
  EXPECT_EQ(s.readFloat("Timer"), 12.0f);
  EXPECT_EQ(log.capture.count("NaN"), 1);
}

TEST(Prefs, WithoutAnInstalledStoreUsesMemoryAndSaysSoOnce) {
  // Takes out whatever store is installed and keeps it, so that the end of the test can put it
  // back for the tests that follow.
  auto saved = Prefs::install(nullptr);
  {
    test::QuietLog log;
    EXPECT_EQ(Prefs::readInt("cash"), 0);
    Prefs::writeInt("cash", 5);
    // 5 + 5 = 10 shows that the fallback store is kept between calls and not made anew for each.
    EXPECT_EQ(Prefs::addInt("cash", 5), 10);
    EXPECT_EQ(log.capture.count("no store installed"), 1);
  }
  Prefs::install(std::move(saved));
}

TEST(Prefs, ScopedPrefsInstallsAFreshStoreAndRestoresThePrevious) {
  ScopedPrefs outer;
  Prefs::writeInt("cash", 1);
  {
    ScopedPrefs inner;
    // The inner store starts empty, so the outer 1 is hidden here and must be back once the scope
    // ends.
    EXPECT_EQ(Prefs::readInt("cash"), 0);
    Prefs::writeInt("cash", 2);
    EXPECT_EQ(inner.store().readInt("cash"), 2);
  }
  EXPECT_EQ(Prefs::readInt("cash"), 1);
}

}  // namespace
}  // namespace qv
