// The command line's entry: the commands that start with "--" run here without a
// terminal, on the headless host, through the program's own routines.
#pragma once

#include <string>
#include <vector>

namespace cli {

// True when the call is one for the command line: its first argument starts with "--" and
// is more than "--".
bool IsCommandLineCall(const std::vector<std::string>& arguments);

// Runs the call (Arguments[0] is the program) and returns the exit code: 0, 64 for a wrong
// call, 75 for a catalogue another Sternkat holds, otherwise the I/O error number.
int RunCommandLine(const std::vector<std::string>& arguments);

}  // namespace cli
