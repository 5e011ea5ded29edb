// --import: turn reports and exchange files merged into the catalogue in the order given,
// one line of counts per file, and one save at the end.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "exchange/coordinate_index.h"
#include "exchange/exchange_file.h"
#include "exchange/import_observer.h"
#include "exchange/import_text.h"
#include "exchange/scan_report.h"
#include "history/history.h"
#include "platform/dos.h"
#include "store/data_file.h"
#include "store/object_list.h"

namespace cli {

namespace {

// An exchange file starts with a kind code and ";", as "MH;0;0;0" does.
bool LooksLikeExchangeFile(std::string_view first) {
  const size_t semicolon = first.find(';');
  return semicolon != std::string_view::npos &&
         store::KindOfCode(first.substr(0, semicolon)).has_value();
}

}  // namespace

int RunImport(const CommandLine& line) {
  if (line.Operands.empty()) throw UsageError("--import braucht mindestens eine Datei.");
  if (line.Has("--bericht") && line.Has("--austausch"))
    throw UsageError("--bericht und --austausch schließen einander aus.");
  const bool dryRun = line.Has("--probe");
  exchange::TextEncoding encoding = exchange::TextEncoding::Detect;
  if (line.Has("--kodierung")) {
    const auto named = exchange::EncodingNamed(line.Value("--kodierung"));
    if (!named)
      throw UsageError("--kodierung kennt »" + line.Value("--kodierung") +
                       "« nicht (cp437, utf8 oder latin1).");
    encoding = *named;
  }
  OpenCatalogue(line, !dryRun, true);

  int firstError = 0;
  bool anyRead = false;
  {
    // One index and one numbering for the whole call: the list changes only through the
    // imports' merges until they are all done.
    // Sized once for the catalogue as its file holds it and what the files may bring.
    uint64_t importBytes = 0;
    for (const std::string& fileName : line.Operands)
      importBytes += platform::RegularFileSize(fileName).value_or(0);
    const size_t listed =
        platform::RegularFileSize(store::DataFilePath()).value_or(0) / store::RecordSize + 1;
    exchange::CoordinateIndex index =
        exchange::BuildCoordinateIndex(exchange::RoomForImport(listed, importBytes));
    store::InsertBatch batch;
    // Nobody sees the console of a command: no echo lines are made for it.
    exchange::ImportOptions options;
    options.Index = &index;
    options.Echo = false;
    for (const std::string& fileName : line.Operands) {
      exchange::MergeTally counts;
      // Control bytes in a name would reach the terminal as commands.
      const std::string shownName = platform::EscapedForTerminal(fileName);
      // The history hears what the import merged; it records it once the save succeeded.
      // A trial run saves nothing, so it has nothing to tell.
      history::FileImport record(fileName, history::FileKind::Report);
      try {
        std::optional<exchange::ObservedImport> listening;
        if (!dryRun && history::Available()) listening.emplace(record);
        // Read once, so that a pipe is looked at and imported from the same stream: only
        // its first line tells the kinds apart. "-" is standard input, as for other tools.
        exchange::ImportFile file;
        exchange::OpenImportFile(file, fileName == "-" ? "" : fileName, encoding);
        const bool exchangeFile =
            line.Has("--austausch") ||
            (!line.Has("--bericht") && LooksLikeExchangeFile(exchange::PeekImportLine(file)));
        if (exchangeFile) record.Kind = history::FileKind::Exchange;
        counts = exchangeFile ? exchange::MergeExchangeFile(file, options)
                              : exchange::ImportScanReport(file, options);
        if (!exchangeFile && counts.Objects() == 0)
          std::cerr << "sternkat: " << shownName << ": kein Objekt im Bericht gefunden\n";
      } catch (const platform::ProgramExit& exit) {
        // Only I/O errors carry a report; anything else (the memory screen) ends the call.
        if (exit.Report.empty()) throw;
        std::cerr << "sternkat: " << shownName << ": " << platform::IoErrorText(exit.Code)
                  << " (Fehler " << exit.Code << ")\n";
        if (firstError == 0) firstError = exit.Code;
        continue;
      }
      history::ImportFinished(std::move(record));
      anyRead = true;
      std::cout << shownName << ": " << counts.New << " neu, " << counts.Refined << " verfeinert, "
                << counts.Unchanged << " unverändert\n";
    }
  }
  // The lines are only a report: the catalogue is saved even when they could not go out,
  // and a reader that stopped early (head) is no error at all. When no file could be read
  // there is nothing to save.
  const bool reportLost = FlushStandardOutput() == OutputState::Failed;
  if (!dryRun && anyRead) SaveCatalogue();
  if (reportLost && firstError == 0) platform::RunError(platform::ioerror::DiskWrite, "");
  return firstError;
}

}  // namespace cli
