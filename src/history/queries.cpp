// The questions asked of the history: the events, one object's entries, the ship's track,
// what is new since an event, and each object's first and last sighting.
#include <map>

#include "history/database.h"
#include "history/history.h"
#include "history/packs.h"
#include "history/session.h"
#include "platform/cp437.h"

namespace history {

namespace {

constexpr std::string_view NotRead = "er kann nicht gelesen werden";

// The history opened for reading, or none: missing, or unusable (with a warning).
std::unique_ptr<Database> OpenForReading() {
  try {
    return Database::Open(DatabasePath(), Database::Purpose::Reading);
  } catch (const NewerVersion&) {
    Warn("Der Verlauf " + ShownDatabaseName() +
         " stammt von einem neueren Sternkat; dieser kann ihn nicht lesen.");
  } catch (const DatabaseError& error) {
    WarnFailure(error, NotRead);
  }
  return nullptr;
}

EventKind KindOfEvent(const std::string& text) {
  for (EventKind kind : {EventKind::Report, EventKind::Exchange, EventKind::Hand})
    if (text == EventKindName(kind)) return kind;
  return EventKind::Outside;
}

// Runs Ask on the history; a failure on the way is a warning and leaves what was read.
template <typename Ask>
void Asking(Ask ask) {
  std::unique_ptr<Database> db = OpenForReading();
  if (!db) return;
  try {
    ask(*db);
  } catch (const DatabaseError& error) {
    WarnFailure(error, NotRead);
  }
}

}  // namespace

bool HistoryExists() { return OpenForReading() != nullptr; }

std::vector<Event> Events() {
  std::vector<Event> events;
  Asking([&](Database& db) {
    Statement rows = db.Prepare(
        "SELECT nr, time, kind, file, size, sha256, repeat_of, new, refined, unchanged, "
        "changed, deleted FROM events ORDER BY nr");
    while (rows.Step()) {
      Event& e = events.emplace_back();
      e.Number = rows.Int(0);
      e.Time = rows.Text(1);
      e.Kind = KindOfEvent(rows.Text(2));
      e.File = rows.Text(3);
      e.Size = rows.Int(4);
      e.Sha256 = rows.Text(5);
      e.RepeatOf = rows.Int(6);
      e.New = rows.Int(7);
      e.Refined = rows.Int(8);
      e.Unchanged = rows.Int(9);
      e.Changed = rows.Int(10);
      e.Deleted = rows.Int(11);
    }
  });
  return events;
}

std::vector<ObjectEntry> ObjectHistory(int32_t x, int32_t y, int32_t z) {
  std::vector<ObjectEntry> entries;
  Asking([&](Database& db) {
    const std::vector<StoredSighting> sightings = SightingsAt(db, x, y, z);
    Statement eventRow = db.Prepare("SELECT time, kind, file FROM events WHERE nr = ?");
    for (const StoredSighting& s : sightings) {
      ObjectEntry& entry = entries.emplace_back();
      entry.Of.Number = s.Event;
      eventRow.Bind(1, s.Event);
      if (eventRow.Step()) {
        entry.Of.Time = eventRow.Text(0);
        entry.Of.Kind = KindOfEvent(eventRow.Text(1));
        entry.Of.File = eventRow.Text(2);
      }
      eventRow.Reset();
      entry.State = s.State;
      entry.What = s.What;
    }
  });
  return entries;
}

std::vector<TrackPoint> Track() {
  std::vector<TrackPoint> track;
  Asking([&](Database& db) {
    Statement rows = db.Prepare(
        "SELECT t.event, e.time, e.file, t.x, t.y, t.z FROM track t JOIN events e "
        "ON e.nr = t.event ORDER BY t.event, t.step");
    while (rows.Step())
      track.push_back({rows.Int(0), rows.Text(1), rows.Text(2), static_cast<int32_t>(rows.Int(3)),
                       static_cast<int32_t>(rows.Int(4)), static_cast<int32_t>(rows.Int(5))});
  });
  return track;
}

std::optional<int64_t> LastImportEvent() {
  std::optional<int64_t> last;
  Asking([&](Database& db) {
    Statement row = db.Prepare("SELECT max(nr) FROM events WHERE kind IN ('Bericht', 'Austausch')");
    if (row.Step() && !row.IsNull(0)) last = row.Int(0);
  });
  return last;
}

std::vector<exchange::Coordinates> FirstSeenSince(int64_t since) {
  std::vector<exchange::Coordinates> found;
  Asking([&](Database& db) {
    std::unordered_map<exchange::Coordinates, int64_t, exchange::CoordinatesHash> firstEvent;
    for (const StoredSighting& s : AllSightings(db)) {
      auto [at, first] = firstEvent.try_emplace({s.State.X, s.State.Y, s.State.Z}, s.Event);
      if (!first && s.Event < at->second) at->second = s.Event;
    }
    for (const auto& [at, event] : firstEvent)
      if (event >= since) found.push_back(at);
  });
  return found;
}

std::unordered_map<exchange::Coordinates, ObjectSummary, exchange::CoordinatesHash> Summaries() {
  std::unordered_map<exchange::Coordinates, ObjectSummary, exchange::CoordinatesHash> summaries;
  Asking([&](Database& db) {
    std::map<int64_t, std::pair<std::string, std::string>> events;  // time, source
    Statement eventRows = db.Prepare("SELECT nr, time, kind, file FROM events");
    while (eventRows.Step()) {
      const std::string file = eventRows.Text(3);
      events[eventRows.Int(0)] = {eventRows.Text(1), file.empty() ? eventRows.Text(2) : file};
    }
    // First and last by the order things happened, which within one session may differ
    // from the order of the events' numbers; a deletion is no sighting.
    struct Seen {
      int64_t FirstOrder = INT64_MAX, FirstEvent = 0, LastOrder = 0, LastEvent = 0;
    };
    std::unordered_map<exchange::Coordinates, Seen, exchange::CoordinatesHash> seen;
    for (const StoredSighting& s : AllSightings(db)) {
      if (s.What == Outcome::Deleted) continue;
      Seen& at = seen[{s.State.X, s.State.Y, s.State.Z}];
      if (s.Order < at.FirstOrder) {
        at.FirstOrder = s.Order;
        at.FirstEvent = s.Event;
      }
      if (s.Order > at.LastOrder) {
        at.LastOrder = s.Order;
        at.LastEvent = s.Event;
      }
    }
    summaries.reserve(seen.size());
    for (const auto& [at, first] : seen) {
      ObjectSummary& s = summaries[at];
      s.FirstEvent = first.FirstEvent;
      s.LastEvent = first.LastEvent;
      s.FirstTime = events[s.FirstEvent].first;
      s.LastTime = events[s.LastEvent].first;
      s.LastSource = events[s.LastEvent].second;
    }
  });
  return summaries;
}

}  // namespace history
