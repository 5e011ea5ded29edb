// The history's SQLite file: the tables, their upgrade, and what is done with a file that
// is broken or newer.
#include "history/database.h"

#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "history/packs.h"
#include "history/session.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/program_dir.h"

namespace history {

namespace {

// The tables of the first version, one row per sighting; a new file is laid out as these
// and then upgraded step by step like any older one.
constexpr const char* SchemaVersion1 = R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE events (
  nr INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  kind TEXT NOT NULL,
  file TEXT,
  size INTEGER,
  sha256 TEXT,
  repeat_of INTEGER REFERENCES events(nr),
  new INTEGER NOT NULL DEFAULT 0,
  refined INTEGER NOT NULL DEFAULT 0,
  unchanged INTEGER NOT NULL DEFAULT 0,
  changed INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX events_by_sha256 ON events(sha256);
CREATE TABLE sightings (
  event INTEGER NOT NULL REFERENCES events(nr),
  x INTEGER NOT NULL,
  y INTEGER NOT NULL,
  z INTEGER NOT NULL,
  kind TEXT NOT NULL,
  planets INTEGER,
  moons INTEGER,
  stars INTEGER,
  name TEXT,
  outcome TEXT NOT NULL
);
CREATE INDEX sightings_by_position ON sightings(x, y, z);
CREATE TABLE track (
  event INTEGER NOT NULL REFERENCES events(nr),
  step INTEGER NOT NULL,
  x INTEGER NOT NULL,
  y INTEGER NOT NULL,
  z INTEGER NOT NULL,
  PRIMARY KEY (event, step)
);
PRAGMA user_version = 1;
)sql";

// The second version keeps the sightings packed (see packs.h), and shows them with the
// columns of the first one's table through the view `sightings`, as the README documents
// it for players who ask with sqlite3. Kind and outcome are numbers in the packed text;
// the view gives their names.
constexpr const char* SchemaVersion2 = R"sql(
DROP TABLE sightings;
CREATE TABLE packs (
  nr INTEGER PRIMARY KEY,
  tier INTEGER NOT NULL,
  sightings INTEGER NOT NULL,
  last_order INTEGER NOT NULL,
  first_event INTEGER NOT NULL,
  last_event INTEGER NOT NULL
);
CREATE TABLE pack_blocks (
  pack INTEGER NOT NULL REFERENCES packs(nr),
  last_x INTEGER NOT NULL,
  last_y INTEGER NOT NULL,
  last_z INTEGER NOT NULL,
  first_x INTEGER NOT NULL,
  first_y INTEGER NOT NULL,
  first_z INTEGER NOT NULL,
  body TEXT NOT NULL
);
CREATE INDEX pack_blocks_by_position ON pack_blocks(pack, last_x, last_y, last_z);
CREATE VIEW sightings AS SELECT
  json_extract(s.value, '$[0]') AS seq,
  json_extract(s.value, '$[1]') AS event,
  json_extract(s.value, '$[2]') AS x,
  json_extract(s.value, '$[3]') AS y,
  json_extract(s.value, '$[4]') AS z,
  CASE json_extract(s.value, '$[5]') WHEN 0 THEN 'PS' WHEN 1 THEN 'OP' WHEN 2 THEN 'BH'
    WHEN 3 THEN 'SN' WHEN 4 THEN 'NE' WHEN 5 THEN 'GS' WHEN 6 THEN 'UM' WHEN 7 THEN 'US'
    WHEN 8 THEN 'MH' ELSE CAST(json_extract(s.value, '$[5]') AS TEXT) END AS kind,
  CASE WHEN json_extract(s.value, '$[5]') = 0 THEN json_extract(s.value, '$[7]') END AS planets,
  CASE WHEN json_extract(s.value, '$[5]') = 0 THEN json_extract(s.value, '$[8]') END AS moons,
  CASE WHEN json_extract(s.value, '$[5]') = 1 THEN json_extract(s.value, '$[7]') END AS stars,
  CASE WHEN json_extract(s.value, '$[5]') = 0 THEN json_extract(s.value, '$[9]') END AS name,
  CASE json_extract(s.value, '$[6]') WHEN 0 THEN 'neu' WHEN 1 THEN 'verfeinert'
    WHEN 2 THEN 'unverändert' WHEN 3 THEN 'geändert' ELSE 'gelöscht' END AS outcome
FROM pack_blocks b, json_each(b.body) s;
PRAGMA user_version = 2;
)sql";

[[noreturn]] void Fail(sqlite3* db, int code) {
  throw DatabaseError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void Check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) Fail(db, code);
}

// The first of PATH.kaputt, PATH.kaputt.2, … that is free, so an earlier broken file stays.
std::string FreeAsideName(const std::string& path) {
  std::string name = path + ".kaputt";
  for (int n = 2; platform::RegularFileExists(name) && n < 1000; ++n)
    name = path + ".kaputt." + std::to_string(n);
  return name;
}

sqlite3* OpenFile(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  // One thread: SQLite's own mutexes would only cost time.
  const int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close(db);
    throw DatabaseError(code, message);
  }
  // A second Sternkat never writes (the catalogue's lock), but a player's SQLite browser
  // may hold the file for a moment.
  sqlite3_busy_timeout(db, 1000);
  return db;
}

// The file as an SQLite URI that reads it without locks, journal or index: no one can
// change a file that may not be written.
std::string UnchangingUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char Hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += Hex[static_cast<unsigned char>(c) >> 4];
      uri += Hex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

int UserVersion(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  version.Step();
  return static_cast<int>(version.Int(0));
}

// The sightings of the first version's table, each with its row as its order.
std::vector<StoredSighting> SightingsOfVersion1(Database& db) {
  std::vector<StoredSighting> rows;
  Statement read = db.Prepare(
      "SELECT rowid, event, x, y, z, kind, planets, moons, stars, name, outcome FROM sightings "
      "ORDER BY rowid");
  while (read.Step()) {
    StoredSighting& row = rows.emplace_back();
    row.Order = read.Int(0);
    row.Event = read.Int(1);
    ObjectState& s = row.State;
    s.X = static_cast<int32_t>(read.Int(2));
    s.Y = static_cast<int32_t>(read.Int(3));
    s.Z = static_cast<int32_t>(read.Int(4));
    s.Kind = KindFromText(read.Text(5));
    if (s.Kind == store::KindPS) {
      s.PlanetsOrStars = static_cast<int16_t>(read.Int(6));
      s.Moons = static_cast<int16_t>(read.Int(7));
      if (!platform::Utf8ToCp437(read.Text(9), s.Name)) s.Name = read.Text(9);
    } else if (s.Kind == store::KindOP) {
      s.PlanetsOrStars = static_cast<int16_t>(read.Int(8));
    }
    row.What = OutcomeFromText(read.Text(10));
  }
  return rows;
}

// A copy in memory of the database, for a file that may not be written.
sqlite3* CopiedIntoMemory(sqlite3* file) {
  sqlite3* memory = nullptr;
  if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
    sqlite3_close(memory);
    throw DatabaseError(SQLITE_NOMEM, "no database in memory");
  }
  sqlite3_backup* copy = sqlite3_backup_init(memory, "main", file, "main");
  const int code = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(memory);
  sqlite3_backup_finish(copy);
  if (code != SQLITE_DONE) {
    sqlite3_close(memory);
    throw DatabaseError(code, "cannot copy the history into memory");
  }
  return memory;
}

}  // namespace

std::string MoveAside(const std::string& path) {
  std::string aside = FreeAsideName(path);
  if (std::rename(path.c_str(), aside.c_str()) != 0)
    throw DatabaseError(SQLITE_CANTOPEN, "cannot move the broken file aside");
  std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  return aside;
}

bool WritableFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f) std::fclose(f);
  return f != nullptr;
}

DatabaseError DatabaseError::ReadOnly() { return {SQLITE_READONLY, "read-only"}; }

bool DatabaseError::Busy() const { return Code == SQLITE_BUSY || Code == SQLITE_LOCKED; }
bool DatabaseError::Corrupt() const { return Code == SQLITE_CORRUPT || Code == SQLITE_NOTADB; }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  Check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, int64_t value) {
  Check(db_, sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  Check(db_, sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindLasting(int index, std::string_view text) {
  Check(db_, sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_STATIC));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(db_, sqlite3_bind_null(statement_, index));
  return *this;
}

bool Statement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  sqlite3_reset(statement_);
  Fail(db_, code);
}

void Statement::Run() {
  while (Step()) {
  }
  // The next run binds every parameter anew.
  sqlite3_reset(statement_);
}

void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

std::string_view Statement::View(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  return text ? std::string_view(reinterpret_cast<const char*>(text),
                                 static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string_view();
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::unique_ptr<Database> Database::Open(const std::string& path, Purpose purpose) {
  const bool writing = purpose == Purpose::Writing;
  // SQLite follows a link at the file's own name (not at its log or journal). In a folder
  // everyone may write (/tmp) another user's link there would lead the history's writes
  // into a file of this user's own, so such a link is followed only as the catalogue's are.
  if (!platform::FollowableFileBehindLinks(path))
    throw DatabaseError(SQLITE_PERM, "link not followed: " + path);
  if (!writing && !platform::RegularFileExists(path)) return nullptr;
  // A file that may not be written is read as it stands: SQLite would otherwise leave its
  // write-ahead log and index beside it with the file's own permissions, read-only too, and
  // they would keep the history read-only after the player has made the file writable.
  const bool asItStands = platform::RegularFileExists(path) && !WritableFile(path);
  if (asItStands && writing) throw DatabaseError::ReadOnly();
  std::string movedAside;
  for (int attempt = 0;; ++attempt) {
    // A question opens the file for writing too, yet only reads: as the last connection it
    // then tidies the write-ahead log away at its end.
    sqlite3* db = asItStands ? OpenFile(UnchangingUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                             : OpenFile(path, writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                      : SQLITE_OPEN_READWRITE);
    std::unique_ptr<Database> opened(new Database(db));
    opened->MovedAside = movedAside;
    try {
      const int version = UserVersion(db);
      if (version > SchemaVersion) throw NewerVersion("version " + std::to_string(version));
      // A file no Sternkat has written to yet holds no history.
      if (!writing && version == 0) return nullptr;
      if (asItStands) {
        if (version < SchemaVersion) {
          opened.reset(new Database(CopiedIntoMemory(db)));
          opened->Upgrade();
        }
        return opened;
      }
      if (writing || version < SchemaVersion) {
        // A new file gets pages of 16 KiB, so that a block of sightings fits in one or two.
        if (version == 0) opened->Execute("PRAGMA page_size = 16384");
        opened->Execute("PRAGMA journal_mode = WAL");
        opened->Execute("PRAGMA synchronous = NORMAL");
        opened->Execute("PRAGMA cache_size = -32768");
        if (version < SchemaVersion) opened->Upgrade();
      }
      return opened;
    } catch (const DatabaseError& error) {
      if (!error.Corrupt() || !writing || attempt > 0) throw;
      opened.reset();
      movedAside = MoveAside(path);
    }
  }
}

Database::~Database() { sqlite3_close(db_); }

void Database::Upgrade() {
  Execute("BEGIN IMMEDIATE");
  try {
    // Another Sternkat may have upgraded the file since it was opened.
    const int version = UserVersion(db_);
    if (version < 2 && !HasJsonFunctions(*this))
      throw DatabaseError(NoJsonFunctions, "SQLite without its JSON functions");
    // Later versions add their steps here, each from the one before.
    if (version < 1) Execute(SchemaVersion1);
    if (version < 2) {
      std::vector<StoredSighting> sightings = SightingsOfVersion1(*this);
      Execute(SchemaVersion2);
      WritePack(*this, std::move(sightings));
    }
    Execute("COMMIT");
  } catch (...) {
    try {
      Execute("ROLLBACK");
    } catch (const DatabaseError&) {
    }
    throw;
  }
}

void Database::Execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    const std::string what = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw DatabaseError(code, what);
  }
}

int64_t Database::LastInsertedRow() const { return sqlite3_last_insert_rowid(db_); }

std::optional<std::string> Database::Meta(const std::string& key) {
  Statement get = Prepare("SELECT value FROM meta WHERE key = ?");
  get.Bind(1, key);
  if (!get.Step()) return std::nullopt;
  return get.Text(0);
}

void Database::SetMeta(const std::string& key, const std::string& value) {
  Prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)")
      .Bind(1, key)
      .Bind(2, value)
      .Run();
}

}  // namespace history
