// DOS services: program exit, the run-time error exit, the command line, the free-memory
// figures, and files with I/O result numbers. This is the only code that touches POSIX
// file calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Thrown by Halt and RunError and caught by the program's main function (and by tests),
// which restores the terminal, prints Report (if any) and exits with Code.
struct ProgramExit {
  int Code = 0;
  std::string Report;
};

[[noreturn]] void Halt(int code);

// Ends the program with the run-time's report of an I/O error: the error number is the
// exit code, and the report names the number and the file.
[[noreturn]] void RunError(int ioError, std::string_view fileName);

// Run-time I/O error numbers.
namespace ioerror {
inline constexpr int FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4,
                     AccessDenied = 5, DiskRead = 100, DiskWrite = 101, FileNotOpen = 103;
}
// The German wording of an error number, for the run-time report.
std::string IoErrorText(int ioError);
// Turns an errno value into the run-time's error number; Writing picks 101 over 100.
int IoErrorFromErrno(int errnoValue, bool writing);

// The command line: ParamStr(0) is the program, 1.. the arguments.
void SetCommandLine(std::vector<std::string> arguments);
int ParamCount();
std::string ParamStr(int index);  // "" beyond ParamCount

// Free memory in bytes, from the system: the total and the largest block that one
// allocation could get.
int64_t MemAvail();
int64_t MaxAvail();

// Files. Every operation ends the program through RunError when it fails, as the run-time
// does with I/O checking on.
struct DosFile {
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();  // a file still open (the program is ending on an error) is closed unchecked

  std::FILE* Handle = nullptr;  // binary files and text files being written
  std::string Name;
  std::string Text;   // text files being read: their whole content
  size_t TextPos = 0;
  bool ReadingText = false;
};

// The program's own files are found without regard to case: the existing file whose name
// equals Name ignoring case (the exact spelling first), or Name itself when none exists.
std::string FindOwnFile(const std::string& name);

void ResetBinary(DosFile& file, const std::string& name);    // open for reading
void RewriteBinary(DosFile& file, const std::string& name);  // create or truncate
// Reads exactly Count bytes; a short read ends the program with error 100.
void BlockRead(DosFile& file, void* buffer, size_t count);
// Reads up to Count bytes and returns how many it got (fewer only at the end of the file).
size_t BlockReadSome(DosFile& file, void* buffer, size_t count);
void BlockWrite(DosFile& file, const void* buffer, size_t count);
bool Eof(DosFile& file);  // binary or text: nothing more to read
// Flushes to the disk and closes; errors end the program.
void Close(DosFile& file);

// Opens a text file for reading: the whole content is read now (an empty name reads
// standard input to its end). The content may be rewritten in File.Text before reading,
// for example to convert it from UTF-8.
void ResetText(DosFile& file, const std::string& name);
// Reads one line (ended by CR LF, LF or the end of the file); only the first MaxLength
// bytes are kept, the rest of the line is skipped. At the end of the file gives "".
std::string ReadLn(DosFile& file, size_t maxLength = 255);
void RewriteText(DosFile& file, const std::string& name);
void WriteLnText(DosFile& file, std::string_view line);  // the line and CR LF

// Ends the program with the run-time's error when Name exists but cannot be opened for
// writing (write-protected, or a folder): what creating a file over it would report.
void RequireWritable(const std::string& name);
// Replaces Target by Source (a rename), keeping Target's permissions; ends the program
// on failure.
void ReplaceFile(const std::string& source, const std::string& target);
// Removes a file if it exists; never fails.
void RemoveFileQuietly(const std::string& name);

// Node allocation guard for tests: after Count more successful allocations through
// AllocationAllowed the next one fails. Negative (the default): no limit.
void LimitAllocationsForTesting(long count);
bool AllocationAllowed();

}  // namespace platform
