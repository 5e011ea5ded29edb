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
  try {
    host.Present();
  } catch (const std::bad_alloc&) {
    // Memory ran out while the star map was shown, and drawing it once more needs more. The
    // run is over and its list saved or, after the memory screen, never to be: its memory
    // goes to the text screen, where the memory screen stands.
    store::FreeList();
    try {
      host.GraphicsModeChanged(false);
      host.Present();
    } catch (const std::bad_alloc&) {
    }
  }
  host.Finish();
  platform::InstallHost(nullptr);
  return end;
}

}  // namespace cli
