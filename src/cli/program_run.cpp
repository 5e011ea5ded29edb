// The frame of every run of the program.
#include "cli/program_run.h"

#include <new>
#include <utility>

#include "hosts/headless/headless_host.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "store/object_list.h"

namespace cli {

RunEnd RunOnHost(platform::Host& host, std::vector<std::string> commandLine,
                 const std::function<int()>& body) {
  platform::SetCommandLine(std::move(commandLine));
  platform::InstallHost(&host);
  platform::ResetTextScreen();
  RunEnd end;
  try {
    try {
      end.Code = body();
    } catch (const std::bad_alloc&) {
      // Memory ran out outside the list's own guard: the same memory screen and exit code.
      store::ReportOutOfMemory();
    }
  } catch (const platform::ProgramExit& exit) {
    end.Code = exit.Code;
    end.Report = exit.Report;
  } catch (const hosts::ScriptExhausted& e) {
    end.ScriptExhausted = true;
    end.What = e.what();
  }
  host.Present();
  host.Finish();
  platform::InstallHost(nullptr);
  return end;
}

}  // namespace cli
