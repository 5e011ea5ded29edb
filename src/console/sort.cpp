// The sort menu, where the user arranges five criteria and the kind order, and the sort of
// the list by them (the store's sort with the menu's settings).
#include "console/sort.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "toolkit/toolkit.h"

namespace console {

// The five criterion codes in falling priority.
uint8_t SortCriteria[5] = {0, 1, 3, 5, 7};
// The kinds in the order in which the criterion "Kennung" puts them.
store::ObjectKind KindOrder[9] = {0, 1, 3, 4, 5, 2, 6, 7, 8};
// The highlighted menu line: 1..5 the criteria, 6..14 the kind positions.
int SortMenuCursor = 1;

namespace {

using enum platform::Color;

constexpr int CriterionLines = 5;
constexpr int LastMenuLine = 14;

// The menu texts of the criterion codes 0..8.
const char* const SortCriterionNames[9] = {
    "Kennung",
    "X-Koordinate (aufsteigend)",
    "X-Koordinate (absteigend)",
    "Y-Koordinate (aufsteigend)",
    "Y-Koordinate (absteigend)",
    "Z-Koordinate (aufsteigend)",
    "Z-Koordinate (absteigend)",
    "Entfernung zum Bezugspunkt (aufsteigend)",
    "Entfernung zum Bezugspunkt (absteigend)",
};

// The menu texts of the kinds, by ObjectKind.
const char* const KindOrderNames[store::KindCount] = {
    "PS (Planetensysteme)",
    "OP (Sternensysteme ohne Planeten)",
    "BH (Black Holes)",
    "SN (Supernovae)",
    "NE (Neutronensterne)",
    "GS (Gas- und Staubwolken)",
    "UM (unbekannte Masse)",
    "US (unbekanntes System)",
    "MH (Mega Black Holes)",
};

void DrawMenuLine(int line, int number, const char* text) {
  const uint8_t bg = SortMenuCursor == line ? Blue : Black;
  SetColors(LightGreen, bg);
  platform::Write(IntToStr(number) + ". : ");
  SetColors(LightBlue, bg);
  platform::Write(text);
  platform::WriteLn();
}

void DrawSortMenu() {
  SetColors(LightRed, Black);
  platform::ClrScr();
  platform::WriteLn("Sortiermen\x81");
  SetColors(LightGreen, Black);
  platform::WriteLn();
  platform::WriteLn("Sortieren nach");
  for (int p = 1; p <= CriterionLines; ++p)
    DrawMenuLine(p, p, SortCriterionNames[SortCriteria[p - 1]]);
  SetColors(LightGreen, Black);
  platform::WriteLn();
  platform::WriteLn("Kennung in folgender Reihenfolge sortieren");
  platform::WriteLn("(MH mit Koordinaten 0/0/0 immer an erster Stelle)");
  for (int q = CriterionLines + 1; q <= LastMenuLine; ++q)
    DrawMenuLine(q, q - CriterionLines, KindOrderNames[KindOrder[q - CriterionLines - 1]]);
}

// Exchanges the entry on the cursor's line with the one on the line above (Up) or below.
void MoveEntry(bool up) {
  const int line = SortMenuCursor;
  const int other = up ? line - 1 : line + 1;
  const bool criteria = line <= CriterionLines;
  // The first line of each block cannot move up, the last of each block not down.
  if (criteria ? (other < 1 || other > CriterionLines)
               : (other <= CriterionLines || other > LastMenuLine))
    return;
  if (criteria)
    std::swap(SortCriteria[line - 1], SortCriteria[other - 1]);
  else
    std::swap(KindOrder[line - CriterionLines - 1], KindOrder[other - CriterionLines - 1]);
  SortMenuCursor = other;
}

// Turns a rising criterion into the falling one and back; "Kennung" has no direction.
void FlipDirection() {
  if (SortMenuCursor > CriterionLines) return;
  uint8_t& code = SortCriteria[SortMenuCursor - 1];
  if (code == 0) return;
  code = (code % 2 == 1) ? static_cast<uint8_t>(code + 1) : static_cast<uint8_t>(code - 1);
}

}  // namespace

void InitSortModule() {
  const store::SortOrder defaults;
  std::copy(defaults.Criteria.begin(), defaults.Criteria.end(), SortCriteria);
  std::copy(defaults.Kinds.begin(), defaults.Kinds.end(), KindOrder);
  SortMenuCursor = 1;
}

void SortMenu() {
  for (;;) {
    DrawSortMenu();
    WaitKey();
    if (LastKeyExtended) {
      if (LastKey == platform::scan::Down)
        SortMenuCursor = std::min(SortMenuCursor + 1, LastMenuLine);
      if (LastKey == platform::scan::Up) SortMenuCursor = std::max(SortMenuCursor - 1, 1);
      continue;
    }
    if (LastKey == platform::ascii::Esc) break;
    if (LastKey == '+') MoveEntry(true);
    if (LastKey == '-') MoveEntry(false);
    if (LastKey == ' ') FlipDirection();
  }
  // Keeps the browser from taking the Esc that left the menu as a wish to quit.
  LastKey = '#';
}

store::SortOrder MenuSortOrder() {
  store::SortOrder order;
  std::copy(std::begin(SortCriteria), std::end(SortCriteria), order.Criteria.begin());
  std::copy(std::begin(KindOrder), std::end(KindOrder), order.Kinds.begin());
  return order;
}

bool CompareObjects(const store::SpaceObject& a, const store::SpaceObject& b, int32_t refX,
                    int32_t refY, int32_t refZ) {
  return store::CompareObjects(a, b, MenuSortOrder(), refX, refY, refZ);
}

void SortObjects(store::SpaceObject* head, int32_t refX, int32_t refY, int32_t refZ) {
  store::SortObjects(head, MenuSortOrder(), refX, refY, refZ);
}

}  // namespace console
