// --liste: the browser's table as plain text, one object a line in aligned columns, for
// pipes and grep.
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/list_table.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "console/sort.h"
#include "store/object_list.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace cli {

int RunList(const CommandLine& line) {
  if (!line.Operands.empty()) throw UsageError("--liste nimmt keine Dateien.");
  std::vector<bool> shown(store::KindCount, true);
  if (line.Has("--arten")) shown = ParseKinds("--arten", line.Value("--arten"));
  TakeReferencePoint(line);
  OpenCatalogue(line, false, false);
  if (line.Has("--sortiert"))
    console::SortObjects(store::ListHead, console::RefX, console::RefY, console::RefZ);

  OutputStream out("");
  WriteListTable(store::ListHead, shown, out);
  out.Finish();
  return 0;
}

}  // namespace cli
