#pragma once
/// The preference store kept in one SQLite file in the app's data folder (<data>/prefs.sqlite).
///
/// One table, `prefs(key TEXT PRIMARY KEY, type INTEGER, int_value, real_value, text_value)`;
/// `type` is PrefType's number and only the matching value column is set. Every write is one
/// auto-committed statement. The file runs in WAL mode with synchronous=NORMAL: a commit appends
/// to the write-ahead log without waiting for the flash to sync, so the menu's per-frame
/// countdown writes cost microseconds instead of milliseconds, and a killed app still keeps
/// every committed write (only a power cut can lose the last commits; sync() narrows that when
/// the app goes to the background).
///
/// Opening never fails:
///   - a file that is not a readable preference database (corrupt, not SQLite, another schema)
///     is moved aside next to itself as "<path>.corrupt-YYYYMMDD-HHMMSS" (with its -wal/-shm/
///     -journal companions), one log line says so, and a new empty store is created;
///   - a write-ahead log or rollback journal beside a sound store that SQLite cannot read (its
///     header is not a log's or a journal's), which SQLite would overwrite, discard or refuse,
///     is moved aside the same way, as "<path>-wal.corrupt-YYYYMMDD-HHMMSS" (or -journal.…),
///     one log line says so, and the store keeps what its file holds;
///   - a store that can be read but not written here (a read-only file or folder, or one whose
///     unreadable log cannot be moved aside) is opened to read: saved progress shows as saved,
///     one log line says that progress will not be saved this run, and every write fails
///     (returns false) without further lines;
///   - a path that cannot be opened at all (missing folder, locked by another program, a
///     read-only place with no store yet, or whose log SQLite cannot read there) is left
///     untouched and the store runs in memory for this run (one log line); nothing persists.
/// The store never deletes or overwrites a file it cannot read: what it cannot use is moved
/// aside or left alone. The only files removed are SQLite's own working files whose contents
/// are already in the store (a -wal once folded into the file, a finished -journal, the -shm
/// index), as SQLite always does.
///
/// Failed writes and reads (disk full, locked) are logged once per kind of failure, never
/// throw, and leave the value the file really holds.
#include <set>
#include <string>

#include "platform/store/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class SqliteStore : public PreferenceStore {
 public:
  /// Opens or creates the store file at `path` (see above for what happens to a bad file).
  explicit SqliteStore(std::string path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::optional<PrefValue> read(std::string_view key) const override;
  bool write(std::string_view key, const PrefValue& value) override;
  /// Checkpoints the write-ahead log into the main file and syncs it.
  void sync() override;

  /// The file path given at construction.
  const std::string& path() const { return path_; }
  /// False when the file could not be opened and the store lives in memory for this run.
  bool persistent() const { return persistent_; }
  /// True when the file is read but cannot be written here: every write fails.
  bool readOnly() const { return readOnly_; }
  /// Where an unreadable file was moved at open; empty when nothing was moved.
  const std::string& movedAsideTo() const { return movedAsideTo_; }
  /// Writes that failed since open (each is logged once per kind of failure).
  int failedWrites() const { return failedWrites_; }

 private:
  enum class OpenResult { Ok, NotAStore, CannotOpen };
  /// ReadOnly: a read-only connection. Unchanging: one that takes the file as never changing,
  /// for a folder where SQLite cannot create the shared index a reader of a logged store needs.
  enum class OpenMode { ReadWrite, ReadOnly, Unchanging };
  /// Opens path_; on failure `why` says why and `code` holds the SQLite result behind it.
  OpenResult openFile(OpenMode mode, std::string* why, int* code);
  /// Moves an unreadable -wal or -journal aside. False (with `why`) when one is there and
  /// cannot be moved.
  bool setAsideUnreadableCompanions(std::string* why);
  /// The SQLite result of a write rolled back at once: can this connection change the file?
  int probeWrite();
  bool openInMemory();
  bool prepare();
  void closeDb();
  void logFailureOnce(const char* operation, int code, std::string_view key) const;

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* readStmt_ = nullptr;
  sqlite3_stmt* writeStmt_ = nullptr;
  bool persistent_ = false;
  bool readOnly_ = false;
  std::string movedAsideTo_;
  int failedWrites_ = 0;
  /// (operation, SQLite primary result code) pairs already logged.
  mutable std::set<std::pair<std::string, int>> logged_;
};

}  // namespace qv
