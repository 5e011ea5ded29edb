// The frame of every run of the program, the interactive one and the command line's: the
// host in place, the program's own ends caught and turned into a code and a report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace cli {

// How a run ended.
struct RunEnd {
  int Code = 0;
  std::string Report;  // the program's last words for standard error, or ""
  // The host's key script ran out while the program waited for input; What says so.
  bool ScriptExhausted = false;
  std::string What;
};

// Runs Body on Host with CommandLine (its first entry the program) on a fresh text screen;
// Body's result is the code. Memory that runs out anywhere ends as the list's memory
// screen does; the program's own end (platform::ProgramExit) gives its code and report.
// The host has shown its last picture, is finished and no longer installed when this
// returns, so the report may go to the terminal.
RunEnd RunOnHost(platform::Host& host, std::vector<std::string> commandLine,
                 const std::function<int()>& body);

}  // namespace cli
