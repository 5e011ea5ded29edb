// Sternkat's entry point: a call whose first argument starts with "--" goes to the command
// line; otherwise it picks the host (the terminal, or the headless host for a scripted
// run), runs the program and turns its end into the process's exit code.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/program_run.h"
#include "cli/run_command_line.h"
#include "console/startup.h"
#include "history/history.h"
#include "hosts/headless/headless_host.h"
#include "hosts/hosts.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "platform/host.h"

namespace {

std::unique_ptr<platform::Host> MakeHost(int& failureCode) {
  const char* scriptFile = std::getenv("STERNKAT_SCRIPT");
  if (scriptFile && *scriptFile) {
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) {
      std::cerr << "sternkat: Skriptdatei " << platform::EscapedForTerminal(scriptFile)
                << " kann nicht gelesen werden.\n";
      failureCode = platform::ioerror::FileNotFound;
      return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
      auto host = std::make_unique<hosts::HeadlessHost>(hosts::ParseKeyScript(text.str()));
      if (const char* screen = std::getenv("STERNKAT_SCREEN")) host->SetScreenFile(screen);
      if (const char* mouse = std::getenv("STERNKAT_MOUSE")) host->SetMouse(*mouse == '1');
      return host;
    } catch (const std::invalid_argument& e) {
      // The message quotes the script's line, which may hold any byte.
      std::cerr << "sternkat: " << platform::EscapedForTerminal(e.what()) << "\n";
      failureCode = platform::ioerror::FileNotFound;
      return nullptr;
    }
  }
  std::string error;
  auto host = hosts::CreateTerminalHost(error);
  if (!host) {
    std::cerr << "sternkat: " << error << "\n";
    failureCode = platform::exitcode::NoTerminalOrGraphics;
  }
  return host;
}

}  // namespace

int main(int argc, char** argv) {
  platform::HoldStandardDescriptors();
  const std::vector<std::string> arguments(argv, argv + argc);
  if (cli::IsCommandLineCall(arguments)) return cli::RunCommandLine(arguments);
  int failureCode = 0;
  std::unique_ptr<platform::Host> host = MakeHost(failureCode);
  if (!host) return failureCode;
  cli::RunEnd end = cli::RunOnHost(*host, arguments, [] {
    console::RunSternkat();
    return 0;
  });
  if (end.ScriptExhausted) {
    end.Code = platform::exitcode::ScriptExhausted;
    end.Report = "sternkat: " + end.What;
  }
  for (const std::string& note : platform::TakeClosingNotes())
    std::cerr << platform::ErrorLine(note) << "\n";
  if (!end.Report.empty()) std::cerr << platform::ErrorLine(end.Report) << "\n";
  // What the history could not record, once the terminal is the shell's again.
  for (const std::string& line : history::TakeWarnings())
    std::cerr << "sternkat: Hinweis: " << line << "\n";
  return end.Code;
}
