// The questions asked of the history: the events, one object's entries, the ship's track,
// what is new since an event, and each object's first and last sighting.
#include <algorithm>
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
    // One read transaction for the whole question: SQLite would otherwise take and leave
    // its locks for every statement.
    db->Execute("BEGIN");
    ask(*db);
    db->Execute("COMMIT");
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
    if (sightings.empty()) return;
    // The events the entries name: looked up one by one for a few, for many read in one
    // pass over the stretch of events they span.
    auto [low, high] = std::minmax_element(
        sightings.begin(), sightings.end(),
        [](const StoredSighting& a, const StoredSighting& b) { return a.Event < b.Event; });
    const int64_t first = low->Event;
    std::vector<Event> events(static_cast<size_t>(high->Event - first + 1));
    auto take = [&events, first](int64_t number, Statement& row, int column) {
      Event& e = events[static_cast<size_t>(number - first)];
      e.Number = number;
      e.Time = row.Text(column);
      e.Kind = KindOfEvent(row.Text(column + 1));
      e.File = row.Text(column + 2);
    };
    if (sightings.size() > 32) {
      Statement rows =
          db.Prepare("SELECT nr, time, kind, file FROM events WHERE nr BETWEEN ? AND ?");
      rows.Bind(1, first).Bind(2, high->Event);
      std::vector<bool> named(events.size(), false);
      for (const StoredSighting& s : sightings) named[static_cast<size_t>(s.Event - first)] = true;
      while (rows.Step())
        if (named[static_cast<size_t>(rows.Int(0) - first)]) take(rows.Int(0), rows, 1);
    } else {
      Statement row = db.Prepare("SELECT time, kind, file FROM events WHERE nr = ?");
      for (const StoredSighting& s : sightings) {
        row.Bind(1, s.Event);
        if (row.Step()) take(s.Event, row, 0);
        row.Reset();
      }
    }
    entries.reserve(sightings.size());
    // An event names a position once, so each is handed on, not copied; should one come
    // twice, the second gets a copy of the first entry's.
    std::vector<size_t> handedTo(events.size(), SIZE_MAX);
    for (const StoredSighting& s : sightings) {
      const auto index = static_cast<size_t>(s.Event - first);
      ObjectEntry& entry = entries.emplace_back();
      if (handedTo[index] == SIZE_MAX) {
        entry.Of = std::move(events[index]);
        handedTo[index] = entries.size() - 1;
      } else {
        entry.Of = entries[handedTo[index]].Of;
      }
      entry.Of.Number = s.Event;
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
    const std::vector<SightingBrief> briefs = BriefsByPosition(db);
    for (size_t from = 0; from < briefs.size();) {
      const SightingBrief& at = briefs[from];
      int64_t first = at.Event;
      size_t to = from + 1;
      for (; to < briefs.size() && briefs[to].X == at.X && briefs[to].Y == at.Y &&
             briefs[to].Z == at.Z;
           ++to)
        first = std::min(first, briefs[to].Event);
      if (first >= since) found.push_back({at.X, at.Y, at.Z});
      from = to;
    }
  });
  return found;
}

std::vector<PositionSummary> Summaries() {
  std::vector<PositionSummary> summaries;
  Asking([&](Database& db) {
    std::map<int64_t, std::pair<std::string, std::string>> events;  // time, source
    Statement eventRows = db.Prepare("SELECT nr, time, kind, file FROM events");
    while (eventRows.Step()) {
      const std::string file = eventRows.Text(3);
      events[eventRows.Int(0)] = {eventRows.Text(1), file.empty() ? eventRows.Text(2) : file};
    }
    // First and last by the order things happened, which within one session may differ
    // from the order of the events' numbers; a deletion is no sighting.
    const std::vector<SightingBrief> briefs = BriefsByPosition(db);
    summaries.reserve(briefs.size() / 2);
    for (size_t from = 0; from < briefs.size();) {
      const SightingBrief& at = briefs[from];
      const SightingBrief* first = nullptr;
      const SightingBrief* last = nullptr;
      size_t to = from;
      for (; to < briefs.size() && briefs[to].X == at.X && briefs[to].Y == at.Y &&
             briefs[to].Z == at.Z;
           ++to) {
        const SightingBrief& s = briefs[to];
        if (s.What == Outcome::Deleted) continue;
        if (!first || s.Order < first->Order) first = &s;
        if (!last || s.Order > last->Order) last = &s;
      }
      from = to;
      if (!first) continue;
      ObjectSummary& summary = summaries.emplace_back(PositionSummary{{at.X, at.Y, at.Z}, {}}).Seen;
      summary.FirstEvent = first->Event;
      summary.LastEvent = last->Event;
      summary.FirstTime = events[summary.FirstEvent].first;
      summary.LastTime = events[summary.LastEvent].first;
      summary.LastSource = events[summary.LastEvent].second;
    }
  });
  return summaries;
}

}  // namespace history
