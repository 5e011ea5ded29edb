// --liste: the browser's table as plain text, one object a line in aligned columns, for
// pipes and grep.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/history_fields.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "console/sort.h"
#include "store/object_list.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace cli {

namespace {

// Characters in a UTF-8 text: every byte but the continuation bytes.
size_t Utf8Width(const std::string& text) {
  size_t width = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

constexpr int ColumnCount = 10;
// Columns whose values stand right-aligned (the numbers); the name is left-aligned, and so
// are the history's columns behind the distance.
constexpr bool RightAligned[ColumnCount] = {true, false, true, true,  true,
                                            true, true,  true, false, true};
constexpr int HistoryColumns = 3;

// A field the object's kind does not use, as the browser's "--".
std::string Count(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string("--");
}

// The distance as the browser writes it (its rounding, the exponent form from 10^9 on),
// without the blanks that fill its column.
std::string ListDistance(const store::SpaceObject& object) {
  std::string text = console::RealToStr(console::DistanceToReference(object), 1, 2);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The columns of one row, each with its width in characters on the screen.
struct Row {
  std::string Cells[ColumnCount + HistoryColumns];
  size_t Widths[ColumnCount + HistoryColumns] = {};
};

Row RowOf(const store::SpaceObject& object, const SummaryMap* summaries) {
  const ObjectFields f = FieldsOf(object);
  Row row;
  const std::string name = object.Kind == store::KindPS ? object.Name : "--";
  std::string cells[ColumnCount] = {std::to_string(f.Number),
                                    f.Kind,
                                    std::to_string(f.X),
                                    std::to_string(f.Y),
                                    std::to_string(f.Z),
                                    Count(f.Planets),
                                    Count(f.Moons),
                                    Count(f.Stars),
                                    Utf8(name),
                                    ListDistance(object)};
  for (int c = 0; c < ColumnCount; ++c) {
    row.Cells[c] = std::move(cells[c]);
    // Code page 437 has one byte a character, so the name's width is its stored length.
    row.Widths[c] = c == 8 ? name.size() : row.Cells[c].size();
  }
  if (summaries) {
    const std::optional<history::ObjectSummary> seen = SummaryOf(*summaries, object);
    row.Cells[ColumnCount] = seen ? ShownTime(seen->FirstTime) : "--";
    row.Cells[ColumnCount + 1] = seen ? ShownTime(seen->LastTime) : "--";
    row.Cells[ColumnCount + 2] = seen ? seen->LastSource : "--";
    // The times are digits and blanks; the source may hold UTF-8.
    for (int c = ColumnCount; c < ColumnCount + HistoryColumns; ++c)
      row.Widths[c] = Utf8Width(row.Cells[c]);
  }
  return row;
}

}  // namespace

std::string ListTable(const std::function<bool(const store::SpaceObject&)>& include,
                      const SummaryMap* summaries) {
  const int columns = summaries ? ColumnCount + HistoryColumns : ColumnCount;
  std::vector<Row> rows;
  size_t widths[ColumnCount + HistoryColumns] = {};
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    if (!include(*p)) continue;
    rows.push_back(RowOf(*p, summaries));
    for (int c = 0; c < columns; ++c) widths[c] = std::max(widths[c], rows.back().Widths[c]);
  }
  std::string text;
  for (const Row& row : rows) {
    std::string out;
    for (int c = 0; c < columns; ++c) {
      const std::string padding(widths[c] - row.Widths[c], ' ');
      if (c > 0) out += "  ";
      const bool right = c < ColumnCount && RightAligned[c];
      out += right ? padding + row.Cells[c] : row.Cells[c] + padding;
    }
    // The last column's padding would only trail.
    out.erase(out.find_last_not_of(' ') + 1);
    text += out + "\n";
  }
  return text;
}

int RunList(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--liste nimmt keine Dateien.");
  if (line.Has("--verlauf")) RequireHistory("--verlauf");
  std::vector<bool> shown(store::KindCount, true);
  if (line.Has("--arten")) shown = ParseKinds("--arten", line.Value("--arten"));
  TakeReferencePoint(line);
  OpenCatalogue(line, false, false);
  if (line.Has("--sortiert"))
    console::SortObjects(store::ListHead, console::RefX, console::RefY, console::RefZ);
  SummaryMap summaries;
  if (line.Has("--verlauf")) summaries = SummariesForList();
  WriteOutput("", ListTable(
                      [&shown](const store::SpaceObject& p) {
                        return p.Kind >= store::KindCount || shown[p.Kind];
                      },
                      line.Has("--verlauf") ? &summaries : nullptr));
  return 0;
}

}  // namespace cli
