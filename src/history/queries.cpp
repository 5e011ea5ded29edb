// The questions asked of the history: the events, one object's entries, the ship's track,
// what is new since an event, and each object's first and last sighting.
#include <map>

#include "history/database.h"
#include "history/history.h"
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

Outcome OutcomeFromText(const std::string& text) {
  for (Outcome o : {Outcome::New, Outcome::Refined, Outcome::Unchanged, Outcome::Changed})
    if (text == OutcomeName(o)) return o;
  return Outcome::Deleted;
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
    Statement rows = db.Prepare(
        "SELECT s.event, e.time, e.kind, e.file, s.kind, s.planets, s.moons, s.stars, s.name, "
        "s.outcome FROM sightings s JOIN events e ON e.nr = s.event "
        "WHERE s.x = ? AND s.y = ? AND s.z = ? ORDER BY s.rowid");
    rows.Bind(1, x).Bind(2, y).Bind(3, z);
    while (rows.Step()) {
      ObjectEntry& entry = entries.emplace_back();
      entry.Of.Number = rows.Int(0);
      entry.Of.Time = rows.Text(1);
      entry.Of.Kind = KindOfEvent(rows.Text(2));
      entry.Of.File = rows.Text(3);
      ObjectState& s = entry.State;
      s.X = x;
      s.Y = y;
      s.Z = z;
      s.Kind = KindFromText(rows.Text(4));
      if (s.Kind == store::KindPS) {
        s.PlanetsOrStars = static_cast<int16_t>(rows.Int(5));
        s.Moons = static_cast<int16_t>(rows.Int(6));
        if (!platform::Utf8ToCp437(rows.Text(8), s.Name)) s.Name = rows.Text(8);
      } else if (s.Kind == store::KindOP) {
        s.PlanetsOrStars = static_cast<int16_t>(rows.Int(7));
      }
      entry.What = OutcomeFromText(rows.Text(9));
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
    // One pass over the position index; an index by event as well would make every
    // import's record slower for the sake of this one question.
    Statement rows =
        db.Prepare("SELECT x, y, z FROM sightings GROUP BY x, y, z HAVING min(event) >= ?1");
    rows.Bind(1, since);
    while (rows.Step())
      found.push_back({static_cast<int32_t>(rows.Int(0)), static_cast<int32_t>(rows.Int(1)),
                       static_cast<int32_t>(rows.Int(2))});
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
    // First and last by the order things happened (rowid), which within one session may
    // differ from the order of the events' numbers; a deletion is no sighting.
    Statement rows = db.Prepare(
        "SELECT g.x, g.y, g.z, f.event, l.event FROM (SELECT x, y, z, min(rowid) AS first, "
        "max(rowid) AS last FROM sightings WHERE outcome <> 'gelöscht' GROUP BY x, y, z) g "
        "JOIN sightings f ON f.rowid = g.first JOIN sightings l ON l.rowid = g.last");
    while (rows.Step()) {
      ObjectSummary& s =
          summaries[{static_cast<int32_t>(rows.Int(0)), static_cast<int32_t>(rows.Int(1)),
                     static_cast<int32_t>(rows.Int(2))}];
      s.FirstEvent = rows.Int(3);
      s.LastEvent = rows.Int(4);
      s.FirstTime = events[s.FirstEvent].first;
      s.LastTime = events[s.LastEvent].first;
      s.LastSource = events[s.LastEvent].second;
    }
  });
  return summaries;
}

}  // namespace history
