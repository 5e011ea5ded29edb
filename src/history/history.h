// The history beside the catalogue: every import, hand edit and change from elsewhere that
// reached the saved catalogue, kept in an SQLite database (Sternkat.db beside Sternkat.dat),
// and the questions asked of it. The history is an addition, never a condition: whatever
// goes wrong with the database is said in one line (Warnings) and the program goes on.
// Built without SQLite, every call here does nothing and the questions find no history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/coordinate_index.h"
#include "history/catalogue_state.h"
#include "history/file_import.h"
#include "store/object_list.h"

namespace history {

// Whether this program keeps the history: built with SQLite, and not switched off for the
// run (STERNKAT_VERLAUF=aus).
bool Available();

// The database of the catalogue now named: NAME.db beside the data file, beside the file a
// symbolic link names.
std::string DatabasePath();

// --- Recording

// How the session's list came about.
enum class Start {
  Loaded,    // from the data file
  Replaced,  // not from it (-k, -l): the saved list replaces what the history knew
};

// The catalogue is in the list now. Remembers it as the session's start (for the hand
// edits, when HandEditsPossible) and records at once, as one event "von außen", how the
// catalogue on disk differs from the one the history last saw. Call it with the
// catalogue's lock held, or with Locked false: a command that only reads then takes the
// lock for that record alone, and leaves it when another Sternkat holds it.
void CatalogueLoaded(Start start, bool handEditsPossible, bool locked);

// Whether the data file is, by its stamp (inode, size, time of change), the very file the
// history last saw: then a question that needs no list need not load the catalogue.
bool CatalogueSeenAsItIs();

// Whether what an import tells now can be recorded: false where the session found at its
// start that the history cannot be kept (switched off, a file that may not be written, one
// of a newer Sternkat), so that the import computes nothing for it. Outside a session, as
// Available.
bool Recording();

// An import into the list is about to run: the hand edits made before it are set aside,
// so that the import's own changes never count as hand edits.
void ImportStarting();
// The import has run through (a file that failed half-way is not passed here).
void ImportFinished(FileImport&& import);

// The catalogue's save succeeded: everything the session did is written, in one
// transaction, with the save's time. A session that never calls it records nothing.
void CatalogueSaved();

// The lines of what could not be recorded or read since the last call, each once.
std::vector<std::string> TakeWarnings();

// Forgets the session (tests, and the end of a command).
void EndSession();

// --- Questions

enum class EventKind : uint8_t { Report, Exchange, Hand, Outside };
// "Bericht", "Austausch", "von Hand", "von außen" (UTF-8).
std::string_view EventKindName(EventKind kind);

struct Event {
  int64_t Number = 0;
  std::string Time;  // UTC, 2026-12-26T07:30:00Z
  EventKind Kind = EventKind::Report;
  std::string File;  // the file's name as given (UTF-8); empty for hand edits and changes
  int64_t Size = 0;
  std::string Sha256;
  int64_t RepeatOf = 0;  // the event of the same file imported before; 0 for none
  int64_t New = 0, Refined = 0, Unchanged = 0, Changed = 0, Deleted = 0;
};

struct ObjectEntry {
  Event Of;  // the event (its counts are not filled in)
  ObjectState State;
  Outcome What = Outcome::New;
};

struct TrackPoint {
  int64_t Event = 0;
  std::string Time;
  std::string File;
  int32_t X = 0, Y = 0, Z = 0;
};

// First and last sighting of an object and where the last came from.
struct ObjectSummary {
  int64_t FirstEvent = 0;
  std::string FirstTime;
  int64_t LastEvent = 0;
  std::string LastTime;
  std::string LastSource;  // the file's name, or the event's kind for hand edits and changes
};

// Whether there is a history to ask; false (with a warning) where it cannot be read.
bool HistoryExists();
std::vector<Event> Events();
// Every entry at the position, oldest first.
std::vector<ObjectEntry> ObjectHistory(int32_t x, int32_t y, int32_t z);
// The ship's positions, in the order of the reports and within each report.
std::vector<TrackPoint> Track();
// The newest import event (report or exchange file), if any.
std::optional<int64_t> LastImportEvent();
// The positions of the objects whose first entry is in event Since or a later one, in the
// order of their coordinates (x, then y, then z).
std::vector<exchange::Coordinates> FirstSeenSince(int64_t since);
struct PositionSummary {
  exchange::Coordinates At;
  ObjectSummary Seen;
};
// Every position that has entries (but deletions), with its summary, in the order of their
// coordinates (x, then y, then z).
std::vector<PositionSummary> Summaries();

}  // namespace history
