// The SQLite store's file behaviour: persistence, unreadable files moved aside, failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cctype>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "unit/store/test_helpers.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

/// Runs fixed SQL on a file through a separate connection (another program touching the file).
void execOn(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

using test::QuietLog;

TEST(SqliteStore, ValuesSurviveReopening) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  {
    SqliteStore s(file);
    ASSERT_TRUE(s.persistent());
    s.writeInt("cash", 35000);
    s.writeFloat("Timer", 93.25f);
    s.setText("timeHr", "12/23/2026 7:15:00 AM");
    s.writeInt("Level2", 1);
    s.writeInt("Level2", 1);  // rewriting a flag keeps one row
  }
  SqliteStore s(file);
  EXPECT_TRUE(s.movedAsideTo().empty());
  EXPECT_EQ(s.readInt("cash"), 35000);
  EXPECT_EQ(s.readFloat("Timer"), 93.25f);
  EXPECT_EQ(s.getText("timeHr"), "12/23/2026 7:15:00 AM");
  EXPECT_EQ(s.readInt("Level2"), 1);
  EXPECT_FALSE(s.hasKey("Level3"));
}

TEST(SqliteStore, CommittedWritesAreVisibleToAnotherReaderAtOnce) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  SqliteStore s(file);
  s.writeInt("cash", 120);
  // No close, no sync: another connection sees the commit.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'cash'", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 120);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

struct BadFile {
  const char* name;
  void (*make)(const std::string& file);
};
void PrintTo(const BadFile& b, std::ostream* os) {
  *os << b.name;
}

void makeTextFile(const std::string& f) {
  test::writeFile(f, "cash=100\nthis is not a database\n");
}
void makeOtherSchema(const std::string& f) {
  execOn(f, "CREATE TABLE scores (name TEXT, points INTEGER)");
}
void makeWrongColumns(const std::string& f) {
  execOn(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)");
}
void makeDamagedPages(const std::string& f) {
  {
    SqliteStore s(f);
    for (int i = 0; i < 400; ++i) s.setText("key" + std::to_string(i), std::string(200, 'v'));
  }
  // Overwrite the middle of the file: the header still says SQLite, the b-tree pages do not.
  std::string bytes = test::readFile(f);
  ASSERT_GT(bytes.size(), 20000u);
  for (size_t i = 8192; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  test::writeFile(f, bytes);
}

void makeTruncated(const std::string& f) {
  {
    SqliteStore s(f);
    s.writeInt("cash", 100);
  }
  test::writeFile(f, test::readFile(f).substr(0, 300));
}
void makeEmptyWithLeftoverLog(const std::string& f) {
  test::writeFile(f, "");
  test::writeFile(f + "-wal", std::string(4096, 'w'));
}

/// "<file>.corrupt-YYYYMMDD-HHMMSS".
bool isMovedAsideName(const std::string& name, const std::string& file) {
  const std::string prefix = file + ".corrupt-";
  if (name.rfind(prefix, 0) != 0 || name.size() != prefix.size() + 15) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (i - prefix.size() == 8 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

class UnreadableStoreFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(UnreadableStoreFile, IsMovedAsideAndTheStoreStartsEmpty) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  GetParam().make(file);
  const std::string original = test::readFile(file);
  const bool hadLog = fs::exists(file + "-wal");
  const std::string originalLog = hadLog ? test::readFile(file + "-wal") : "";
  {
    QuietLog log;
    SqliteStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(isMovedAsideName(s.movedAsideTo(), file)) << s.movedAsideTo();
    EXPECT_EQ(log.capture.count("moved it to " + s.movedAsideTo()), 1) << log.capture.text();
    // Nothing is lost: the moved file keeps every byte.
    EXPECT_EQ(test::readFile(s.movedAsideTo()), original);
    if (hadLog) {
      EXPECT_EQ(test::readFile(s.movedAsideTo() + "-wal"), originalLog);
    }
    EXPECT_FALSE(s.hasKey("cash"));
    EXPECT_FALSE(s.hasKey("key1"));
    s.writeInt("cash", 10);
  }
  SqliteStore again(file);
  EXPECT_TRUE(again.movedAsideTo().empty());
  EXPECT_EQ(again.readInt("cash"), 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStoreFile,
                         ::testing::Values(BadFile{"NotSqlite", makeTextFile},
                                           BadFile{"OtherSchema", makeOtherSchema},
                                           BadFile{"WrongColumns", makeWrongColumns},
                                           BadFile{"DamagedPages", makeDamagedPages},
                                           BadFile{"Truncated", makeTruncated},
                                           BadFile{"EmptyWithLeftoverLog", makeEmptyWithLeftoverLog}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, MovingAsideNeverReplacesAnEarlierMovedFileAndTakesItsLogAlong) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  QuietLog log;
  makeTextFile(file);
  test::writeFile(file + "-wal", "stale log of the bad file");
  std::string first;
  {
    SqliteStore s(file);
    first = s.movedAsideTo();
  }
  EXPECT_EQ(test::readFile(first + "-wal"), "stale log of the bad file");
  test::writeFile(file, "second bad file");  // within the same second, most likely
  SqliteStore s(file);
  ASSERT_FALSE(s.movedAsideTo().empty());
  EXPECT_NE(s.movedAsideTo(), first);
  EXPECT_EQ(test::readFile(first), "cash=100\nthis is not a database\n");
  EXPECT_EQ(test::readFile(s.movedAsideTo()), "second bad file");
}

TEST(SqliteStore, APathThatCannotBeOpenedRunsInMemoryAndMovesNothing) {
  test::TempDir dir;
  test::writeFile(dir.file("notafolder"), "x");
  const std::string file = dir.file("notafolder") + "/prefs.sqlite";
  QuietLog log;
  SqliteStore s(file);
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(s.movedAsideTo().empty());
  EXPECT_EQ(log.capture.count("cannot open"), 1);
  EXPECT_EQ(test::readFile(dir.file("notafolder")), "x");
  EXPECT_TRUE(s.writeInt("cash", 3));
  EXPECT_EQ(s.readInt("cash"), 3);
}

TEST(SqliteStore, WritesBlockedByAnotherProgramFailLoggedOnceAndKeepTheStoredValue) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  SqliteStore s(file);
  s.writeInt("cash", 500);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    QuietLog log;
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(s.writeInt("cash", 600 + frame));
    EXPECT_EQ(s.addInt("cash", 30), 500);
    EXPECT_EQ(s.failedWrites(), 11);
    EXPECT_EQ(log.capture.count("failed"), 1) << log.capture.text();
    EXPECT_EQ(s.readInt("cash"), 500);
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s.writeInt("cash", 700));
  EXPECT_EQ(s.readInt("cash"), 700);
}

TEST(SqliteStore, AWriteThatCannotGrowTheFileFailsWithoutCrashing) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  SqliteStore s(file);
  s.setText("time", "before");
  // The file-size limit makes the kernel refuse to grow any file, as a full disk does.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok;
  {
    QuietLog log;
    ok = s.setText("time", std::string(1 << 20, 'x'));
    s.setText("time", std::string(1 << 20, 'y'));
    EXPECT_EQ(log.capture.count("failed"), 1) << log.capture.text();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.getText("time"), "before");
  EXPECT_TRUE(s.setText("time", "after"));
  EXPECT_EQ(SqliteStore(file).getText("time"), "after");
}

TEST(SqliteStore, SyncFoldsTheWriteAheadLogIntoTheFile) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  SqliteStore s(file);
  for (int i = 0; i < 50; ++i) s.writeFloat("statictimer", 60.0f - i);
  ASSERT_GT(fs::file_size(file + "-wal"), 0u);
  s.sync();
  EXPECT_EQ(fs::file_size(file + "-wal"), 0u);
  EXPECT_EQ(s.readFloat("statictimer"), 11.0f);
}

}  // namespace
}  // namespace qv
