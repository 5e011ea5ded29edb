// --liste: the browser's table as plain text, one object a line in aligned columns, for
// pipes and grep.
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/list_table.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "store/object_list.h"
#include "store/object_sort.h"
#include "toolkit/toolkit.h"

namespace cli {

int RunList(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--liste nimmt keine Dateien.");
  if (line.Has("--verlauf")) RequireHistory("--verlauf");
  std::vector<bool> shown(store::KindCount, true);
  if (line.Has("--arten")) shown = ParseKinds("--arten", line.Value("--arten"));
  // Without --bezug the distances are from 0/0/0, where the browser's reference starts.
  const Point reference = ReferencePointOf(line).value_or(Point{});
  OpenCatalogue(line, false, false);
  if (line.Has("--sortiert"))
    store::SortObjects(store::ListHead, store::SortOrder{}, reference.X, reference.Y, reference.Z);

  SummaryMap summaries;
  if (line.Has("--verlauf")) summaries = SummariesForList();
  OutputStream out("");
  WriteListTable(store::ListHead, shown, reference, out, {},
                 line.Has("--verlauf") ? &summaries : nullptr);
  out.Finish();
  return 0;
}

}  // namespace cli
