// V's window: what the history knows of the current object.
#include "console/history_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "history/history.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;

// Edges are inclusive, so the width is 77 - 4 + 1 = 74 columns and the height 14 rows. Without
// warnings the longest text takes 3 + 2 + 2 + 5 = 12 rows, which leaves the bottom row to the Esc
// prompt.
constexpr int Left = 4, Top = 6, Right = 77, Bottom = 19;
constexpr size_t Width = Right - Left + 1;
constexpr size_t EntriesShown = 5;

// A text of the history (UTF-8) for the screen (code page 437).
std::string ForScreen(const std::string& utf8) {
  std::string shown;
  // If the conversion reports failure, the text is shown with its bytes unchanged.
  return platform::Utf8ToCp437(utf8, shown) ? shown : utf8;
}

// 2026-12-26T07:30:15Z as 26.12.2026 07:30.
std::string ShortTime(const std::string& utc) {
  // The minutes end at character 16; a shorter text is returned as it is, because substr throws
  // when its start lies past the end.
  if (utc.size() < 16) return utc;
  return utc.substr(8, 2) + "." + utc.substr(5, 2) + "." + utc.substr(0, 4) + " " +
         utc.substr(11, 5);
}

std::string SourceOf(const history::Event& event) {
  return ForScreen(event.File.empty() ? std::string(history::EventKindName(event.Kind))
                                      : event.File);
}

// Cuts to 73 characters, so that a line never fills the last column of its row.
std::string Line(const std::string& text) { return text.substr(0, Width - 1); }

std::vector<std::string> WindowLines(const store::SpaceObject& object) {
  const std::string position =
      IntToStr(object.X) + "/" + IntToStr(object.Y) + "/" + IntToStr(object.Z);
  std::vector<std::string> lines = {"Verlauf von " + position, RepeatStr("-", 20), ""};
  if (!history::Available()) {
    lines.push_back("Dieser Sternkat f\x81hrt keinen Verlauf (ohne SQLite gebaut oder");
    lines.push_back("STERNKAT_VERLAUF=aus).");
    return lines;
  }
  const std::vector<history::ObjectEntry> entries =
      history::ObjectHistory(object.X, object.Y, object.Z);
  // Whatever kept the history from being read is said here, in the window.
  for (const std::string& warning : history::TakeWarnings()) {
    // Converted before it is cut, since a cut through UTF-8 could split a character. A text of 100
    // characters gives rows of 73 and 27.
    const std::string text = ForScreen(warning);
    for (size_t at = 0; at < text.size(); at += Width - 1)
      lines.push_back(text.substr(at, Width - 1));
  }
  if (entries.empty()) {
    lines.push_back("Der Verlauf verzeichnet hier nichts.");
    return lines;
  }
  const history::ObjectEntry* first = nullptr;
  const history::ObjectEntry* last = nullptr;
  for (const history::ObjectEntry& e : entries) {
    // A deletion is no sighting. If there are only deletions, both pointers stay null and the two
    // sighting lines are left out, but the events are still listed.
    if (e.What == history::Outcome::Deleted) continue;
    if (!first) first = &e;
    last = &e;
  }
  if (first) {
    lines.push_back("Erstmals gesehen: " + ShortTime(first->Of.Time) + "  " + SourceOf(first->Of));
    lines.push_back("Zuletzt gesehen:  " + ShortTime(last->Of.Time) + "  " + SourceOf(last->Of));
  }
  lines.push_back("");
  lines.push_back("Die letzten Ereignisse:");
  // With 8 entries the list starts at index 3; with 5 or fewer the comparison keeps the unsigned
  // subtraction from wrapping.
  const size_t from = entries.size() > EntriesShown ? entries.size() - EntriesShown : 0;
  for (size_t i = from; i < entries.size(); ++i) {
    const history::ObjectEntry& e = entries[i];
    std::string what = ForScreen(std::string(history::OutcomeName(e.What)));
    lines.push_back(IntToStr(static_cast<int32_t>(e.Of.Number)) + "  " + ShortTime(e.Of.Time) +
                    "  " + what + " " + std::string(store::KindCode(e.State.Kind)) + "  " +
                    SourceOf(e.Of));
  }
  return lines;
}

}  // namespace

void ShowObjectHistory(const store::SpaceObject& object) {
  const std::vector<std::string> lines = WindowLines(object);
  platform::Window(Left, Top, Right, Bottom);
  SetColors(Black, Cyan);
  platform::ClrScr();
  for (const std::string& line : lines) platform::WriteLn(Line(line));
  // Coordinates count from the window's corner: column 56, row 14.
  platform::GotoXY(static_cast<uint8_t>(Width - 18), static_cast<uint8_t>(Bottom - Top + 1));
  platform::Write(
      "Esc: zur\x81"
      "ck");
  // Later drawing uses whole-screen coordinates again.
  platform::Window(1, 1, platform::ScreenColumns, platform::ScreenRows);
  do {
    // Extended keys are passed over, as their scan code could also be 27.
    WaitKey();
  } while (LastKeyExtended || LastKey != 27);
}

void ImportExchangeFileRecorded() {
  history::RecordedImport(platform::FindOwnFile(exchange::ExchangeFileName),
                          history::FileKind::Exchange, [] { exchange::ImportExchangeFile(); });
}

}  // namespace console
