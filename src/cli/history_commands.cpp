// The questions to the history beside the catalogue: --verlauf (the events), --neu (the
// objects a turn brought), --objekt (one object's whole history) and --kurs (the ship's
// track).
#include <algorithm>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/history_fields.h"
#include "cli/list_table.h"
#include "cli/output.h"
#include "history/history.h"
#include "store/object_list.h"

namespace cli {

namespace {

// Every question first opens the catalogue: a catalogue changed elsewhere is recorded
// before the question is answered.
void OpenForQuestion(const CommandLine& line) {
  // Comes first, so that without a history the command ends in a UsageError before the catalogue
  // is touched.
  RequireHistory(line.Command);
  if (line.Command == "--neu")
    OpenCatalogue(line, false, true);  // its rows are the list's
  else
    CheckCatalogueForHistory(line);
}

std::string FileOf(const history::Event& event) { return event.File.empty() ? "-" : event.File; }

// An import counts refined and unchanged objects, any other event changed and deleted ones. An
// import with New 3, Refined 2, Unchanged 10 and RepeatOf 4 gives "3 neu, 2 verfeinert, 10
// unverändert (Wiederholung von 4)"; RepeatOf 0 means no repetition.
std::string CountsOf(const history::Event& e) {
  const bool import =
      e.Kind == history::EventKind::Report || e.Kind == history::EventKind::Exchange;
  std::string text = std::to_string(e.New) + " neu, ";
  text += import
              ? std::to_string(e.Refined) + " verfeinert, " + std::to_string(e.Unchanged) +
                    " unverändert"
              : std::to_string(e.Changed) + " geändert, " + std::to_string(e.Deleted) + " gelöscht";
  if (e.RepeatOf) text += " (Wiederholung von " + std::to_string(e.RepeatOf) + ")";
  return text;
}

// The kind name padded to the longest, "von außen".
std::string PaddedKind(history::EventKind kind) {
  std::string name(history::EventKindName(kind));
  // "von außen" has 9 characters but 10 bytes, as ß takes two in UTF-8. With its byte count, 9 -
  // width would wrap around to a huge size_t. The other names are measured in bytes, so a new one
  // must be ASCII and at most 9 long, or the 9s here must change.
  const size_t width = kind == history::EventKind::Outside ? 9 : name.size();
  return name + std::string(9 - width, ' ');
}

// PlanetsOrStars is one field with two meanings, so the kind decides which word follows the
// number; kinds other than these two show their code alone.
std::string StateText(const history::ObjectState& s) {
  std::string text(store::KindCode(s.Kind));
  if (s.Kind == store::KindPS)
    text += " " + std::to_string(s.PlanetsOrStars) + " Planeten, " + std::to_string(s.Moons) +
            " Monde, " + Utf8(s.Name);
  else if (s.Kind == store::KindOP)
    text += " " + std::to_string(s.PlanetsOrStars) + " Sterne";
  return text;
}

// What differs from the entry before, field by field. The fields are compared as they are
// and made into text only where they differ: an object seen thousands of times mostly
// shows no change.
std::string ChangesText(const history::ObjectState& before, const history::ObjectState& after) {
  std::string text;
  auto change = [&text](std::string_view name, const std::string& was, const std::string& is) {
    if (!text.empty()) text += ", ";
    text += name;
    text += ' ';
    text += was;
    text += " → ";
    text += is;
  };
  auto number = [](bool has, int value) { return has ? std::to_string(value) : std::string("--"); };
  if (store::KindCode(before.Kind) != store::KindCode(after.Kind))
    change("Art", std::string(store::KindCode(before.Kind)),
           std::string(store::KindCode(after.Kind)));
  // The kinds are checked along with the values because PlanetsOrStars changes its meaning with
  // the kind. From KindPS with 4 planets and 7 moons to KindOP with 4 stars the field stays 4, yet
  // the text must say "Planeten 4 → --", "Monde 7 → --" and "Sterne -- → 4".
  const bool wasPS = before.Kind == store::KindPS, isPS = after.Kind == store::KindPS;
  const bool wasOP = before.Kind == store::KindOP, isOP = after.Kind == store::KindOP;
  if (wasPS || isPS) {
    // A field one side lacks shows as "--" there; both lacking it is no change.
    if (wasPS != isPS || before.PlanetsOrStars != after.PlanetsOrStars)
      change("Planeten", number(wasPS, before.PlanetsOrStars), number(isPS, after.PlanetsOrStars));
    if (wasPS != isPS || before.Moons != after.Moons)
      change("Monde", number(wasPS, before.Moons), number(isPS, after.Moons));
    if (wasPS != isPS || before.Name != after.Name)
      change("Name", wasPS ? Utf8(before.Name) : "--", isPS ? Utf8(after.Name) : "--");
  }
  // Without the first test, a planetary system going from 4 to 5 planets would also be reported as
  // a change of stars.
  if ((wasOP || isOP) && (wasOP != isOP || before.PlanetsOrStars != after.PlanetsOrStars))
    change("Sterne", number(wasOP, before.PlanetsOrStars), number(isOP, after.PlanetsOrStars));
  return text;
}

}  // namespace

// Throws before any work is done; the caller passes the command or option that opens the message.
// --liste and --karte call it too, for their history options.
void RequireHistory(const std::string& what) {
  if (!history::Available())
    throw UsageError(what +
                     " braucht den Verlauf, und dieser Sternkat führt keinen (ohne SQLite "
                     "gebaut oder STERNKAT_VERLAUF=aus).");
}

int RunEvents(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--verlauf nimmt keine Dateien.");
  OpenForQuestion(line);
  const std::vector<history::Event> events = history::Events();
  // Asked for after the query, so that warnings the query itself raises are included.
  ReportHistoryWarnings();
  // The widest event number sets the column: with events 7 and 120 it is 3, and 7 gets two blanks
  // before it.
  size_t width = 1;
  for (const history::Event& e : events) width = std::max(width, std::to_string(e.Number).size());
  std::string text;
  for (const history::Event& e : events) {
    const std::string number = std::to_string(e.Number);
    text += std::string(width - number.size(), ' ') + number + "  " + ShownTime(e.Time) + "  " +
            PaddedKind(e.Kind) + "  " + FileOf(e) + "  " + CountsOf(e) + "\n";
  }
  WriteOutput("", text);
  return 0;
}

int RunNewObjects(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--neu nimmt keine Dateien.");
  int64_t since = 0;
  // Read before the catalogue is opened, so a bad number ends the call early.
  if (line.Has("--seit")) since = ParseNumber("--seit", line.Value("--seit"), 1, INT32_MAX);
  OpenForQuestion(line);
  if (!line.Has("--seit")) {
    const std::optional<int64_t> last = history::LastImportEvent();
    // INT64_MAX stands for "no import recorded yet": the query is then skipped, fresh stays empty
    // and the table has no rows.
    since = last ? *last : INT64_MAX;
  }
  // In the order of their coordinates.
  std::vector<exchange::Coordinates> fresh;
  if (since != INT64_MAX) fresh = history::FirstSeenSince(since);
  ReportHistoryWarnings();
  OutputStream out("");
  WriteListTable(
      store::ListHead, std::vector<bool>(store::KindCount, true), Point{}, out,
      [&fresh](const store::SpaceObject& p) {
        const auto key = std::tie(p.X, p.Y, p.Z);
        // The halving search relies on fresh being sorted by X, then Y, then Z, the order std::tie
        // compares in. It finds the first position not below the key, which may be a different
        // one, hence the equality test after it.
        const auto found = std::lower_bound(fresh.begin(), fresh.end(), key,
                                            [](const exchange::Coordinates& c, const auto& at) {
                                              return std::tie(c.X, c.Y, c.Z) < at;
                                            });
        // The element without a Prev, the head of the list, is left out even if its position is in
        // fresh. WriteListTable asks this twice per object, for the widths and for the writing, so
        // the answer must not change in between.
        return p.Prev && found != fresh.end() && std::tie(found->X, found->Y, found->Z) == key;
      });
  out.Finish();
  return 0;
}

int RunObjectHistory(const CommandLine& line) {
  if (line.Operands.size() != 1) throw UsageError("--objekt braucht die Koordinaten X,Y,Z.");
  const Point at = ParsePoint("--objekt", line.Operands[0]);
  OpenForQuestion(line);
  const std::vector<history::ObjectEntry> entries = history::ObjectHistory(at.X, at.Y, at.Z);
  ReportHistoryWarnings();
  // An unknown position is no error: the hint goes to standard error, standard output stays empty
  // and the result is 0.
  if (entries.empty())
    std::cerr << "sternkat: Hinweis: Bei " << at.X << "/" << at.Y << "/" << at.Z
              << " verzeichnet der Verlauf nichts.\n";
  std::string text;
  text.reserve(entries.size() * 96);
  // Points into entries, which is const and outlives the loop, so no state is copied. It is null
  // for the first line, which therefore shows no changes.
  const history::ObjectState* before = nullptr;
  for (const history::ObjectEntry& entry : entries) {
    // Appended piece by piece: an object seen thousands of times makes as many lines.
    text += std::to_string(entry.Of.Number);
    text += "  ";
    text += ShownTime(entry.Of.Time);
    text += "  ";
    text += PaddedKind(entry.Of.Kind);
    text += "  ";
    text += entry.Of.File.empty() ? std::string_view("-") : std::string_view(entry.Of.File);
    text += "  ";
    text += history::OutcomeName(entry.What);
    text += ": ";
    text += StateText(entry.State);
    if (before) {
      const std::string changes = ChangesText(*before, entry.State);
      if (!changes.empty()) text += "; " + changes;
    }
    text += "\n";
    before = &entry.State;
  }
  WriteOutput("", text);
  return 0;
}

// One line per point, in the order Track returns them, with the position as X/Y/Z.
int RunTrack(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--kurs nimmt keine Dateien.");
  OpenForQuestion(line);
  const std::vector<history::TrackPoint> track = history::Track();
  ReportHistoryWarnings();
  std::string text;
  for (const history::TrackPoint& p : track)
    text += std::to_string(p.Event) + "  " + ShownTime(p.Time) + "  " + p.File + "  " +
            std::to_string(p.X) + "/" + std::to_string(p.Y) + "/" + std::to_string(p.Z) + "\n";
  WriteOutput("", text);
  return 0;
}

}  // namespace cli
