// --export: the catalogue as the exchange file E writes, as CSV (RFC 4180) or as JSON,
// to a file or to standard output.
#include <string>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/export_formats.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "exchange/exchange_file.h"
#include "store/object_list.h"

namespace cli {

int RunExport(const CommandLine& line) {
  if (line.Operands.empty() || line.Operands.size() > 2)
    throw UsageError("--export braucht ein Format (exp, csv oder json) und höchstens eine Datei.");
  const std::string& format = line.Operands[0];
  if (format != "exp" && format != "csv" && format != "json")
    throw UsageError("Unbekanntes Format »" + format + "« für --export: exp, csv oder json.");
  const std::optional<Point> reference = ReferencePointOf(line);
  if (reference && format == "exp") throw UsageError("--bezug gilt nur für csv und json.");
  const std::string fileName = line.Operands.size() == 2 ? line.Operands[1] : "";
  OpenCatalogue(line, false, false);

  if (format == "exp" && !fileName.empty()) {
    exchange::WriteExchangeFile(fileName);
    return 0;
  }
  OutputStream out(fileName);
  if (format == "exp") {
    exchange::WriteExchangeLines(
        [&out](std::string_view exchangeLine) { out << exchangeLine << "\r\n"; });
  } else if (format == "csv") {
    WriteCsv(store::ListHead, reference, out);
  } else {
    WriteJson(store::ListHead, reference, out);
  }
  out.Finish();
  return 0;
}

}  // namespace cli
