// The warnings of the history and the names they show.
#include "history/session.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "history/history.h"
#include "platform/dos.h"
#include "platform/program_dir.h"
#include "store/data_file.h"

namespace history {

namespace {

// Lines stay in the order they first came in. Warn adds to the list and TakeWarnings empties it.
std::vector<std::string> warnings;

// What went wrong, in the program's words.
std::string Reason(const DatabaseError& error) {
  // The whole code is compared here, before the mask below cuts it down to its low byte.
  if (error.Code == NoJsonFunctions) return "diesem SQLite fehlen seine JSON-Funktionen";
  // SQLite's extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and
  // 266 & 0xFF is 10, SQLITE_IOERR.
  switch (error.Code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "er ist gerade gesperrt";
    case SQLITE_READONLY: return "er ist schreibgeschützt";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "Zugriff verweigert";
    case SQLITE_CANTOPEN: return "er lässt sich nicht öffnen";
    case SQLITE_FULL: return "der Datenträger ist voll";
    case SQLITE_IOERR: return "Ein-/Ausgabefehler";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "er ist beschädigt";
    // The unmasked code is printed, so the extended part of an unlisted error is not lost.
    default: return "SQLite-Fehler " + std::to_string(error.Code);
  }
}

}  // namespace

std::string DatabasePath() { return store::HistoryFilePath(); }

std::string_view EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::Report: return "Bericht";
    case EventKind::Exchange: return "Austausch";
    case EventKind::Hand: return "von Hand";
    case EventKind::Outside: return "von außen";
  }
  // Reached only by a value outside the enumerators; with no default above, a compiler can still
  // point out a kind without a name.
  return "";
}

void Warn(const std::string& line) {
  // The full text is compared, so the same failure with a different notDone gives a line of its
  // own.
  if (std::find(warnings.begin(), warnings.end(), line) == warnings.end()) warnings.push_back(line);
}

std::string FailureLine(const DatabaseError& error, std::string_view notDone) {
  return "Der Verlauf " + ShownDatabaseName() + " ist nicht zu gebrauchen (" + Reason(error) +
         "); " + std::string(notDone) + ".";
}

void WarnFailure(const DatabaseError& error, std::string_view notDone) {
  Warn(FailureLine(error, notDone));
}

void WarnMovedAside(const std::string& aside) {
  Warn("Der Verlauf " + ShownDatabaseName() + " war beschädigt und liegt nun als " +
       platform::EscapedForTerminal(aside) + " daneben; ein neuer Verlauf beginnt.");
}

void MoveBrokenAside() {
  try {
    // The warning is added only after MoveAside has returned. If it throws a DatabaseError, the
    // function ends quietly and no line claims that the file was moved.
    WarnMovedAside(MoveAside(DatabasePath()));
  } catch (const DatabaseError&) {
  }
}

std::string ShownDatabaseName() { return platform::EscapedForTerminal(DatabasePath()); }

// The codes are tried first. Otherwise the digits form a decimal number, so "12" becomes kind 12;
// other characters are skipped, and unmatched text without digits gives 0.
store::ObjectKind KindFromText(const std::string& text) {
  for (int kind = 0; kind < store::KindCount; ++kind)
    if (text == store::KindCodes[kind]) return static_cast<store::ObjectKind>(kind);
  int number = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
  return static_cast<store::ObjectKind>(number);
}

Outcome OutcomeFromText(const std::string& text) {
  // Deleted is missing from the list because it is the fallback: its own name and every unmatched
  // text end there.
  for (Outcome o : {Outcome::New, Outcome::Refined, Outcome::Unchanged, Outcome::Changed})
    if (text == OutcomeName(o)) return o;
  return Outcome::Deleted;
}

std::vector<std::string> TakeWarnings() {
  std::vector<std::string> taken;
  // The swap leaves the shared list empty, so a warning is handed out once and Warn accepts the
  // same line again afterwards.
  taken.swap(warnings);
  return taken;
}

}  // namespace history
