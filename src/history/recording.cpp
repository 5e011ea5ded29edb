// Recording the session into the history: the change from elsewhere at the start, and at
// the save the imports and hand edits in the order they happened, in one transaction.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "history/database.h"
#include "history/history.h"
#include "history/packs.h"
#include "history/session.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/parallel.h"
#include "platform/program_dir.h"
#include "store/data_file.h"

namespace history {

namespace {

constexpr const char* FingerprintKey = "catalogue_fingerprint";
// The data file's stamp when the history last saw it: while it is the same, the
// catalogue is, and no start or question needs to work out its fingerprint.
constexpr const char* StampKey = "catalogue_stamp";

// Remembers the catalogue the history has now seen.
void NoteCatalogue(Database& db, uint64_t fingerprint) {
  db.SetMeta(FingerprintKey, std::to_string(fingerprint));
  db.SetMeta(StampKey, platform::FileStamp(store::DataFilePath()));
}

// Hand edits found between two imports (or before the save).
struct HandChanges {
  std::vector<Change> Changes;
};

struct Session {
  bool Active = false;
  bool HandEditsPossible = false;
  // The list as the last import or the start left it. At the start it is the list in its
  // own order, so that a session that changed nothing finds so by one comparison: the data
  // file's records as loaded (the store's image, StartImage) or, where the store has none,
  // the list's states. From the first difference or import on it is kept one per position.
  std::shared_ptr<const store::DataFileImage> StartImage;
  FlatCatalogue Baseline;
  bool BaselineByPosition = false;
  // Whether the history knew the list as it was at the start (by stamp or fingerprint, or
  // because the start recorded it).
  bool StartKnown = false;
  // Why the history cannot be kept in this session, as the start found it (the file may
  // not be written, or a newer Sternkat made it): the line the save says in place of
  // writing. Empty while it can be kept; the imports then collect what they tell.
  std::string Unkept;
  std::vector<std::variant<FileImport, HandChanges>> Steps;
};

Session session;

std::string NowUtc() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

constexpr const char* InsertEvent =
    "INSERT INTO events (time, kind, file, size, sha256, repeat_of, new, refined, unchanged, "
    "changed, deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

Outcome OutcomeOf(exchange::MergeOutcome outcome) {
  switch (outcome) {
    case exchange::MergeOutcome::New: return Outcome::New;
    case exchange::MergeOutcome::Refined: return Outcome::Refined;
    case exchange::MergeOutcome::Unchanged: return Outcome::Unchanged;
  }
  return Outcome::Unchanged;
}

ObjectState StateOf(const FileImport& file, const Sighting& s) {
  return {s.X, s.Y, s.Z, s.Kind, s.PlanetsOrStars, s.Moons, std::string(file.NameOf(s))};
}

struct Counts {
  int64_t New = 0, Refined = 0, Unchanged = 0, Changed = 0, Deleted = 0;
  void Add(Outcome outcome) {
    switch (outcome) {
      case Outcome::New: ++New; break;
      case Outcome::Refined: ++Refined; break;
      case Outcome::Unchanged: ++Unchanged; break;
      case Outcome::Changed: ++Changed; break;
      case Outcome::Deleted: ++Deleted; break;
    }
  }
};

// Insert, prepared once for all the events of a save; Digest is the file's, when there is one.
int64_t AddEvent(Database& db, Statement& insert, const std::string& time, EventKind kind,
                 const FileImport* file, const std::string& digest, int64_t repeatOf,
                 const Counts& counts) {
  insert.Bind(1, time).Bind(2, EventKindName(kind));
  if (file) {
    insert.Bind(3, file->FileName).Bind(4, static_cast<int64_t>(file->Size)).Bind(5, digest);
  } else {
    insert.BindNull(3).BindNull(4).BindNull(5);
  }
  if (repeatOf)
    insert.Bind(6, repeatOf);
  else
    insert.BindNull(6);
  insert.Bind(7, counts.New).Bind(8, counts.Refined).Bind(9, counts.Unchanged);
  insert.Bind(10, counts.Changed).Bind(11, counts.Deleted).Run();
  return db.LastInsertedRow();
}

// The catalogue as the history last saw it: each position's newest entry, deletions taken
// out.
CatalogueState RecordedState(Database& db) {
  std::unordered_map<exchange::Coordinates, StoredSighting, exchange::CoordinatesHash> newest;
  for (StoredSighting& s : AllSightings(db)) {
    const exchange::Coordinates at{s.State.X, s.State.Y, s.State.Z};
    auto [kept, first] = newest.try_emplace(at);
    if (first || kept->second.Order < s.Order) kept->second = std::move(s);
  }
  CatalogueState state;
  state.reserve(newest.size());
  for (auto& [at, s] : newest)
    if (s.What != Outcome::Deleted) state.emplace(at, std::move(s.State));
  return state;
}

// Records how the list differs from what the history last saw, as one event.
void RecordOutsideChange(Database& db, uint64_t fingerprint) {
  db.Execute("BEGIN IMMEDIATE");
  try {
    const std::vector<Change> changes = Differences(RecordedState(db), StateOfList());
    if (!changes.empty()) {
      Counts counts;
      for (const Change& c : changes) counts.Add(c.What);
      Statement insert = db.Prepare(InsertEvent);
      const int64_t event =
          AddEvent(db, insert, NowUtc(), EventKind::Outside, nullptr, {}, 0, counts);
      int64_t order = NextOrder(db);
      NewPack pack;
      for (const Change& c : changes) pack.Add(order++, event, c.State, c.What);
      pack.Write(db);
    }
    NoteCatalogue(db, fingerprint);
    db.Execute("COMMIT");
  } catch (...) {
    // A COMMIT that failed for a full disk has rolled back already: the ROLLBACK's own error
    // must not stand in for the reason the player is told.
    try {
      db.Execute("ROLLBACK");
    } catch (const DatabaseError&) {
    }
    throw;
  }
}

// Whether the list is still the one the session started from.
bool ListIsStart(bool justSaved) {
  if (!session.StartImage) return ListIs(session.Baseline);
  // A save that finds the list equal to the loaded records keeps them as the list's image.
  if (justSaved && store::ListImage() == session.StartImage) return true;
  return ListIs(session.StartImage->Records);
}

// The baseline one per position from now on.
void KeepBaselineByPosition() {
  if (session.BaselineByPosition) return;
  if (session.StartImage) session.Baseline = FlatStatesOf(session.StartImage->Records);
  session.StartImage.reset();
  KeepOnePerPosition(session.Baseline);
  session.BaselineByPosition = true;
}

// The session's hand edits since the baseline, set aside as one step. JustSaved: the list
// has just been saved.
void NoteHandEdits(bool justSaved) {
  if (!session.HandEditsPossible) return;
  if (!session.BaselineByPosition && ListIsStart(justSaved)) return;
  FlatCatalogue now = FlatStateOfList();
  KeepBaselineByPosition();
  KeepOnePerPosition(now);
  std::vector<Change> changes = Differences(session.Baseline, now);
  if (!changes.empty()) session.Steps.emplace_back(HandChanges{std::move(changes)});
  session.Baseline = std::move(now);
  session.BaselineByPosition = true;
}

// Whether the session has nothing to record: no import, no hand edit, and a start the
// history knew.
bool NothingToRecord() {
  return session.Steps.empty() && session.HandEditsPossible && session.StartKnown &&
         !session.BaselineByPosition;
}

void WriteSession(Database& db) {
  const std::string time = NowUtc();
  db.Execute("BEGIN IMMEDIATE");
  try {
    // The events first, the imports in their order and the hand edits behind them; then
    // the entries in the order they happened, so that rowid order is the order of events
    // in the catalogue.
    std::vector<int64_t> eventOf(session.Steps.size(), 0);
    Counts hand;
    Statement insert = db.Prepare(InsertEvent);
    Statement earlier = db.Prepare(
        "SELECT nr FROM events WHERE sha256 = ? AND repeat_of IS NULL ORDER BY nr LIMIT 1");
    for (size_t i = 0; i < session.Steps.size(); ++i) {
      if (const auto* file = std::get_if<FileImport>(&session.Steps[i])) {
        Counts counts;
        counts.New = file->New;
        counts.Refined = file->Refined;
        counts.Unchanged = file->Unchanged;
        const std::string digest = file->Digest();
        earlier.Bind(1, digest);
        const int64_t repeatOf = earlier.Step() ? earlier.Int(0) : 0;
        earlier.Reset();
        const EventKind kind =
            file->Kind == FileKind::Report ? EventKind::Report : EventKind::Exchange;
        const int64_t event = AddEvent(db, insert, time, kind, file, digest, repeatOf, counts);
        // A repeat adds no second set of the same sightings.
        eventOf[i] = repeatOf ? 0 : event;
      } else {
        for (const Change& c : std::get<HandChanges>(session.Steps[i]).Changes) hand.Add(c.What);
      }
    }
    const bool anyHand = hand.New + hand.Changed + hand.Deleted > 0;
    const int64_t handEvent =
        anyHand ? AddEvent(db, insert, time, EventKind::Hand, nullptr, {}, 0, hand) : 0;

    // The session's sightings are one pack, in the order things happened: each step's
    // stretch of it is known beforehand, so the steps fill theirs on a few threads.
    std::vector<size_t> from(session.Steps.size() + 1, 0);
    for (size_t i = 0; i < session.Steps.size(); ++i) {
      const auto* file = std::get_if<FileImport>(&session.Steps[i]);
      from[i + 1] = from[i] + (file ? (eventOf[i] ? file->Sightings.size() : 0)
                                    : std::get<HandChanges>(session.Steps[i]).Changes.size());
    }
    NewPack pack;
    pack.Resize(from.back());
    const int64_t order = NextOrder(db);
    platform::InParallel(session.Steps.size(), 64, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) {
        size_t at = from[i];
        if (const auto* file = std::get_if<FileImport>(&session.Steps[i])) {
          if (eventOf[i] == 0) continue;
          for (const Sighting& s : file->Sightings) {
            pack.Set(at, order + static_cast<int64_t>(at), eventOf[i], s, file->NameOf(s),
                     OutcomeOf(s.Outcome));
            ++at;
          }
        } else {
          for (const Change& c : std::get<HandChanges>(session.Steps[i]).Changes) {
            pack.Set(at, order + static_cast<int64_t>(at), handEvent, c.State, c.What);
            ++at;
          }
        }
      }
    });
    Statement track = db.Prepare("INSERT INTO track (event, step, x, y, z) VALUES (?, ?, ?, ?, ?)");
    for (size_t i = 0; i < session.Steps.size(); ++i) {
      const auto* file = std::get_if<FileImport>(&session.Steps[i]);
      if (!file || eventOf[i] == 0) continue;
      int64_t step = 0;
      for (const Position& p : file->Track)
        track.Bind(1, eventOf[i]).Bind(2, ++step).Bind(3, p.X).Bind(4, p.Y).Bind(5, p.Z).Run();
    }
    pack.Write(db);
    NoteCatalogue(db, FingerprintOfList());
    db.Execute("COMMIT");
  } catch (...) {
    try {
      db.Execute("ROLLBACK");
    } catch (const DatabaseError&) {
    }
    throw;
  }
}

// One line per trouble, whether it met the record at the start or the one at the save; the
// next start that can write records the difference all the same.
constexpr std::string_view NotRecorded =
    "was sich am Katalog geändert hat, ist darin nicht vermerkt";
constexpr std::string_view SessionNotRecorded = NotRecorded;
constexpr std::string_view OutsideNotRecorded = NotRecorded;

std::string NewerLine(std::string_view notRecorded) {
  return "Der Verlauf " + ShownDatabaseName() +
         " stammt von einem neueren Sternkat und bleibt, wie er ist; " + std::string(notRecorded) +
         ".";
}

void WarnNewer(std::string_view notRecorded) { Warn(NewerLine(notRecorded)); }

// The history as it stands, for reading; none when there is none yet. A broken file is
// moved aside by whoever holds the lock, so that a new history begins.
std::unique_ptr<Database> OpenKnown(bool locked) {
  try {
    return Database::Open(DatabasePath(), Database::Purpose::Reading);
  } catch (const DatabaseError& error) {
    if (!error.Corrupt() || !locked) throw;
    MoveBrokenAside();
    return nullptr;
  }
}

// Whether the history last saw a catalogue of this fingerprint; an empty catalogue is
// known to a history that has none yet.
bool IsKnown(uint64_t fingerprint, bool locked) {
  std::unique_ptr<Database> reader = OpenKnown(locked);
  const std::optional<std::string> known = reader ? reader->Meta(FingerprintKey) : std::nullopt;
  return known ? *known == std::to_string(fingerprint) : !store::ListHead->Next;
}

// Whether the data file is, by its stamp, the one the history last saw.
bool StampKnown(bool locked) {
  std::unique_ptr<Database> reader = OpenKnown(locked);
  const std::string stamp = platform::FileStamp(store::DataFilePath());
  return reader && !stamp.empty() && reader->Meta(StampKey) == stamp;
}

// The same catalogue in a file of another stamp (copied back unchanged, touched): the
// stamp is renewed so that the next question is spared the fingerprint. Only a convenience,
// so a failure is not worth a word.
void RenewStamp() {
  try {
    std::unique_ptr<Database> db = Database::Open(DatabasePath(), Database::Purpose::Reading);
    if (db && db->Meta(FingerprintKey))
      db->SetMeta(StampKey, platform::FileStamp(store::DataFilePath()));
  } catch (const DatabaseError&) {
  } catch (const NewerVersion&) {
  }
}

// Opens the history for writing; none, with a warning, where it cannot.
std::unique_ptr<Database> OpenForWriting(std::string_view notRecorded) {
  // A new history gets the catalogue's permission bits, as the catalogue's own save keeps
  // them: made under a narrow umask in a folder shared with others, it would otherwise be
  // of no use to the other players of the same catalogue. SQLite gives its log and index
  // the bits of the file.
  const std::string path = DatabasePath();
  if (!platform::RegularFileExists(path))
    platform::CreateFileLike(path, platform::FileBehindLinks(store::DataFilePath()));
  try {
    std::unique_ptr<Database> db = Database::Open(DatabasePath(), Database::Purpose::Writing);
    if (!db->MovedAside.empty()) WarnMovedAside(db->MovedAside);
    return db;
  } catch (const NewerVersion&) {
    WarnNewer(notRecorded);
  } catch (const DatabaseError& error) {
    WarnFailure(error, notRecorded);
  }
  return nullptr;
}

}  // namespace

bool Available() {
  // A player may run without the history for a while: STERNKAT_VERLAUF=aus.
  static const bool on = [] {
    const char* setting = std::getenv("STERNKAT_VERLAUF");
    return !(setting && std::string_view(setting) == "aus");
  }();
  return on;
}

void CatalogueLoaded(Start start, bool handEditsPossible, bool locked) {
  EndSession();
  if (!Available()) return;
  session.Active = true;
  session.HandEditsPossible = handEditsPossible;
  if (handEditsPossible) {
    // Loaded, the list is the data file's records, which the store keeps.
    if (start == Start::Loaded) session.StartImage = store::ListImage();
    if (!session.StartImage) session.Baseline = FlatStateOfList();
  }
  // A file that may not be written is known to be so now, before any import runs.
  const std::string path = DatabasePath();
  if (platform::RegularFileExists(path) && !WritableFile(path))
    session.Unkept = FailureLine(DatabaseError::ReadOnly(), SessionNotRecorded);
  try {
    // -k and -l start from another list: the save records how it differs from the
    // catalogue the history knows.
    if (start == Start::Replaced) {
      if (!handEditsPossible) return;
      std::unique_ptr<Database> reader = OpenKnown(locked);
      if (reader) {
        session.Baseline.clear();
        for (const auto& [at, state] : RecordedState(*reader))
          session.Baseline.push_back(Flattened(state));
      }
      KeepOnePerPosition(session.Baseline);
      session.BaselineByPosition = true;
      return;
    }
    // Nothing is written (not even a new file) while the catalogue is the one the history
    // last saw.
    if (StampKnown(locked)) {
      session.StartKnown = true;
      return;
    }
    const std::shared_ptr<const store::DataFileImage> loaded = store::ListImage();
    const uint64_t fingerprint = loaded ? FingerprintOf(loaded->Records) : FingerprintOfList();
    if (IsKnown(fingerprint, locked)) {
      session.StartKnown = true;
      RenewStamp();
      return;
    }
    // A command that only reads takes the lock for this record; when another Sternkat
    // holds it, that one has recorded the change at its own start.
    if (!locked && !store::LockDataFile()) return;
    std::unique_ptr<Database> db = OpenForWriting(OutsideNotRecorded);
    if (db) {
      RecordOutsideChange(*db, fingerprint);
      session.StartKnown = true;
    }
  } catch (const NewerVersion&) {
    WarnNewer(OutsideNotRecorded);
    session.Unkept = NewerLine(SessionNotRecorded);
  } catch (const DatabaseError& error) {
    if (error.Corrupt() && locked) MoveBrokenAside();
    WarnFailure(error, OutsideNotRecorded);
  }
}

bool Recording() { return session.Active ? session.Unkept.empty() : Available(); }

bool CatalogueSeenAsItIs() {
  if (!Available()) return true;
  try {
    return StampKnown(false);
  } catch (const NewerVersion&) {
    return true;  // nothing can be recorded in it anyway
  } catch (const DatabaseError&) {
    return false;  // the full look says what is wrong
  }
}

void ImportStarting() {
  if (session.Active) NoteHandEdits(false);
}

void ImportFinished(FileImport&& import) {
  // A missing exchange file is only a message: nothing was imported.
  if (!session.Active || !import.Read) return;
  if (session.HandEditsPossible) {
    FlatCatalogue named;
    named.reserve(import.Sightings.size());
    for (const Sighting& s : import.Sightings) named.push_back(Flattened(StateOf(import, s)));
    KeepOnePerPosition(named);
    KeepBaselineByPosition();
    session.Baseline = Overlaid(session.Baseline, named);
    session.BaselineByPosition = true;
  }
  session.Steps.emplace_back(std::move(import));
}

void CatalogueSaved() {
  if (!session.Active) return;
  NoteHandEdits(true);
  try {
    // Nothing done and nothing changed: the history has nothing to learn.
    if (NothingToRecord()) return;
    if (session.Steps.empty() && IsKnown(FingerprintOfList(), true)) return;
    // The imports collected nothing: the history stays as it is, and the next start that
    // can write records the difference.
    if (!session.Unkept.empty()) {
      Warn(session.Unkept);
      return;
    }
    std::unique_ptr<Database> db = OpenForWriting(SessionNotRecorded);
    if (!db) return;
    WriteSession(*db);
    session.Steps.clear();
  } catch (const NewerVersion&) {
    WarnNewer(SessionNotRecorded);
  } catch (const DatabaseError& error) {
    if (error.Corrupt()) MoveBrokenAside();
    WarnFailure(error, SessionNotRecorded);
  }
}

void EndSession() { session = Session(); }

}  // namespace history
