// The SQLite file of the history: opening it (created, upgraded, moved aside when broken,
// left alone when a newer Sternkat made it) and a thin layer over SQLite's statements.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

// The version of the tables this program writes (SQLite's user_version).
inline constexpr int SchemaVersion = 2;
// The code of a DatabaseError for an SQLite without its JSON functions, which the tables'
// view needs (built in since SQLite 3.38).
inline constexpr int NoJsonFunctions = 0x7F01;

// A failed SQLite call; Code is SQLite's result code.
struct DatabaseError : std::runtime_error {
  DatabaseError(int code, const std::string& what) : std::runtime_error(what), Code(code) {}
  // The error of a file this process may not write.
  static DatabaseError ReadOnly();
  int Code;
  bool Busy() const;     // another process holds the database
  bool Corrupt() const;  // the file is no database or a broken one
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, std::string_view text);
  // A text that outlives the statement's next run (a constant), bound without a copy.
  Statement& BindLasting(int index, std::string_view text);
  Statement& BindNull(int index);
  // Runs to the next row: true while there is one.
  bool Step();
  // Runs a statement that gives no rows and makes it ready to run again, its parameters
  // to be bound anew.
  void Run();
  void Reset();
  int64_t Int(int column) const;
  std::string Text(int column) const;
  // The text of the column until the statement's next step or reset.
  std::string_view View(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class Database {
 public:
  enum class Purpose { Reading, Writing };
  // Opens the history at Path. Writing creates it when missing, lays out the tables or
  // upgrades older ones; a broken file is moved aside as PATH.kaputt and a new one begun
  // (MovedAside tells). Throws DatabaseError where it cannot; NewerVersion when the file
  // comes from a later Sternkat. Reading a missing file gives none; reading older tables
  // upgrades them in place, or, in a file that may not be written, in a copy in memory.
  static std::unique_ptr<Database> Open(const std::string& path, Purpose purpose);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Execute(std::string_view sql);
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }
  int64_t LastInsertedRow() const;
  // A value of the table meta, or none.
  std::optional<std::string> Meta(const std::string& key);
  void SetMeta(const std::string& key, const std::string& value);

  std::string MovedAside;  // where a broken file went, "" when none was

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  // Brings older tables to SchemaVersion, in one transaction.
  void Upgrade();
  sqlite3* db_;
};

// Moves a broken history aside as PATH.kaputt (PATH.kaputt.2, … when that is taken) with
// its write-ahead log, which must never be played into a new file of the old name; gives
// the new name. Throws DatabaseError when the file cannot be moved.
std::string MoveAside(const std::string& path);

// Whether this process may write the file (opened for update, nothing changed).
bool WritableFile(const std::string& path);

// The file of a later Sternkat, left as it is.
struct NewerVersion : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace history
