// --liste: the browser's table as plain text, one object a line in aligned columns, for
// pipes and grep.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "console/sort.h"
#include "store/object_list.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace cli {

namespace {

constexpr int ColumnCount = 10;
// Columns whose values stand right-aligned (the numbers); the name is left-aligned.
constexpr bool RightAligned[ColumnCount] = {true, false, true, true,  true,
                                            true, true,  true, false, true};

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
  std::string Cells[ColumnCount];
  size_t Widths[ColumnCount] = {};
};

Row RowOf(const store::SpaceObject& object) {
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
  return row;
}

}  // namespace

int RunList(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--liste nimmt keine Dateien.");
  std::vector<bool> shown(store::KindCount, true);
  if (line.Has("--arten")) shown = ParseKinds("--arten", line.Value("--arten"));
  TakeReferencePoint(line);
  OpenCatalogue(line, false, false);
  if (line.Has("--sortiert"))
    console::SortObjects(store::ListHead, console::RefX, console::RefY, console::RefZ);

  std::vector<Row> rows;
  size_t widths[ColumnCount] = {};
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    if (p->Kind < store::KindCount && !shown[p->Kind]) continue;
    rows.push_back(RowOf(*p));
    for (int c = 0; c < ColumnCount; ++c) widths[c] = std::max(widths[c], rows.back().Widths[c]);
  }
  std::string text;
  for (const Row& row : rows) {
    std::string out;
    for (int c = 0; c < ColumnCount; ++c) {
      const std::string padding(widths[c] - row.Widths[c], ' ');
      if (c > 0) out += "  ";
      out += RightAligned[c] ? padding + row.Cells[c] : row.Cells[c] + padding;
    }
    text += out + "\n";
  }
  WriteOutput("", text);
  return 0;
}

}  // namespace cli
