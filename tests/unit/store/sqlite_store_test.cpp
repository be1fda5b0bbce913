// The SQLite store's file behaviour: persistence, unreadable files and companions moved aside,
// read-only places read without writing, failed writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "unit/store/test_helpers.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

/// Runs fixed SQL on a file through a separate connection (another program touching the file).
void execOn(const std::string& file, const char* sql) {
  // The ASSERT macros return from the function they stand in, so a failure here ends this helper
  // only and the calling test goes on.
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
    // The inner scope closes the first store, so the reads further down come from the file and not
    // from a connection that is still open.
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
  // Exact comparison works because 93.25 is 93 + 1/4, which a float holds without rounding.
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
  // Column values are defined only after a step that returned a row, so anything else must stop
  // the test here.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 120);
  // The statement goes before its connection: sqlite3_close refuses with SQLITE_BUSY while a
  // prepared statement is still alive.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// One way a store file can be bad. `make` puts the bad file at the given path, and `name` becomes
// part of the test's name, so it must hold letters, digits or underscores only.
struct BadFile {
  const char* name;
  void (*make)(const std::string& file);
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const BadFile& b, std::ostream* os) {
  *os << b.name;
}

void makeTextFile(const std::string& f) {
  test::writeFile(f, "cash=100\nthis is not a database\n");
}
// A sound SQLite database that has no `prefs` table, so only a look at the schema can reject it.
void makeOtherSchema(const std::string& f) {
  execOn(f, "CREATE TABLE scores (name TEXT, points INTEGER)");
}
// The table name and key column fit, but one untyped `value` column stands where queries expect
// columns such as `int_value`.
void makeWrongColumns(const std::string& f) {
  execOn(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)");
}
void makeDamagedPages(const std::string& f) {
  {
    SqliteStore s(f);
    // 400 values of 200 bytes are at least 80,000 bytes of text, which fills many pages and clears
    // the size check below with room to spare.
    for (int i = 0; i < 400; ++i) s.setText("key" + std::to_string(i), std::string(200, 'v'));
  }
  // Overwrite the middle of the file: the header still says SQLite, the b-tree pages do not.
  std::string bytes = test::readFile(f);
  ASSERT_GT(bytes.size(), 20000u);
  // The size check above keeps `bytes.size() - 4096` from wrapping below zero. The filler changes
  // from byte to byte: at 8192 it is 0xA5, at 8193 it is 0xA5 ^ 0x1F = 0xBA.
  for (size_t i = 8192; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  test::writeFile(f, bytes);
}

void makeTruncated(const std::string& f) {
  {
    SqliteStore s(f);
    s.writeInt("cash", 100);
  }
  // 300 bytes keep the whole 100-byte database header but cut the first page short, since SQLite's
  // smallest page is 512 bytes.
  test::writeFile(f, test::readFile(f).substr(0, 300));
}
// SQLite takes an empty file on its own for a new database, so the leftover log is what makes this
// case a bad one.
void makeEmptyWithLeftoverLog(const std::string& f) {
  test::writeFile(f, "");
  test::writeFile(f + "-wal", std::string(4096, 'w'));
}
/// Cell pointers of one leaf page pointing past its end: the integrity check reports every
/// such cell, each on a line of its own.
void makeDamagedCellPointers(const std::string& f) {
  {
    SqliteStore s(f);
    for (int i = 0; i < 400; ++i) s.setText("key" + std::to_string(i), std::string(200, 'v'));
  }
  std::string bytes = test::readFile(f);
  // The header stores the page size at offset 16, high byte first: 0x10 0x00 gives 0x10 << 8 | 0 =
  // 4096. The casts matter because a plain char may be signed, and a byte from 0x80 up would turn
  // negative.
  const size_t pageSize = static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
  ASSERT_GE(bytes.size(), 4 * pageSize);
  // The walk starts at the second page, because the first one opens with the database header and
  // its b-tree header does not lie at the page's start.
  for (size_t page = pageSize; page < bytes.size(); page += pageSize) {
    if (bytes[page] != 0x0A) continue;  // a leaf page of the table's b-tree
    // The b-tree page header keeps its cell count at offsets 3 and 4, high byte first.
    const int cells =
        static_cast<unsigned char>(bytes[page + 3]) << 8 | static_cast<unsigned char>(bytes[page + 4]);
    ASSERT_GE(cells, 5);
    // A leaf's header is 8 bytes long and its two-byte cell pointers follow. Twelve bytes of 0xFF
    // make six slots that each read 65535.
    for (int i = 0; i < 2 * 6; ++i) bytes[page + 8 + i] = static_cast<char>(0xFF);
    // One damaged leaf is enough. Returning here also skips the failure below, which is reached
    // only when no page qualified.
    test::writeFile(f, bytes);
    return;
  }
  FAIL() << "no leaf page in " << f;
}

/// "<file>.corrupt-YYYYMMDD-HHMMSS".
bool isMovedAsideName(const std::string& name, const std::string& file) {
  const std::string prefix = file + ".corrupt-";
  // `rfind` with position 0 can match only at the start, so it acts as a prefix test. The stamp
  // takes 15 characters: 8 for the date, a dash and 6 for the time, as in "20261223-071500".
  if (name.rfind(prefix, 0) != 0 || name.size() != prefix.size() + 15) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (i - prefix.size() == 8 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

class UnreadableStoreFile : public ::testing::TestWithParam<BadFile> {};

// Each bad file goes through the same life: made, its bytes remembered, opened by a store that
// must move it away and start fresh, then opened again to show that the replacement is an ordinary
// store.
TEST_P(UnreadableStoreFile, IsMovedAsideAndTheStoreStartsEmpty) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  GetParam().make(file);
  // The bytes must be read before the store opens, since opening moves the file away from this
  // path.
  const std::string original = test::readFile(file);
  const bool hadLog = fs::exists(file + "-wal");
  const std::string originalLog = hadLog ? test::readFile(file + "-wal") : "";
  {
    // The capture has to exist before the store, because the move is logged while the store is
    // being constructed.
    QuietLog log;
    SqliteStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(isMovedAsideName(s.movedAsideTo(), file)) << s.movedAsideTo();
    EXPECT_EQ(log.capture.count("moved it to " + s.movedAsideTo()), 1) << log.capture.text();
    // Counting line breaks counts the lines of the whole log. A damage report with many entries
    // must therefore not spill over into lines of its own.
    EXPECT_EQ(log.capture.count("\n"), 1) << "one line tells the move:\n" << log.capture.text();
    // Nothing is lost: the moved file keeps every byte.
    EXPECT_EQ(test::readFile(s.movedAsideTo()), original);
    if (hadLog) {
      EXPECT_EQ(test::readFile(s.movedAsideTo() + "-wal"), originalLog);
    }
    // "cash" appears in the text and truncated files and "key1" in the two damaged ones; neither
    // may leak into the fresh store.
    EXPECT_FALSE(s.hasKey("cash"));
    EXPECT_FALSE(s.hasKey("key1"));
    s.writeInt("cash", 10);
  }
  SqliteStore again(file);
  // The second opening finds the replacement file, which must be sound and so must not be moved
  // again.
  EXPECT_TRUE(again.movedAsideTo().empty());
  EXPECT_EQ(again.readInt("cash"), 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStoreFile,
                         ::testing::Values(BadFile{"NotSqlite", makeTextFile},
                                           BadFile{"OtherSchema", makeOtherSchema},
                                           BadFile{"WrongColumns", makeWrongColumns},
                                           BadFile{"DamagedPages", makeDamagedPages},
                                           BadFile{"DamagedCellPointers", makeDamagedCellPointers},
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
    // The name is copied out because the store is closed before a second bad file takes its place.
    first = s.movedAsideTo();
  }
  // The log takes the moved file's new name plus "-wal", so the two still belong together by
  // SQLite's naming rule.
  EXPECT_EQ(test::readFile(first + "-wal"), "stale log of the bad file");
  test::writeFile(file, "second bad file");  // within the same second, most likely
  SqliteStore s(file);
  ASSERT_FALSE(s.movedAsideTo().empty());
  // The stamp counts whole seconds, so two moves in one second would get the same name unless the
  // store looks for a free one.
  EXPECT_NE(s.movedAsideTo(), first);
  EXPECT_EQ(test::readFile(first), "cash=100\nthis is not a database\n");
  EXPECT_EQ(test::readFile(s.movedAsideTo()), "second bad file");
}

/// The files of `folder` that the store moved aside, by full path.
std::vector<std::string> movedAsideIn(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path().string());
  // Directory iteration has no fixed order; sorting gives callers a stable result.
  std::sort(out.begin(), out.end());
  return out;
}

/// The store and its log as a writer killed mid-run leaves them: the last write (cash 36000)
/// is only in the log, with the index SQLite keeps beside it.
void makeLogOfAKilledWriter(const std::string& f) {
  std::string store, log, index;
  {
    SqliteStore s(f);
    s.writeInt("cash", 36000);
    store = test::readFile(f);
    log = test::readFile(f + "-wal");
    index = test::readFile(f + "-shm");
  }
  // A write-ahead log starts with a 32-byte header, so only a longer one can hold the last write.
  ASSERT_GT(log.size(), 32u);
  test::writeFile(f, store);
  test::writeFile(f + "-wal", log);
  test::writeFile(f + "-shm", index);
}
void makeGarbageLog(const std::string& f) {
  test::writeFile(f + "-wal", std::string(4096, 'w'));
}
void makeGarbageJournal(const std::string& f) {
  test::writeFile(f + "-journal", std::string(4096, 'j'));
}
/// A real log whose header checksum no longer matches (one salt byte changed).
void makeLogWithBadChecksum(const std::string& f) {
  makeLogOfAKilledWriter(f);
  std::string log = test::readFile(f + "-wal");
  // Bytes 16 to 23 of the header are the salts, and the checksum behind them covers them. XOR with
  // a nonzero value is certain to change the byte.
  log[17] = static_cast<char>(log[17] ^ 0x55);
  test::writeFile(f + "-wal", log);
}
/// A real log that claims another format version, with a checksum that matches it.
void makeLogOfAnotherVersion(const std::string& f) {
  makeLogOfAKilledWriter(f);
  std::string log = test::readFile(f + "-wal");
  // Widening to uint32_t before the shift keeps `<< 24` out of the sign bit of an int. The log is
  // captured by reference, so later calls see the patched version bytes.
  auto byte = [&](size_t i) { return uint32_t{static_cast<unsigned char>(log[i])}; };
  // The magic number also tells the byte order of the checksum words; 0x377f0682 means
  // little-endian, which is how `word` reads them.
  ASSERT_EQ(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), 0x377f0682u) << "a little-endian log";
  const uint32_t version = 3007001;
  // Header fields are stored high byte first: 3007001 is 0x002DE219, so bytes 4 to 7 become 00 2D
  // E2 19. SQLite's own format number is 3007000.
  for (int i = 0; i < 4; ++i) log[4 + i] = static_cast<char>(version >> (24 - 8 * i));
  uint32_t s1 = 0, s2 = 0;
  auto word = [&](size_t at) {
    return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
  };
  // The checksum runs over the first 24 bytes, two words a step, each sum feeding the other and
  // wrapping at 32 bits. It must come after the version is patched, or the log would be refused
  // for its checksum and not for its version.
  for (size_t at = 0; at < 24; at += 8) {
    s1 += word(at) + s2;
    s2 += word(at + 4) + s1;
  }
  // The two sums go to bytes 24 to 27 and 28 to 31, high byte first, although the words they sum
  // were read low byte first.
  for (int i = 0; i < 4; ++i) {
    log[24 + i] = static_cast<char>(s1 >> (24 - 8 * i));
    log[28 + i] = static_cast<char>(s2 >> (24 - 8 * i));
  }
  test::writeFile(f + "-wal", log);
}

struct LeftoverCompanion {
  const char* name;
  void (*make)(const std::string& file);
  const char* suffix;  // of the companion file: "-wal" or "-journal"
  bool unreadable;     // SQLite cannot read it: it must be moved aside
  int32_t cash;        // what the store then holds
};
void PrintTo(const LeftoverCompanion& c, std::ostream* os) {
  *os << c.name;
}

class LeftoverCompanionOfASoundStore : public ::testing::TestWithParam<LeftoverCompanion> {};

// A closed store holding cash 35000 gets a companion file put beside it. A readable log must be
// replayed, giving 36000; an unreadable companion must be moved aside with its bytes intact,
// leaving 35000.
TEST_P(LeftoverCompanionOfASoundStore, IsReplayedOrMovedAsideButNeverLost) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  {
    SqliteStore s(file);
    s.writeInt("cash", 35000);
  }
  GetParam().make(file);
  const std::string companion = file + GetParam().suffix;
  // The companion is read before the store opens, since replaying or moving it takes it away from
  // this path.
  const std::string log = test::readFile(companion);
  std::string movedLog;
  {
    QuietLog quiet;
    SqliteStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.movedAsideTo().empty()) << "the store itself is sound";
    EXPECT_FALSE(s.readOnly());
    EXPECT_EQ(s.readInt("cash"), GetParam().cash);
    const auto moved = movedAsideIn(dir.path());
    if (GetParam().unreadable) {
      ASSERT_EQ(moved.size(), 1u) << quiet.capture.text();
      movedLog = moved[0];
      // The moved name is built from the companion's own name, as in "prefs.sqlite-wal.corrupt-"
      // plus the stamp, not from the store's.
      EXPECT_TRUE(isMovedAsideName(movedLog, companion)) << movedLog;
      EXPECT_EQ(test::readFile(movedLog), log);
      EXPECT_EQ(quiet.capture.count("moved it to " + movedLog), 1) << quiet.capture.text();
      EXPECT_EQ(quiet.capture.count("\n"), 1) << quiet.capture.text();
    } else {
      EXPECT_TRUE(moved.empty());
      EXPECT_EQ(quiet.capture.text(), "");
    }
    // Recovery must leave a store that can be written, not just read; the reopening below checks
    // that this write reached the file.
    EXPECT_TRUE(s.writeInt("Level2", 1));
  }
  SqliteStore again(file);
  EXPECT_EQ(again.readInt("cash"), GetParam().cash);
  EXPECT_EQ(again.readInt("Level2"), 1);
  if (!movedLog.empty()) {
    EXPECT_EQ(test::readFile(movedLog), log);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LeftoverCompanionOfASoundStore,
    ::testing::Values(
        LeftoverCompanion{"LogLeftByAKilledWriter", makeLogOfAKilledWriter, "-wal", false, 36000},
        LeftoverCompanion{"GarbageLog", makeGarbageLog, "-wal", true, 35000},
        LeftoverCompanion{"LogWithBadHeaderChecksum", makeLogWithBadChecksum, "-wal", true, 35000},
        LeftoverCompanion{"LogOfAnotherFormatVersion", makeLogOfAnotherVersion, "-wal", true, 35000},
        LeftoverCompanion{"GarbageJournal", makeGarbageJournal, "-journal", true, 35000}),
    [](const auto& info) { return std::string(info.param.name); });

/// Root passes every permission check. While this is alive, a test run as root checks files as
/// the unprivileged user "nobody" on this thread (Linux's file-system identity; the process
/// stays root). For any other user it does nothing: file modes already apply.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() {
    if (geteuid() != 0) return;
    // These calls report no error, they only return the previous id. A test that depends on the
    // switch must check its effect, as `canWrite` does.
    setfsgid(kNobody);
    setfsuid(kNobody);
    dropped_ = true;
  }
  ~AsUnprivilegedUser() {
    if (!dropped_) return;
    setfsuid(0);
    setfsgid(0);
  }
  // A copy would give root's identity back when it was destroyed, while the original still counted
  // on being unprivileged.
  AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
  AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool dropped_ = false;
};

/// True when this thread can change `file`, or create a file in it when it is a folder.
bool canWrite(const fs::path& path) {
  // Really opening the file is the reliable check here: access() judges by the real user id and
  // would ignore the file-system identity set above.
  if (!fs::is_directory(path)) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  }
  const fs::path probe = path / "write-probe";
  // O_EXCL makes the call fail if the name is already taken, so an existing file is never opened
  // and then deleted as the probe.
  const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

struct ReadOnlyPlace {
  const char* name;
  void (*make)(const std::string& file);  // beside the saved store (cash 35000)
  mode_t folderMode;
  mode_t fileMode;  // of the store and its companions
  int32_t cash;     // what the store holds
};
void PrintTo(const ReadOnlyPlace& p, std::ostream* os) {
  *os << p.name;
}
void keepAsSaved(const std::string&) {}
void useARollbackJournal(const std::string& f) {
  // SQLite records leaving write-ahead mode in the database header, so the change outlasts this
  // connection.
  execOn(f, "PRAGMA journal_mode = DELETE");
}

class StoreInAReadOnlyPlace : public ::testing::TestWithParam<ReadOnlyPlace> {};

TEST_P(StoreInAReadOnlyPlace, ShowsTheSavedProgressSaysOnceItWillNotBeSavedAndRefusesWrites) {
  const ReadOnlyPlace& place = GetParam();
  test::TempDir dir;
  // mkdtemp creates the folder with mode 0700, which would keep "nobody" from reaching the data
  // folder inside it.
  fs::permissions(dir.path(), fs::perms(0755));
  const fs::path folder = dir.path() / "data";
  fs::create_directory(folder);
  const std::string file = (folder / "prefs.sqlite").string();
  {
    SqliteStore s(file);
    s.writeInt("cash", 35000);
    s.setText("timeHr", "12/23/2026 7:15:00 AM");
  }
  place.make(file);
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& e : fs::directory_iterator(folder)) {
    // Contents are saved before the modes change, while this process can still surely read them.
    before.emplace_back(e.path().string(), test::readFile(e.path().string()));
    fs::permissions(e.path(), fs::perms(place.fileMode));
  }
  fs::permissions(folder, fs::perms(place.folderMode));
  // Puts the modes back on every way out, a skip or a failed assertion included, so that TempDir
  // can delete the folder. It is declared after `dir` and so runs first; the error_code overloads
  // keep its destructor from throwing.
  struct Restore {
    fs::path folder;
    ~Restore() {
      std::error_code ec;
      fs::permissions(folder, fs::perms(0755), ec);
      for (const auto& e : fs::directory_iterator(folder, ec)) fs::permissions(e.path(), fs::perms(0644), ec);
    }
  } restore{folder};
  {
    AsUnprivilegedUser user;
    // Only a mode without write bits needs the check: 0555 & 0222 is 0, while 0666 & 0222 is not.
    // If writing works all the same, the case would prove nothing and is skipped.
    if ((!(place.folderMode & 0222) && canWrite(folder)) || (!(place.fileMode & 0222) && canWrite(file)))
      GTEST_SKIP() << "file modes are not enforced for this user here (root without the right to check files "
                      "as another user?)";
    QuietLog quiet;
    SqliteStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.readOnly());
    EXPECT_EQ(s.readInt("cash"), place.cash);
    EXPECT_EQ(s.getText("timeHr"), "12/23/2026 7:15:00 AM");
    EXPECT_EQ(quiet.capture.count("progress will not be saved this run"), 1) << quiet.capture.text();
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(s.writeInt("cash", 100 + frame));
    // A refused addition returns the stored value, not the sum it could not save.
    EXPECT_EQ(s.addInt("cash", 30), place.cash);
    s.sync();
    // Ten refused writes and one refused addition make 11; the sync adds none.
    EXPECT_EQ(s.failedWrites(), 11);
    EXPECT_EQ(s.readInt("cash"), place.cash);
    EXPECT_EQ(quiet.capture.count("\n"), 1) << "one line in all:\n" << quiet.capture.text();
  }
  // Every file that was there keeps every byte; nothing was moved aside.
  for (const auto& [path, bytes] : before) EXPECT_EQ(test::readFile(path), bytes) << path;
  EXPECT_TRUE(movedAsideIn(folder).empty());
}

// The killed writer's case expects 36000, so the log must be read even though neither the folder
// nor its files can be written.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreInAReadOnlyPlace,
    ::testing::Values(ReadOnlyPlace{"ReadOnlyFile", keepAsSaved, 0777, 0444, 35000},
                      ReadOnlyPlace{"ReadOnlyFolder", keepAsSaved, 0555, 0666, 35000},
                      ReadOnlyPlace{"ReadOnlyFolderAndFile", keepAsSaved, 0555, 0444, 35000},
                      ReadOnlyPlace{"ReadOnlyFolderRollbackJournal", useARollbackJournal, 0555, 0666, 35000},
                      ReadOnlyPlace{"ReadOnlyFilesLeftByAKilledWriter", makeLogOfAKilledWriter, 0555, 0444,
                                    36000},
                      ReadOnlyPlace{"ReadOnlyFolderWithAGarbageLog", makeGarbageLog, 0555, 0666, 35000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, APathThatCannotBeOpenedRunsInMemoryAndMovesNothing) {
  test::TempDir dir;
  test::writeFile(dir.file("notafolder"), "x");
  // A regular file stands where a folder is needed, so opening fails for any user, root included.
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

TEST(SqliteStore, ARelativePathIsAFileNameEvenWhenItReadsLikeAnSqliteUri) {
  test::TempDir dir;
  struct InFolder {
    // The initialiser runs before the constructor's body, so it notes the old folder before the
    // change. The destructor returns there before TempDir removes the folder being left.
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& p) { fs::current_path(p); }
    ~InFolder() { fs::current_path(before); }
  } inFolder(dir.path());
  // Read as a URI this would name an in-memory database and leave no file; the check below looks
  // for a file with this whole name, question mark included.
  const std::string file = "file:prefs.sqlite?mode=memory";
  {
    SqliteStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.writeInt("cash", 35000));
  }
  EXPECT_TRUE(fs::is_regular_file(dir.path() / file));
  EXPECT_EQ(SqliteStore(file).readInt("cash"), 35000);
}

TEST(SqliteStore, WritesBlockedByAnotherProgramFailLoggedOnceAndKeepTheStoredValue) {
  test::TempDir dir;
  const std::string file = dir.file("prefs.sqlite");
  SqliteStore s(file);
  s.writeInt("cash", 500);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without writing anything. Readers are not
  // blocked in write-ahead mode, so the store can still read 500 while its writes fail.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    QuietLog log;
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(s.writeInt("cash", 600 + frame));
    EXPECT_EQ(s.addInt("cash", 30), 500);
    // Ten writes and one addition failed, each counted, though the log gets a single line.
    EXPECT_EQ(s.failedWrites(), 11);
    EXPECT_EQ(log.capture.count("failed"), 1) << log.capture.text();
    EXPECT_EQ(s.readInt("cash"), 500);
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // With the lock released the same store object must write again; earlier failures may not switch
  // it off.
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
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an error
  // that the store can handle.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops to 64 KiB, since an unprivileged process could not raise a lowered
  // hard limit again. The text below is 1,048,576 bytes, 16 times as much.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok;
  {
    QuietLog log;
    ok = s.setText("time", std::string(1 << 20, 'x'));
    s.setText("time", std::string(1 << 20, 'y'));
    EXPECT_EQ(log.capture.count("failed"), 1) << log.capture.text();
  }
  // The limit applies to the whole process, so it is lifted before the store is used again and
  // before later tests write files.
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
  // The log file still exists but is cut to zero length. The last value written was 60 - 49 = 11,
  // and it must still be readable from the main file.
  EXPECT_EQ(fs::file_size(file + "-wal"), 0u);
  EXPECT_EQ(s.readFloat("statictimer"), 11.0f);
}

}  // namespace
}  // namespace qv
