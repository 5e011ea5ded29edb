// The program: module start-ups in their order, the main sequence and the shutdown.
#pragma once

namespace console {

// Runs Sternkat on the command line set with platform::SetCommandLine. Ends by throwing
// platform::ProgramExit (code 0 after "Bye bye!").
[[noreturn]] void RunSternkat();

}  // namespace console
