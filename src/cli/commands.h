// The commands of the command line, one file each. Each returns the exit code; errors of
// the program's own routines arrive as platform::ProgramExit, a wrong call as UsageError.
#pragma once

#include <functional>
#include <string>

#include "cli/command_line.h"
#include "cli/history_fields.h"
#include "store/object_list.h"

namespace cli {

std::string UsageText();
std::string VersionText();
int RunImport(const CommandLine& line);
int RunExport(const CommandLine& line);
int RunMapPicture(const CommandLine& line);
int RunList(const CommandLine& line);
int RunEvents(const CommandLine& line);
int RunNewObjects(const CommandLine& line);
int RunObjectHistory(const CommandLine& line);
int RunTrack(const CommandLine& line);
// A wrong call (UsageError) when this program was built without the history.
void RequireHistory(const std::string& what);

// The table of --liste for the objects Include lets through (the head among them), with
// the history's columns (first seen, last seen, source) when Summaries are given.
std::string ListTable(const std::function<bool(const store::SpaceObject&)>& include,
                      const SummaryMap* summaries);

}  // namespace cli
