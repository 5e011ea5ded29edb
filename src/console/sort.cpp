// The sort menu, where the user arranges five criteria and the kind order, and the sort of
// the list by them.
#include "console/sort.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "store/data_file.h"
#include "toolkit/reference_point.h"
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

constexpr uint8_t DefaultCriteria[5] = {0, 1, 3, 5, 7};
constexpr store::ObjectKind DefaultKindOrder[9] = {0, 1, 3, 4, 5, 2, 6, 7, 8};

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

// What the criteria compare of one object, worked out once per object.
struct SortKey {
  int32_t X = 0, Y = 0, Z = 0;
  int KindPosition = 0;
  double Distance = 0;
};

// Position of a kind in KindOrder; a stored kind outside 0..8 sorts behind all of them.
int KindPosition(store::ObjectKind kind) {
  for (int i = 0; i < store::KindCount; ++i)
    if (KindOrder[i] == kind) return i;
  return store::KindCount;
}

SortKey KeyOf(const store::SpaceObject& object, int32_t refX, int32_t refY, int32_t refZ) {
  return {object.X, object.Y, object.Z, KindPosition(object.Kind),
          DistanceFrom(object, refX, refY, refZ)};
}

// Three-way answer of one criterion: positive when a must come after b, 0 when equal.
template <class T>
int Order(T a, T b) {
  return (a > b) - (a < b);
}

int CriterionOrder(uint8_t code, const SortKey& a, const SortKey& b) {
  switch (code) {
    case 0: return Order(a.KindPosition, b.KindPosition);
    case 1: return Order(a.X, b.X);
    case 2: return Order(b.X, a.X);
    case 3: return Order(a.Y, b.Y);
    case 4: return Order(b.Y, a.Y);
    case 5: return Order(a.Z, b.Z);
    case 6: return Order(b.Z, a.Z);
    // Distances sort as the menu texts say: "aufsteigend" puts the nearer object first.
    case 7: return Order(a.Distance, b.Distance);
    case 8: return Order(b.Distance, a.Distance);
    default: return 0;
  }
}

// True when a must come after b: the first criterion that tells them apart decides.
// Every criterion is a total preorder on its key, so this is a strict weak ordering.
bool OutOfOrder(const SortKey& a, const SortKey& b) {
  for (uint8_t code : SortCriteria) {
    const int order = CriterionOrder(code, a, b);
    if (order != 0) return order > 0;
  }
  return false;
}

// One object of the sort: its key and the index of its copied contents.
struct SortEntry {
  SortKey Key;
  size_t Index = 0;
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
  std::copy(std::begin(DefaultCriteria), std::end(DefaultCriteria), SortCriteria);
  std::copy(std::begin(DefaultKindOrder), std::end(DefaultKindOrder), KindOrder);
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

bool CompareObjects(const store::SpaceObject& a, const store::SpaceObject& b, int32_t refX,
                    int32_t refY, int32_t refZ) {
  return OutOfOrder(KeyOf(a, refX, refY, refZ), KeyOf(b, refX, refY, refZ));
}

// Gives the order that exchanging out-of-order neighbours until no pass exchanges any
// gives, in n log n: such exchanges never pass objects that no criterion tells apart and
// stop only when the list is ordered, which is what a stable sort by the same strict weak
// ordering yields, and that result is unique. The keys (distances included) are worked out
// once per object. Node contents move through records, so the links, the numbers and the
// fields a kind does not use stay in their nodes.
void SortObjects(store::SpaceObject* head, int32_t refX, int32_t refY, int32_t refZ) {
  if (head == nullptr || head->Next == nullptr) return;
  size_t count = 0;
  for (store::SpaceObject* p = head->Next; p != nullptr; p = p->Next) ++count;
  std::vector<store::ObjectRecord> contents;
  std::vector<SortEntry> entries;
  contents.reserve(count);
  entries.reserve(count);
  for (store::SpaceObject* p = head->Next; p != nullptr; p = p->Next) {
    store::ObjectRecord record{};
    store::ObjectToRecord(*p, record);
    entries.push_back({KeyOf(*p, refX, refY, refZ), contents.size()});
    contents.push_back(record);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
    return OutOfOrder(b.Key, a.Key);
  });
  store::SpaceObject* p = head->Next;
  for (size_t position = 0; position < entries.size(); ++position, p = p->Next)
    if (entries[position].Index != position)
      store::RecordToObject(contents[entries[position].Index], *p);
}

}  // namespace console
