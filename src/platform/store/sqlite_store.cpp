#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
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
  OpenResult r = plainlyNotADatabase(path_, &why) ? OpenResult::NotAStore : openFile(path_, &why);
  if (r == OpenResult::NotAStore) {
    closeDb();
    if (moveAside()) {
      logWarning("Preferences: ", path_, " is not a readable preference database (", why, "); moved it to ",
                 movedAsideTo_, " and started with an empty store");
      r = openFile(path_, &why);
    } else {
      r = OpenResult::CannotOpen;
      why = "it is not a readable preference database and could not be moved aside";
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

SqliteStore::OpenResult SqliteStore::openFile(const std::string& file, std::string* why) {
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return OpenResult::CannotOpen;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another program holding the file for a moment should not cost a write; longer waits would
  // stall the frame that writes.
  sqlite3_busy_timeout(db_, 20);

  // The file's first real read happens here: a foreign or damaged file shows up as NOTADB or
  // CORRUPT, or as a check result other than "ok".
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  if (rc == SQLITE_ROW) {
    const unsigned char* verdict = sqlite3_column_text(check, 0);
    std::string v = verdict ? reinterpret_cast<const char*>(verdict) : "";
    sqlite3_finalize(check);
    if (v != "ok") {
      *why = "integrity check: " + v;
      return OpenResult::NotAStore;
    }
  } else {
    *why = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    return meansNotADatabase(rc) ? OpenResult::NotAStore : OpenResult::CannotOpen;
  }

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
  if (rc != SQLITE_DONE) {
    *why = sqlite3_errmsg(db_);
    return meansNotADatabase(rc) ? OpenResult::NotAStore : OpenResult::CannotOpen;
  }
  if (columns.empty()) {
    sqlite3_stmt* count = nullptr;
    int tables = -1;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      tables = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    if (tables != 0) {
      *why = "it holds other tables and no preference table";
      return OpenResult::NotAStore;
    }
    rc = execFixed(db_, kCreateSchema);
    if (rc != SQLITE_OK) {
      *why = std::string("cannot create the preference table: ") + sqlite3_errmsg(db_);
      return OpenResult::CannotOpen;
    }
  } else if (!std::equal(columns.begin(), columns.end(), kColumns.begin(), kColumns.end())) {
    *why = "its preference table has other columns";
    return OpenResult::NotAStore;
  }

  // WAL may be refused (a file system without shared memory); the default journal still
  // commits atomically, only slower.
  execFixed(db_, "PRAGMA journal_mode = WAL");
  execFixed(db_, "PRAGMA synchronous = NORMAL");
  if (!prepare()) {
    *why = sqlite3_errmsg(db_);
    return OpenResult::CannotOpen;
  }
  return OpenResult::Ok;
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

bool SqliteStore::moveAside() {
  std::error_code ec;
  const std::string base = path_ + ".corrupt-" + fileTimestamp();
  std::string target = base;
  // Never replace an earlier moved-aside file: nothing is ever deleted.
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(path_, target, ec);
  if (ec) {
    logError("Preferences: cannot move ", path_, " aside to ", target, ": ", ec.message());
    return false;
  }
  movedAsideTo_ = target;
  // The companions belong to the bad file; left in place, SQLite would replay an old log into
  // the new store.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!fs::exists(path_ + suffix, ec)) continue;
    fs::rename(path_ + suffix, target + suffix, ec);
    if (ec) logWarning("Preferences: cannot move ", path_, suffix, " aside: ", ec.message());
  }
  return true;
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
  if (!db_ || !persistent_) return;
  const int rc = execFixed(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (rc != SQLITE_OK) logFailureOnce("sync", rc, "");
}

}  // namespace qv
