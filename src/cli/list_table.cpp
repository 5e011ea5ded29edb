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
// The history's columns behind the distance, left-aligned.
constexpr int HistoryColumns = 3;
// Columns whose values stand right-aligned (the numbers); the name is left-aligned.
constexpr bool RightAligned[ColumnCount] = {true, false, true, true,  true,
                                            true, true,  true, false, true};

// A field the object's kind does not use, as the browser's "--".
constexpr std::string_view Missing = "--";

// The distance in the browser's own text, without the blanks that fill its column.
std::string ListDistance(const store::SpaceObject& object, const Point& reference) {
  std::string text = console::DistanceColumnText(
      store::DistanceFrom(object, reference.X, reference.Y, reference.Z));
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
  std::string Seen[HistoryColumns];  // first seen, last seen, source (UTF-8)
};

// Characters in a UTF-8 text: every byte but the continuation bytes.
size_t Utf8Width(std::string_view text) {
  size_t width = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

void AddHistory(Row& row, const store::SpaceObject& object, const SummaryMap& summaries) {
  const history::ObjectSummary* seen = SummaryOf(summaries, object);
  row.Seen[0] = seen ? ShownTime(seen->FirstTime) : std::string(Missing);
  row.Seen[1] = seen ? ShownTime(seen->LastTime) : std::string(Missing);
  row.Seen[2] = seen ? seen->LastSource : std::string(Missing);
}

Row RowOf(const store::SpaceObject& object, const Point& reference, bool withTexts) {
  const ObjectFields f = FieldsOf(object);
  Row row;
  const int64_t numbers[] = {f.Number, 0, f.X, f.Y, f.Z};
  std::copy(std::begin(numbers), std::end(numbers), row.Numbers);
  std::fill_n(row.Present, 5, true);
  // Planets, moons and stars: present where the kind has them.
  const std::optional<int> counts[] = {f.Planets, f.Moons, f.Stars};
  for (int c = 0; c < 3; ++c) {
    row.Numbers[5 + c] = counts[c].value_or(0);
    row.Present[5 + c] = counts[c].has_value();
  }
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
  if (column >= ColumnCount) return Utf8Width(row.Seen[column - ColumnCount]);
  switch (column) {
    case 1: return row.Kind.size();
    case NameColumn: return row.NameWidth;
    case 9: return row.Distance.size();
    default: return row.Present[column] ? DigitsOf(row.Numbers[column]) : Missing.size();
  }
}

void WriteCell(const Row& row, int column, OutputStream& out) {
  if (column >= ColumnCount) {
    out << row.Seen[column - ColumnCount];
    return;
  }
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
                    const Point& reference, OutputStream& out,
                    const std::function<bool(const store::SpaceObject&)>& only,
                    const SummaryMap* summaries) {
  const int columns = summaries ? ColumnCount + HistoryColumns : ColumnCount;
  auto listed = [&](const store::SpaceObject& p) { return Shown(p, shown) && (!only || only(p)); };
  auto rowOf = [&](const store::SpaceObject& p, bool withTexts) {
    Row row = RowOf(p, reference, withTexts);
    if (summaries) AddHistory(row, p, *summaries);
    return row;
  };
  size_t widths[ColumnCount + HistoryColumns] = {};
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    if (!listed(*p)) continue;
    const Row row = rowOf(*p, false);
    for (int c = 0; c < columns; ++c) widths[c] = std::max(widths[c], WidthOf(row, c));
  }
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    if (!listed(*p)) continue;
    const Row row = rowOf(*p, true);
    for (int c = 0; c < columns; ++c) {
      if (c > 0) out << "  ";
      const size_t padding = widths[c] - WidthOf(row, c);
      const bool right = c < ColumnCount && RightAligned[c];
      if (right) out.Pad(padding);
      WriteCell(row, c, out);
      // The last column's padding would only trail.
      if (!right && c + 1 < columns) out.Pad(padding);
    }
    out << '\n';
  }
}

}  // namespace cli
