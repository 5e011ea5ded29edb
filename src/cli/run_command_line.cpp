// The command line's entry: reads the call, puts the headless host in place of a screen,
// starts the modules the commands need and turns the end into an exit code.
#include "cli/run_command_line.h"

#include <iostream>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "cli/history_fields.h"
#include "cli/output.h"
#include "cli/program_run.h"
#include "hosts/headless/headless_host.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "starmap/graphics_startup.h"
#include "store/data_file.h"
#include "store/object_list.h"

namespace cli {

namespace {

int RunCommand(const CommandLine& line) {
  if (line.Command == "--help" || line.Command == "--version") {
    if (!line.Operands.empty()) throw UsageError(line.Command + " nimmt keine weiteren Argumente.");
    WriteOutput("", line.Command == "--help" ? UsageText() : VersionText());
    return 0;
  }
  if (line.Command == "--import") return RunImport(line);
  if (line.Command == "--export") return RunExport(line);
  if (line.Command == "--karte") return RunMapPicture(line);
  if (line.Command == "--verlauf") return RunEvents(line);
  if (line.Command == "--neu") return RunNewObjects(line);
  if (line.Command == "--objekt") return RunObjectHistory(line);
  if (line.Command == "--kurs") return RunTrack(line);
  return RunList(line);
}

// A wrong call on standard error. The message quotes the call's own words, file names among
// them, so their control bytes are escaped.
int ReportUsageError(const UsageError& error) {
  std::cerr << "sternkat: " << platform::EscapedForTerminal(error.what()) << "\n";
  return platform::exitcode::Usage;
}

// The module start-ups of the program that the commands rely on: the linked graphics
// driver and font.
void StartModules() { starmap::RegisterGraphics(); }

}  // namespace

bool IsCommandLineCall(const std::vector<std::string>& arguments) {
  // "--" alone is no command: as any other first argument the DOS modes do not know, it
  // gives a normal start.
  return arguments.size() > 1 && arguments[1].starts_with("--") && arguments[1] != "--";
}

int RunCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  try {
    line = ParseCommandLine({arguments.begin() + 1, arguments.end()});
  } catch (const UsageError& e) {
    return ReportUsageError(e);
  }

  // A write past the file-size limit or into a closed pipe is a write error, so that a
  // save never dies half-way and leaves its temporary file behind.
  platform::TurnWriteSignalsIntoErrors();
  // No key is ever read: a routine that waited for one would end the run at once.
  hosts::HeadlessHost host;
  RunEnd end = RunOnHost(host, {arguments.front()}, [&line] {
    try {
      StartModules();
      return RunCommand(line);
    } catch (const UsageError& e) {
      return ReportUsageError(e);
    }
  });
  for (const std::string& note : platform::TakeClosingNotes())
    std::cerr << platform::ErrorLine(note) << "\n";
  if (!end.Report.empty()) std::cerr << platform::ErrorLine(end.Report) << "\n";
  // The memory screen: what it says on the text screen goes to standard error, once the
  // list has given back the memory that the text needs.
  if (end.Code == platform::exitcode::OutOfMemory) {
    store::FreeList();
    std::istringstream screen(hosts::HeadlessHost::ScreenText());
    for (std::string row; std::getline(screen, row);)
      if (!row.empty()) std::cerr << "sternkat: " << row << "\n";
  }
  if (end.ScriptExhausted) {
    std::cerr << "sternkat: Der Befehl hat unerwartet auf eine Taste gewartet.\n";
    end.Code = platform::exitcode::CommandWaitedForKey;
  }
  // What the history could not record never changes the exit code.
  ReportHistoryWarnings();
  // The list stays: the process ends now and takes its memory back at once, and a next run
  // in the same process starts a new list, which frees this one.
  history::EndSession();
  store::UnlockDataFile();
  return end.Code;
}

}  // namespace cli
