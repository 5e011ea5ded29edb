// --export: the catalogue as the exchange file E writes, as CSV (RFC 4180) or as JSON,
// to a file or to standard output.
#include <string>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/export_formats.h"
#include "cli/history_fields.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "exchange/exchange_file.h"
#include "store/object_list.h"

namespace cli {

// Checks the whole call first, then loads the catalogue for reading and writes it in the chosen
// format. An exchange export to a named file goes through the exchange module's own file writer;
// the other cases share one output stream, which is finished at the end.
int RunExport(const CommandLine& line) {
  if (line.Operands.empty() || line.Operands.size() > 2)
    throw UsageError("--export braucht ein Format (exp, csv oder json) und höchstens eine Datei.");
  const std::string& format = line.Operands[0];
  if (format != "exp" && format != "csv" && format != "json")
    throw UsageError("Unbekanntes Format »" + format + "« für --export: exp, csv oder json.");
  const std::optional<Point> reference = ReferencePointOf(line);
  if (reference && format == "exp") throw UsageError("--bezug gilt nur für csv und json.");
  const bool withHistory = line.Has("--verlauf");
  if (withHistory && format == "exp") throw UsageError("--verlauf gilt nur für csv und json.");
  if (withHistory) RequireHistory("--verlauf");
  // Without a file, or with "-", the export goes to standard output.
  const std::string fileName =
      line.Operands.size() == 2 && line.Operands[1] != "-" ? line.Operands[1] : "";
  OpenCatalogue(line, false, false);
  // Has to follow OpenCatalogue, which sets the path --katalog names, and precede the opening of
  // the output, which could otherwise replace the catalogue.
  RefuseCatalogueAsOutput(fileName);

  if (format == "exp" && !fileName.empty()) {
    exchange::WriteExchangeFile(fileName);
    return 0;
  }
  SummaryMap summaries;
  if (withHistory) summaries = SummariesForList();
  // Null tells the writers to leave the history fields out; the map itself stays alive in this
  // function until they are done.
  const SummaryMap* history = withHistory ? &summaries : nullptr;
  OutputStream out(fileName);
  if (format == "exp") {
    exchange::WriteExchangeLines(
        [&out](std::string_view exchangeLine) { out << exchangeLine << "\r\n"; });
  } else if (format == "csv") {
    WriteCsv(store::ListHead, reference, out, history);
  } else {
    WriteJson(store::ListHead, reference, out, history);
  }
  out.Finish();
  return 0;
}

}  // namespace cli
