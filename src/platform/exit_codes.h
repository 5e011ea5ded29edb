// Every code the program ends with, in one table: the interactive program and the command
// line set their codes from here only, and the README, the man page and --help list the
// same codes with the same meanings.
#pragma once

namespace platform {

// The run-time's I/O error numbers. A run that an I/O error stops ends with its number,
// which a German line on standard error names.
namespace ioerror {
inline constexpr int FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4, AccessDenied = 5,
                     DiskRead = 100, DiskWrite = 101, FileNotOpen = 103;
}

namespace exitcode {
inline constexpr int Normal = 0;
// No terminal to run on, or the map's graphics driver or font could not be registered.
inline constexpr int NoTerminalOrGraphics = 1;
// A command-line call the commands cannot make sense of (EX_USAGE of sysexits, so that it
// never meets an I/O error number).
inline constexpr int Usage = 64;
// A command waited for a key, which only a fault in the program can make it do
// (EX_SOFTWARE).
inline constexpr int CommandWaitedForKey = 70;
// The catalogue is open in another Sternkat (EX_TEMPFAIL: try again later).
inline constexpr int CatalogueLocked = 75;
// The end a signal asked for after saving, as the shell shows a program that signal ended:
// 129 for SIGHUP, 143 for SIGTERM.
constexpr int EndedBySignal(int signalNumber) { return 128 + signalNumber; }
// The reader of the command's output stopped early (128 + SIGPIPE, as for other tools).
inline constexpr int ClosedPipe = 141;
// A scripted run's key script ended while the program waited for a key.
inline constexpr int ScriptExhausted = 250;
// Memory ran out: the memory screen is shown and nothing is saved.
inline constexpr int OutOfMemory = 255;
}  // namespace exitcode

}  // namespace platform
