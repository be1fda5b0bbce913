#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <vector>

#include "platform/core/log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    " int_value INTEGER,"
    " real_value REAL,"
    " text_value TEXT"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;";
constexpr std::array<const char*, 5> kColumns = {"key", "type", "int_value", "real_value", "text_value"};

/// Runs one statement of fixed text (no outside input) and returns the SQLite result code.
int execFixed(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

/// Local time as "YYYYMMDD-HHMMSS" for the moved-aside name.
std::string fileTimestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

/// True for result codes that mean the bytes are not a (healthy) SQLite database.
bool meansNotADatabase(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

/// True for open and write failures that mean the file can be read here but not changed (a
/// read-only file or folder), as opposed to a passing lock or a full disk.
bool meansCannotWriteHere(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

/// The name handed to SQLite for `path`. SQLite reads a name starting with "file:" as a URI
/// whose query can change what is opened (an in-memory database, other modes), so a relative
/// path gets a "./" in front. With `query`, the path is written as a "file:" URI with every
/// byte but letters, digits and "/._-" percent-encoded, so only `query` is read as options.
std::string sqliteName(const std::string& path, const char* query = nullptr) {
  const std::string plain = !path.empty() && path[0] == '/' ? path : "./" + path;
  if (!query) return plain;
  std::string uri = "file:";
  for (unsigned char c : plain) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?" + query;
}

/// The verdict of PRAGMA quick_check on one line: "ok", the first problem and how many more
/// there are, or empty when the check gave no verdict (`rc` then holds why). SQLite reports each
/// problem on a line of its own, under a heading line, and may stop with an error after some.
std::string readCheckVerdict(sqlite3_stmt* check, int* rc) {
  std::string first;
  int problems = 0;
  bool ok = false;
  while ((*rc = sqlite3_step(check)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(check, 0);
    const std::string row = t ? reinterpret_cast<const char*>(t) : "";
    if (row == "ok") {
      ok = true;
      continue;
    }
    size_t at = 0;
    while (at <= row.size()) {
      size_t end = row.find('\n', at);
      if (end == std::string::npos) end = row.size();
      const std::string line = row.substr(at, end - at);
      at = end + 1;
      if (line.empty() || line.rfind("*** ", 0) == 0) continue;  // "*** in database main ***"
      if (problems++ == 0) first = line;
    }
  }
  if (problems == 0) return ok ? "ok" : "";
  return problems == 1 ? first : first + " (and " + std::to_string(problems - 1) + " more problems)";
}

/// Checks a write-ahead log's 32-byte header as SQLite does when it opens the log. SQLite
/// ignores a log whose header is bad and overwrites it with the next write, and refuses to open
/// the store at all beside a log of another format version. Returns true (with the reason) for
/// such a log; an empty or absent log, or one with a sound header, is fine (a torn tail after
/// a crash is SQLite's normal recovery).
bool unreadableLog(const std::string& log, std::string* why) {
  std::error_code ec;
  if (!fs::is_regular_file(log, ec)) return false;
  const uintmax_t size = fs::file_size(log, ec);
  if (ec || size == 0) return false;
  unsigned char h[32] = {};
  std::FILE* f = std::fopen(log.c_str(), "rb");
  if (!f) return false;
  const size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (got < sizeof h) {
    *why = "shorter than a log header";
    return true;
  }
  auto bigEndian = [&](int at) {
    return uint32_t{h[at]} << 24 | uint32_t{h[at + 1]} << 16 | uint32_t{h[at + 2]} << 8 | h[at + 3];
  };
  const uint32_t magic = bigEndian(0);
  if ((magic & 0xFFFFFFFEu) != 0x377f0682u) {
    *why = "not a write-ahead log";
    return true;
  }
  const uint32_t pageSize = bigEndian(8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    *why = "its header gives no valid page size";
    return true;
  }
  // The header's checksum runs over its first 24 bytes as 32-bit words, in the byte order the
  // magic number's lowest bit names.
  auto word = [&](int at) {
    return (magic & 1)
               ? bigEndian(at)
               : uint32_t{h[at + 3]} << 24 | uint32_t{h[at + 2]} << 16 | uint32_t{h[at + 1]} << 8 | h[at];
  };
  uint32_t s1 = 0, s2 = 0;
  for (int at = 0; at < 24; at += 8) {
    s1 += word(at) + s2;
    s2 += word(at + 4) + s1;
  }
  if (s1 != bigEndian(24) || s2 != bigEndian(28)) {
    *why = "its header checksum does not match";
    return true;
  }
  if (bigEndian(4) != 3007000u) {
    *why = "unknown log format version " + std::to_string(bigEndian(4));
    return true;
  }
  return false;
}

/// Checks a rollback journal as SQLite does before it replays one: SQLite discards a journal
/// that does not start with the journal's magic number. Returns true (with the reason) for
/// such a journal; an empty or absent one is fine.
bool unreadableJournal(const std::string& journal, std::string* why) {
  static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::error_code ec;
  if (!fs::is_regular_file(journal, ec)) return false;
  const uintmax_t size = fs::file_size(journal, ec);
  if (ec || size == 0) return false;
  unsigned char h[8] = {};
  std::FILE* f = std::fopen(journal.c_str(), "rb");
  if (!f) return false;
  const size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (got == sizeof h && std::memcmp(h, kMagic, sizeof h) == 0) return false;
  *why = "not a rollback journal";
  return true;
}

/// True when the store file alone holds all that SQLite would read from it: no log or journal
/// with contents SQLite would replay lies beside it. Only such a file may be read as
/// unchanging, since that reader looks at no log or journal.
bool standsAlone(const std::string& path) {
  auto holdsSomething = [](const std::string& f) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(f, ec);
    return !ec && size > 0;
  };
  std::string ignored;
  return (!holdsSomething(path + "-wal") || unreadableLog(path + "-wal", &ignored)) &&
         (!holdsSomething(path + "-journal") || unreadableJournal(path + "-journal", &ignored));
}

/// Moves `file` aside to "<file>.corrupt-YYYYMMDD-HHMMSS" (never replacing an earlier one),
/// together with the companions named by their suffixes, which belong to it. Returns the new
/// name, or empty with the reason in `why` when `file` could not be moved (it then stays).
std::string moveAside(const std::string& file, std::initializer_list<const char*> companions,
                      std::string* why) {
  std::error_code ec;
  const std::string base = file + ".corrupt-" + fileTimestamp();
  std::string target = base;
  auto taken = [&](const std::string& t) {
    if (fs::exists(t, ec)) return true;
    for (const char* suffix : companions)
      if (fs::exists(t + suffix, ec)) return true;
    return false;
  };
  // Never replace an earlier moved-aside file: what was moved once stays as it was.
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    *why = "cannot move it to " + target + ": " + ec.message();
    return {};
  }
  for (const char* suffix : companions) {
    if (!fs::exists(file + suffix, ec)) continue;
    fs::rename(file + suffix, target + suffix, ec);
    if (ec) logWarning("Preferences: cannot move ", file, suffix, " aside: ", ec.message());
  }
  return target;
}

/// Looks at the raw bytes before SQLite does: SQLite deletes a write-ahead log it finds next to
/// a file shorter than one page, and a moved-aside file must keep its companions. Returns true
/// (with the reason) for a file that is certainly not a usable database.
bool plainlyNotADatabase(const std::string& path, std::string* why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;  // absent (created) or unopenable (reported)
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return false;
  if (size == 0) {
    const uintmax_t walSize = fs::exists(path + "-wal", ec) ? fs::file_size(path + "-wal", ec) : 0;
    if (walSize == 0) return false;  // an empty file is an empty database
    *why = "an empty file beside a leftover write-ahead log";
    return true;
  }
  unsigned char header[100] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t got = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
    *why = "not an SQLite file";
    return true;
  }
  const unsigned pageSize = header[16] << 8 | header[17];
  if (size < (pageSize == 1 ? 65536u : pageSize)) {
    *why = "truncated to less than one page";
    return true;
  }
  return false;
}

/// Binds `key` as parameter 1. An empty view may carry no pointer, which SQLite would bind as
/// NULL rather than as the empty key.
void bindKey(sqlite3_stmt* st, std::string_view key) {
  sqlite3_bind_text(st, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
  std::string why;
  int code = SQLITE_OK;
  bool keepCompanion = false;
  OpenResult r = OpenResult::CannotOpen;
  if (plainlyNotADatabase(path_, &why)) {
    r = OpenResult::NotAStore;
  } else if (setAsideUnreadableCompanions(&why)) {
    r = openFile(OpenMode::ReadWrite, &why, &code);
  } else {
    // The companion could not be moved, and SQLite would overwrite or discard it: leave the
    // files as they are and only read the store.
    keepCompanion = true;
  }
  if (r == OpenResult::NotAStore) {
    closeDb();
    const std::string reason = why;
    movedAsideTo_ = moveAside(path_, {"-wal", "-shm", "-journal"}, &why);
    if (!movedAsideTo_.empty()) {
      logWarning("Preferences: ", path_, " is not a readable preference database (", reason,
                 "); moved it to ", movedAsideTo_, " and started with an empty store");
      r = openFile(OpenMode::ReadWrite, &why, &code);
    } else {
      r = OpenResult::CannotOpen;
      code = SQLITE_OK;  // nothing to read from it either
      why = "it is not a readable preference database (" + reason + ") and " + why;
    }
  }
  if (r == OpenResult::Ok) {
    const int probe = probeWrite();
    if (meansCannotWriteHere(probe)) {
      readOnly_ = true;
      why = sqlite3_errstr(probe);
    }
  } else if (keepCompanion || (meansCannotWriteHere(code) && fs::is_regular_file(path_))) {
    // Saved progress that cannot be written is still read: a read-only connection, or, in a
    // folder where SQLite cannot create the files a reader of a logged store needs, one that
    // takes the file as unchanging.
    std::string readWhy;
    int readCode = SQLITE_OK;
    closeDb();
    r = openFile(OpenMode::ReadOnly, &readWhy, &readCode);
    if (r != OpenResult::Ok && standsAlone(path_)) {
      closeDb();
      r = openFile(OpenMode::Unchanging, &readWhy, &readCode);
    }
    if (r == OpenResult::Ok) {
      readOnly_ = true;
    } else {
      r = OpenResult::CannotOpen;
      why += "; reading it failed too: " + readWhy;
    }
  }
  if (r != OpenResult::Ok) {
    closeDb();
    logError("Preferences: cannot open ", path_, " (", why,
             "); this run keeps preferences in memory only and saves nothing");
    if (!openInMemory()) logError("Preferences: the in-memory store failed too; nothing is stored");
    return;
  }
  persistent_ = true;
  if (readOnly_)
    logError("Preferences: ", path_, " cannot be written here (", why,
             "); its saved preferences are read, but progress will not be saved this run");
}

SqliteStore::~SqliteStore() {
  closeDb();
}

void SqliteStore::closeDb() {
  sqlite3_finalize(readStmt_);
  sqlite3_finalize(writeStmt_);
  readStmt_ = writeStmt_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteStore::setAsideUnreadableCompanions(std::string* why) {
  struct Companion {
    const char* suffix;
    const char* kind;
    bool (*unreadable)(const std::string&, std::string*);
  };
  for (const Companion& c : {Companion{"-wal", "write-ahead log", unreadableLog},
                             Companion{"-journal", "rollback journal", unreadableJournal}}) {
    std::string reason;
    const std::string file = path_ + c.suffix;
    if (!c.unreadable(file, &reason)) continue;
    const std::string to = moveAside(file, {}, why);
    if (to.empty()) {
      *why = file + " is not a " + c.kind + " SQLite can read (" + reason + ") and " + *why;
      return false;
    }
    logWarning("Preferences: ", file, " is not a ", c.kind, " SQLite can read (", reason, "); moved it to ",
               to, " and kept what ", path_, " holds");
  }
  return true;
}

SqliteStore::OpenResult SqliteStore::openFile(OpenMode mode, std::string* why, int* code) {
  const bool readOnly = mode != OpenMode::ReadWrite;
  const std::string name = mode == OpenMode::ReadWrite  ? sqliteName(path_)
                           : mode == OpenMode::ReadOnly ? sqliteName(path_, "mode=ro")
                                                        : sqliteName(path_, "mode=ro&immutable=1");
  auto fail = [&](OpenResult result, std::string text, int rc) {
    *why = std::move(text);
    *code = rc;
    return result;
  };
  int rc = sqlite3_open_v2(
      name.c_str(), &db_,
      readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
      nullptr);
  if (rc != SQLITE_OK)
    return fail(OpenResult::CannotOpen, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), rc);
  sqlite3_extended_result_codes(db_, 1);
  // Another program holding the file for a moment should not cost a write; longer waits would
  // stall the frame that writes.
  sqlite3_busy_timeout(db_, 20);

  // The file's first real read happens here: a foreign or damaged file shows up as NOTADB or
  // CORRUPT, or as a check result other than "ok".
  sqlite3_stmt* check = nullptr;
  std::string verdict;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) verdict = readCheckVerdict(check, &rc);
  const bool problems = !verdict.empty() && verdict != "ok";
  if (!problems && rc != SQLITE_DONE) {
    std::string text = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    return fail(meansNotADatabase(rc) ? OpenResult::NotAStore : OpenResult::CannotOpen, std::move(text), rc);
  }
  sqlite3_finalize(check);
  if (problems) return fail(OpenResult::NotAStore, "integrity check: " + verdict, SQLITE_CORRUPT);

  // Schema: our table with exactly our columns, or an empty database that gets it.
  sqlite3_stmt* info = nullptr;
  std::vector<std::string> columns;
  rc =
      sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &info, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(info)) == SQLITE_ROW) {
    const unsigned char* n = sqlite3_column_text(info, 0);
    columns.emplace_back(n ? reinterpret_cast<const char*>(n) : "");
    rc = SQLITE_OK;
  }
  sqlite3_finalize(info);
  if (rc != SQLITE_DONE)
    return fail(meansNotADatabase(rc) ? OpenResult::NotAStore : OpenResult::CannotOpen, sqlite3_errmsg(db_),
                rc);
  if (columns.empty()) {
    sqlite3_stmt* count = nullptr;
    int tables = -1;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      tables = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    if (tables != 0)
      return fail(OpenResult::NotAStore, "it holds other tables and no preference table", SQLITE_OK);
    if (readOnly) return fail(OpenResult::CannotOpen, "it holds no preferences yet", SQLITE_READONLY);
    rc = execFixed(db_, kCreateSchema);
    if (rc != SQLITE_OK)
      return fail(OpenResult::CannotOpen,
                  std::string("cannot create the preference table: ") + sqlite3_errmsg(db_), rc);
  } else if (!std::equal(columns.begin(), columns.end(), kColumns.begin(), kColumns.end())) {
    return fail(OpenResult::NotAStore, "its preference table has other columns", SQLITE_OK);
  }

  if (!readOnly) {
    // WAL may be refused (a file system without shared memory); the default journal still
    // commits atomically, only slower.
    execFixed(db_, "PRAGMA journal_mode = WAL");
    execFixed(db_, "PRAGMA synchronous = NORMAL");
  }
  if (!prepare()) return fail(OpenResult::CannotOpen, sqlite3_errmsg(db_), sqlite3_errcode(db_));
  return OpenResult::Ok;
}

int SqliteStore::probeWrite() {
  // A write rolled back at once needs the same rights as a real one (the file, and its log or a
  // new journal beside it) and changes nothing. Setting the schema version touches page 1.
  int rc = execFixed(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  rc = execFixed(db_, "PRAGMA user_version = 1");
  execFixed(db_, "ROLLBACK");
  return rc;
}

bool SqliteStore::openInMemory() {
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      execFixed(db_, kCreateSchema) != SQLITE_OK || !prepare()) {
    closeDb();
    return false;
  }
  return true;
}

bool SqliteStore::prepare() {
  return sqlite3_prepare_v2(db_, "SELECT type, int_value, real_value, text_value FROM prefs WHERE key = ?1",
                            -1, &readStmt_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT OR REPLACE INTO prefs (key, type, int_value, real_value, text_value) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)",
                            -1, &writeStmt_, nullptr) == SQLITE_OK;
}

void SqliteStore::logFailureOnce(const char* operation, int code, std::string_view key) const {
  const int primary = code & 0xff;
  if (!logged_.insert({operation, primary}).second) return;
  logError("Preferences: ", operation, " of \"", key, "\" in ", path_, " failed: ", sqlite3_errstr(code),
           " (further failures of this kind are not logged)");
}

std::optional<PrefValue> SqliteStore::read(std::string_view key) const {
  if (!readStmt_) return std::nullopt;
  sqlite3_reset(readStmt_);
  // Keys are bound as parameters, never spliced into the SQL text.
  bindKey(readStmt_, key);
  const int rc = sqlite3_step(readStmt_);
  std::optional<PrefValue> out;
  if (rc == SQLITE_ROW) {
    const int type = sqlite3_column_int(readStmt_, 0);
    if (type == static_cast<int>(PrefType::Int) && sqlite3_column_type(readStmt_, 1) == SQLITE_INTEGER) {
      const int64_t v = sqlite3_column_int64(readStmt_, 1);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        out = PrefValue(static_cast<int32_t>(v));
    } else if (type == static_cast<int>(PrefType::Float) &&
               sqlite3_column_type(readStmt_, 2) != SQLITE_NULL) {
      out = PrefValue(static_cast<float>(sqlite3_column_double(readStmt_, 2)));
    } else if (type == static_cast<int>(PrefType::Text)) {
      const unsigned char* t = sqlite3_column_text(readStmt_, 3);
      const int n = sqlite3_column_bytes(readStmt_, 3);
      out = PrefValue(std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(n)));
    }
    if (!out) logFailureOnce("read (value does not fit its type)", SQLITE_MISMATCH, key);
  } else if (rc != SQLITE_DONE) {
    logFailureOnce("read", rc, key);
  }
  sqlite3_reset(readStmt_);
  sqlite3_clear_bindings(readStmt_);
  return out;
}

bool SqliteStore::write(std::string_view key, const PrefValue& value) {
  if (readOnly_) {
    ++failedWrites_;  // said once at open
    return false;
  }
  if (!writeStmt_) {
    ++failedWrites_;
    logFailureOnce("write", SQLITE_CANTOPEN, key);
    return false;
  }
  sqlite3_reset(writeStmt_);
  sqlite3_clear_bindings(writeStmt_);  // the two unused value columns stay NULL
  bindKey(writeStmt_, key);
  sqlite3_bind_int(writeStmt_, 2, static_cast<int>(prefTypeOf(value)));
  if (auto* i = std::get_if<int32_t>(&value)) {
    sqlite3_bind_int64(writeStmt_, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(writeStmt_, 4, *f);
  } else {
    const std::string& t = std::get<std::string>(value);
    sqlite3_bind_text(writeStmt_, 5, t.c_str(), static_cast<int>(t.size()), SQLITE_STATIC);
  }
  const int rc = sqlite3_step(writeStmt_);
  sqlite3_reset(writeStmt_);
  if (rc == SQLITE_DONE) return true;
  ++failedWrites_;
  // A failed auto-commit statement normally rolls itself back; make sure no transaction is
  // left open that would swallow later writes.
  if (!sqlite3_get_autocommit(db_)) execFixed(db_, "ROLLBACK");
  logFailureOnce("write", rc, key);
  return false;
}

void SqliteStore::sync() {
  if (!db_ || !persistent_ || readOnly_) return;
  const int rc = execFixed(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (rc != SQLITE_OK) logFailureOnce("sync", rc, "");
}

}  // namespace qv
