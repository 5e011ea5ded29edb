// Writing the list's table in two passes over the list, so that its memory stays that of
// one row however long the list is.
#include "cli/list_table.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "cli/object_fields.h"
#include "store/object_sort.h"
#include "toolkit/toolkit.h"

namespace cli {

namespace {

constexpr int ColumnCount = 10;
constexpr int NameColumn = 8;
// Columns whose values stand right-aligned (the numbers); the name is left-aligned.
constexpr bool RightAligned[ColumnCount] = {true, false, true, true,  true,
                                            true, true,  true, false, true};

// A field the object's kind does not use, as the browser's "--".
constexpr std::string_view Missing = "--";

// The distance as the browser writes it (its rounding, the exponent form from 10^9 on),
// without the blanks that fill its column.
std::string ListDistance(const store::SpaceObject& object, const Point& reference) {
  std::string text =
      console::RealToStr(store::DistanceFrom(object, reference.X, reference.Y, reference.Z), 1, 2);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// One row's cells: numbers as they are, texts as views that live as long as the row.
struct Row {
  std::string_view Kind;
  std::string Name;      // UTF-8
  size_t NameWidth = 0;  // in characters on the screen
  std::string Distance;
  int64_t Numbers[ColumnCount] = {};
  bool Present[ColumnCount] = {};
};

Row RowOf(const store::SpaceObject& object, const Point& reference, bool withTexts) {
  const ObjectFields f = FieldsOf(object);
  Row row;
  const int64_t numbers[] = {f.Number, 0,  f.X,
                             f.Y,      f.Z, f.Planets.value_or(0),
                             f.Moons.value_or(0), f.Stars.value_or(0)};
  const bool present[] = {true, true, true, true, true, f.Planets.has_value(),
                          f.Moons.has_value(), f.Stars.has_value()};
  std::copy(std::begin(numbers), std::end(numbers), row.Numbers);
  std::copy(std::begin(present), std::end(present), row.Present);
  row.Kind = store::KindCode(object.Kind);
  // Code page 437 has one byte a character, so the name's width is its stored length.
  const bool named = store::FieldsOfKind(object.Kind).Name;
  row.NameWidth = named ? object.Name.size() : Missing.size();
  row.Distance = ListDistance(object, reference);
  if (withTexts) row.Name = named ? Utf8(object.Name) : std::string(Missing);
  return row;
}

size_t DigitsOf(int64_t number) {
  char text[24];
  return static_cast<size_t>(std::to_chars(text, text + sizeof text, number).ptr - text);
}

size_t WidthOf(const Row& row, int column) {
  switch (column) {
    case 1: return row.Kind.size();
    case NameColumn: return row.NameWidth;
    case 9: return row.Distance.size();
    default: return row.Present[column] ? DigitsOf(row.Numbers[column]) : Missing.size();
  }
}

void WriteCell(const Row& row, int column, OutputStream& out) {
  switch (column) {
    case 1: out << row.Kind; break;
    case NameColumn: out << row.Name; break;
    case 9: out << row.Distance; break;
    default:
      if (row.Present[column])
        out.Number(row.Numbers[column]);
      else
        out << Missing;
  }
}

bool Shown(const store::SpaceObject& object, const std::vector<bool>& shown) {
  return object.Kind >= store::KindCount || shown[object.Kind];
}

}  // namespace

void WriteListTable(const store::SpaceObject* head, const std::vector<bool>& shown,
                    const Point& reference, OutputStream& out) {
  size_t widths[ColumnCount] = {};
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    if (!Shown(*p, shown)) continue;
    const Row row = RowOf(*p, reference, false);
    for (int c = 0; c < ColumnCount; ++c) widths[c] = std::max(widths[c], WidthOf(row, c));
  }
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    if (!Shown(*p, shown)) continue;
    const Row row = RowOf(*p, reference, true);
    for (int c = 0; c < ColumnCount; ++c) {
      if (c > 0) out << "  ";
      const size_t padding = widths[c] - WidthOf(row, c);
      if (RightAligned[c]) out.Pad(padding);
      WriteCell(row, c, out);
      if (!RightAligned[c]) out.Pad(padding);
    }
    out << '\n';
  }
}

}  // namespace cli
