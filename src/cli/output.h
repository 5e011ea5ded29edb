// Where the commands' results go: standard output, or a file through the platform's files
// (so that errors carry the program's I/O error numbers).
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The exit code of an output whose reader has gone, as the shell shows for a program that
// a closed pipe ended (128 + SIGPIPE).
inline constexpr int ClosedPipeExitCode = 141;

// Flushes standard output and says whether everything went out, the reader had gone
// before (a closed pipe), or a write failed (a full disk, say).
enum class OutputState { Written, ReaderGone, Failed };
OutputState FlushStandardOutput();

// Writes Text to the file of that name (created or replaced), or to standard output for "".
void WriteOutput(const std::string& fileName, std::string_view text);

// A code page 437 text as UTF-8, for standard output and the formats read elsewhere.
std::string Utf8(std::string_view cp437);

}  // namespace cli
