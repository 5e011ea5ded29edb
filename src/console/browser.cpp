// The object browser: the main screen with the table of objects around the current one,
// the column header, the legend with the reference point and the kind filter, the intro
// window, the navigation keys and the quit confirmation. Every other key goes to the
// browser commands.
#include "console/browser.h"

#include <string>

#include "console/browser_commands.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "toolkit/program_texts.h"
#include "toolkit/reference_point.h"
#include "toolkit/text_effects.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;
constexpr int CurrentRow = 12;
constexpr int RowsAround = 10;

bool IsShown(const store::SpaceObject& object) { return store::IsKindVisible(object.Kind); }

// The first visible node after P, or none.
store::SpaceObject* NextVisible(store::SpaceObject* p) {
  for (p = p->Next; p != nullptr; p = p->Next) {
    if (IsShown(*p)) return p;
  }
  return nullptr;
}

// The first node before P that is visible or is the head, or none when P is the head.
store::SpaceObject* PrevVisibleOrHead(store::SpaceObject* p) {
  for (p = p->Prev; p != nullptr; p = p->Prev) {
    if (IsShown(*p) || p->Prev == nullptr) return p;
  }
  return nullptr;
}

// Draws one row in the colours the row calls for: red on blue for the reference object.
void DrawListRow(const store::SpaceObject& object, int row) {
  if (&object == RefObject) {
    SetColors(Red, Blue);
    DrawObjectRow(object, row);
    SetColors(LightGrey, Blue);
  } else {
    DrawObjectRow(object, row);
  }
}

void DrawList() {
  ClearListArea();
  SetColors(CurrentObject == RefObject ? LightRed : White, LightBlue);
  DrawObjectRow(*CurrentObject, CurrentRow);
  SetColors(LightGrey, Blue);

  store::SpaceObject* below = NextVisible(CurrentObject);
  store::SpaceObject* above = PrevVisibleOrHead(CurrentObject);
  for (int i = 1; i <= RowsAround; ++i) {
    if (below != nullptr) {
      DrawListRow(*below, CurrentRow + i);
      below = NextVisible(below);
    } else {
      WriteAt(1, CurrentRow + i, std::string(60, ' '));
    }
    if (above != nullptr) {
      DrawListRow(*above, CurrentRow - i);
      above = PrevVisibleOrHead(above);
    } else {
      ClearRow(CurrentRow - i);
    }
  }
}

// The intro window, written line by line with the sweeping band; a key pressed while it
// is drawn cuts the remaining lines short and becomes the browser's first command.
void ShowIntro() {
  platform::Window(7, 5, 73, 20);
  SetColors(Blue, LightGreen);
  platform::ClrScr();
  SweepInWindow = true;
  const std::string lines[] = {
      "S  T  E  R  N  K  A  T",
      "------------------------",
      std::string("von ") + ProgramAuthor,
      "",
      "Sternkat ist ein Hilfsprogramm f\x81r",
      "O R V I X",
      std::string("die SF-Weltraumsimulation von ") + GameAuthor,
      "",
      "Wenn Sie Schwierigkeiten mit der Bedienung dieses",
      "Programmes haben",
      // Split only to end the escape before the hex digit c.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "dr\x81"
      "cken Sie F1 um die Hilfe an zu zeigen",
      "",
      "Viel Spa\xE1!",
      "",
      "Dies ist Version " + RealToStr(ProgramVersion, 1, 3) + " vom " + ProgramDate,
  };
  for (const std::string& line : lines) {
    if (line.empty()) {
      platform::WriteLn();
    } else {
      SweepLine(line, true);
    }
  }
  SweepInWindow = false;
  platform::Window(1, 1, platform::ScreenColumns, platform::ScreenRows);
}

// The object a page of RowsAround visible objects away from P, down the list when Forward,
// or the last visible one reached on the way. Hidden objects are walked over without being
// counted; a hidden head is not stopped on.
store::SpaceObject* PageFrom(store::SpaceObject* p, bool forward) {
  store::SpaceObject* reached = p;
  int passed = 0;
  for (p = forward ? p->Next : p->Prev; p != nullptr && passed < RowsAround;
       p = forward ? p->Next : p->Prev) {
    if (IsShown(*p)) {
      reached = p;
      ++passed;
    }
  }
  return reached;
}

// Moves CurrentObject for a navigation key; false when the key is none.
bool Navigate(uint8_t scanCode) {
  store::SpaceObject*& current = CurrentObject;
  switch (scanCode) {
    case platform::scan::Up: {
      store::SpaceObject* p = current->Prev;
      while (p != nullptr && p->Prev != nullptr && !IsShown(*p)) p = p->Prev;
      if (p != nullptr) current = p;
      return true;
    }
    case platform::scan::Down: {
      if (store::SpaceObject* p = NextVisible(current)) current = p;
      return true;
    }
    case platform::scan::PgUp: current = PageFrom(current, false); return true;
    case platform::scan::PgDn: current = PageFrom(current, true); return true;
    case platform::scan::Home:
      while (current->Prev != nullptr) current = current->Prev;
      return true;
    case platform::scan::End:
      for (store::SpaceObject* p = NextVisible(current); p != nullptr; p = NextVisible(p)) {
        current = p;
      }
      return true;
    default:
      return false;
  }
}

// The box over the list that asks whether to quit; true on J.
bool ConfirmQuit() {
  SetColors(White, LightRed);
  const char* const lines[] = {"                   ", "     Programm      ",
                               "     beenden?      ", "                   ",
                               " (J)a oder (N)ein? ", "                   "};
  int row = 9;
  for (const char* line : lines) WriteAt(31, row++, line);
  WaitKey();
  if (!LastKeyExtended && UpCase(LastKey) == 'J') return true;
  LastKey = ' ';
  LastKeyExtended = false;
  return false;
}

}  // namespace

void DrawHeaderAndLegend() {
  SetColors(LightGreen, Black);
  ClearRow(1);
  platform::WriteLn("Nr  Kg x       y       z       Pl  Mn  Name                          Entfernung");
  const char* const legend[3] = {
      "X : 12345678  1:----Planetensystem  4:(SN)Supernova       7:(US)unbek. Stern",
      "Y :           2:----Sternensystem   5:(GS)Gas-/Staubwolke 8:(UM)unbek. Masse",
      "Z :           3:----Neutronenstern  6:(BH)Black Hole      9:(MH)Mega Black Hole"};
  for (int i = 0; i < 3; ++i) {
    ClearRow(23 + i);
    platform::Write(legend[i]);
  }

  SetColors(LightBlue, Black);
  WriteAt(5, 23, RealToStr(RefX, 9, 0));
  WriteAt(5, 24, RealToStr(RefY, 9, 0));
  WriteAt(5, 25, RealToStr(RefZ, 9, 0));

  // The markers stand in three columns, in the order of the digit keys.
  struct Marker {
    store::ObjectKind Kind;
    int Column, Row;
  };
  constexpr Marker Markers[store::KindCount] = {
      {store::KindPS, 17, 23}, {store::KindOP, 17, 24}, {store::KindNE, 17, 25},
      {store::KindSN, 39, 23}, {store::KindGS, 39, 24}, {store::KindBH, 39, 25},
      {store::KindUS, 61, 23}, {store::KindUM, 61, 24}, {store::KindMH, 61, 25}};
  for (const Marker& m : Markers) {
    const std::string text = store::KindVisible[m.Kind]
                                 ? "(" + std::string(store::KindCode(m.Kind)) + ")"
                                 : std::string("----");
    WriteAt(m.Column, m.Row, text);
  }

  SetColors(Yellow, Black);
  WriteAt(1, 23, "X");
  WriteAt(1, 24, "Y");
  WriteAt(1, 25, "Z");
  const int keyColumns[3] = {15, 37, 59};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      WriteAt(keyColumns[c], 23 + r, std::string(1, static_cast<char>('1' + 3 * c + r)));
    }
  }
}

void DrawObjectRow(const store::SpaceObject& object, int row) {
  ClearRow(row);
  // Each field starts at its column; a longer value runs on until the next field
  // written overwrites it.
  WriteAt(1, row, IntToStr(object.Number));
  WriteAt(5, row, std::string(store::KindCode(object.Kind)));
  WriteAt(8, row, IntToStr(object.X));
  WriteAt(16, row, IntToStr(object.Y));
  WriteAt(24, row, IntToStr(object.Z));
  WriteAt(70, row, DistanceColumnText(DistanceToReference(object)));
  switch (object.Kind) {
    case store::KindPS:
      WriteAt(32, row, IntToStr(object.PlanetsOrStars));
      WriteAt(36, row, IntToStr(object.Moons));
      // Names are at most 30 characters; a longer one would run over the distance.
      WriteAt(40, row, object.Name.substr(0, store::MaxNameLength));
      break;
    case store::KindOP:
      WriteAt(32, row, IntToStr(object.PlanetsOrStars) + "Stern" +
                           (object.PlanetsOrStars > 1 ? "e --" : "  --"));
      break;
    default:
      WriteAt(32, row, "--  --  --");
      break;
  }
}

void ClearListArea() {
  SetColors(LightGrey, Blue);
  for (int row = 2; row <= 22; ++row) {
    ClearRow(row);
  }
}

void BrowseObjects(store::SpaceObject* start) {
  DrawHeaderAndLegend();
  CurrentObject = start;
  for (;;) {
    DrawList();
    if (KeepTypeAhead) ShowIntro();
    WaitKey();
    // From now on every wait discards keys typed while the screen was redrawn, so
    // held-down keys do not pile up.
    KeepTypeAhead = false;
    if (!LastKeyExtended || !Navigate(LastKey)) HandleBrowserCommand();
    // An extended key whose scan code happens to be 27 is not Esc.
    if (LastKey == platform::ascii::Esc && !LastKeyExtended && ConfirmQuit()) break;
  }
  SetColors(White, Black);
}

}  // namespace console
