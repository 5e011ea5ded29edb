// The commands of the command line, one file each. Each returns the exit code; errors of
// the program's own routines arrive as platform::ProgramExit, a wrong call as UsageError.
#pragma once

#include <string>

#include "cli/command_line.h"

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

}  // namespace cli
