// DOS services: program exit, the run-time error exit, the command line, the free-memory
// figures, and files with I/O result numbers. This is the only code that touches POSIX
// file calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_codes.h"

namespace platform {

// Thrown by Halt and RunError and caught by the program's main function (and by tests),
// which restores the terminal, prints Report (if any) and exits with Code.
struct ProgramExit {
  int Code = 0;
  std::string Report;
};
// What RunError throws: an I/O error on a file. A caller that can go on without the file
// (an export, a picture, a save offered again) catches this and no other ending.
struct IoFailure : ProgramExit {
  std::string FileName;
  int Errno = 0;  // the system's reason, where one is known
};
// The reason of a failure in the program's words (code page 437, at most 40 characters):
// the system's reason where one is known ("Der Datentr\x84ger ist voll."), else the
// run-time's error text.
std::string IoFailureReason(const IoFailure& failure);

// An end asked for from outside (SIGHUP, SIGTERM), served where the program's data are
// whole: at the next wait for input. RequestEnd is safe in a signal handler.
void RequestEnd(int exitCode);
bool EndRequested();
// What serving a request does before the program ends: the program's save. nullptr: none.
void SetEndHandler(void (*handler)());
// Serves a pending request: runs the end handler, then Halt with the requested code. A
// failing handler ends the program with its own error instead. Nothing pending: returns.
void ServeEndRequest();

[[noreturn]] void Halt(int code);

// Ends the program with the run-time's report of an I/O error: the error number is the
// exit code, and the report names the number and the file (escaped for the terminal).
[[noreturn]] void RunError(int ioError, std::string_view fileName);

// A line for standard error as every error line starts: "sternkat: " in front, unless the
// text starts with it already.
std::string ErrorLine(std::string_view text);

// Text for standard error or the terminal: every byte that could act as a control (C0,
// DEL, C1, and bytes that are not UTF-8) and the backslash are shown as "\xNN".
std::string EscapedForTerminal(std::string_view text);

// True when standard output is a terminal (a picture's bytes must not go there).
bool StandardOutputIsTerminal();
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
  // A file still open (the program is ending on an error) is closed unchecked; a file
  // being written loses its temporary, and the file it was to replace stays as it was.
  ~DosFile();

  std::FILE* Handle = nullptr;  // binary files, and text files being read or written
  std::string Name;
  // A text file being read goes through Text, which holds the bytes from TextPos up to
  // TextEnd that have been read but not yet taken; it never grows beyond one read or one
  // look ahead, whatever the file's size. Its TextCapacity bytes are never cleared: only
  // what the reads put there is looked at.
  std::unique_ptr<char[]> Text;
  size_t TextCapacity = 0;
  size_t TextPos = 0;
  size_t TextEnd = 0;
  bool ReadingText = false;
  bool TextAtEnd = false;      // the source has given its last byte
  bool StandardInput = false;  // the source is standard input through the host
  // Told every block of the file's bytes as it is read, before anything else sees them.
  std::function<void(std::string_view)> ReadTap;
  // A file being written goes to Temporary beside Target (Name with its symbolic links
  // followed); Close puts it in Target's place. Both empty when written in place.
  std::string Temporary;
  std::string Target;
  std::string BackupExtension;  // see KeepPreviousVersions
  int BackupGenerations = 0;
  // After Close: the backup names at which no backup could be kept (a folder, an immutable
  // file in the way), with the system's reason. The file itself is written all the same.
  struct MissedBackup {
    std::string Name;
    int Errno = 0;
  };
  std::vector<MissedBackup> MissedBackups;
};

// The program's own files are found without regard to case: the existing file whose name
// equals Name ignoring case (the exact spelling first), or Name itself when none exists.
std::string FindOwnFile(const std::string& name);

void ResetBinary(DosFile& file, const std::string& name);  // open for reading
// Creates a file, or replaces one, so that no one ever sees it half written: the bytes go
// to a fresh private temporary file beside it, which Close renames into its place. The
// temporary (Name + ".neu", a stale one from a crash replaced) follows no link planted
// there, starts with the permissions of the file it replaces and takes over its owner and
// group where the process may hand them on. A symbolic link as Name stays, and the file
// it names is replaced, unless FileBehindLinks refuses the link (error 5). A write-protected
// file or a folder at Name is error 5, a folder that does not exist error 3. A device
// (/dev/null) is written in place.
void RewriteBinary(DosFile& file, const std::string& name);
// Close keeps the file that the written one replaces under its own name with Extension in
// place of its extension ("Sternkat.dat" and ".bak": "Sternkat.bak", found in any case),
// in the same folder, and the Generations - 1 before it as Extension + 2, 3, ...
// ("Sternkat.bak2", "Sternkat.bak3"), newest first: each older one moves a place down and
// the oldest is dropped. A file that equals the newest backup already moves none of them.
// Until the rename the old name shows the old file, after it the new. Something at a
// backup's name that cannot be replaced never stops the write: it is noted in the file's
// MissedBackups, and the other generations are kept as far as they can be.
void KeepPreviousVersions(DosFile& file, std::string_view extension, int generations);
// Removes the temporary of the file being written, if any, so that a signal that ends the
// program at once (Ctrl-C during a save) leaves no NAME.neu behind. Safe in a signal
// handler; the file being replaced stays whole.
void RemoveTemporaryNow();
// The backup made by copying, where the file system has no second names for a file
// (synchronised folders, some network shares): tests force it here.
void ForceBackupCopiesForTesting(bool force);
// The size of the open file in bytes, as it is now (0 for a pipe or a device).
int64_t FileSize(DosFile& file);
// Reads up to Count bytes from Offset on into Buffer without moving the file's position, so
// that several threads may read parts of one file at once: how many it got (fewer only at
// the end of the file), or nothing when the read failed. Ends nothing itself.
std::optional<size_t> BlockReadAt(DosFile& file, void* buffer, size_t count, uint64_t offset);
// Reads up to Count bytes and returns how many it got (fewer only at the end of the file).
size_t BlockReadSome(DosFile& file, void* buffer, size_t count);
void BlockWrite(DosFile& file, const void* buffer, size_t count);
bool Eof(DosFile& file);  // binary or text: nothing more to read
// Flushes to the disk and closes, and a file being written takes its target's place;
// errors end the program (and leave the target as it was).
void Close(DosFile& file);

// Opens a text file for reading (an empty name reads standard input) as a stream: the
// file is read block by block as its lines are taken, so memory does not grow with it.
// Tap, when given, is told every block as it is read.
void ResetText(DosFile& file, const std::string& name,
               std::function<void(std::string_view)> tap = nullptr);
// Reads one line (ended by CR LF, LF, a lone CR or the end of the file); only the first
// MaxLength bytes are kept, the rest of the line is skipped as it is read. At the end of
// the file gives "".
std::string ReadLn(DosFile& file, size_t maxLength = 255);
// The same into Line, whose memory is used again from line to line.
void ReadLn(DosFile& file, std::string& line, size_t maxLength = 255);
// The next bytes of a text file being read, at most Count of them (fewer only at its
// end), without taking them.
std::string_view PeekText(DosFile& file, size_t count);
// Takes Count bytes of those PeekText showed.
void SkipText(DosFile& file, size_t count);
void RewriteText(DosFile& file, const std::string& name);  // as RewriteBinary
void WriteLnText(DosFile& file, std::string_view line);    // the line and CR LF

// The file that Name leads to: Name itself, or through symbolic links (relative ones
// taken from the link's folder) the file the last link names, which need not exist. As
// the kernel does, a link in a folder that everyone may write and that has the sticky bit
// is followed only when it belongs to this process's user or to the folder's owner; any
// other ends the program with error 5 and a report that names the link.
std::string FileBehindLinks(const std::string& name);
// As FileBehindLinks, for files that are not worth ending the program over: nothing when a
// link on the way may not be followed.
std::optional<std::string> FollowableFileBehindLinks(const std::string& name);
// True when A and B name the same existing file (the same device and inode, with links
// followed), whatever their spelling: other names, hard links and symbolic links count.
bool SameFile(const std::string& a, const std::string& b);
// Name with its extension (from the last "." of the last component on) replaced by
// Extension, or with Extension appended when that would give Name itself.
std::string WithExtension(const std::string& name, std::string_view extension);

// A lock held for the rest of the run on the file LockName, created if missing with the
// permission bits (and where the process may, the owner and group) of the file Catalogue,
// so that a private catalogue's lock is private too. A link planted there is removed,
// never followed; a folder, a FIFO or a device there is refused without being opened for
// writing. Held: this process has it now. Busy: another process holds it. NoFolderForLock:
// no lock file can be made in the folder (read-only, not writable for this user, or not
// there: a medium taken out).
// Refused: the lock cannot be taken for another reason (a lock file this user may not
// open, something other than a file at the name), with the system's reason in Errno. The
// kernel frees the lock when the process ends, however it ends.
enum class LockResult { Held, Busy, NoFolderForLock, Refused };
struct LockAttempt {
  LockResult Result = LockResult::Held;
  int Errno = 0;
  bool NotAFile = false;  // a folder, a FIFO or a device stands at the name
};
LockAttempt HoldLock(const std::string& lockName, const std::string& catalogue);
// Gives a lock taken by HoldLock back (tests, and a program that moves to another file).
void ReleaseLock(const std::string& lockName);

// A write past the file-size limit (ulimit -f) or into a closed pipe comes back as a
// failed write, which ends in the run-time's I/O error, instead of a signal that ends the
// process.
void TurnWriteSignalsIntoErrors();

// Standard input, output and error that the caller left closed get /dev/null in their
// place, opened so that reading input or writing output fails (error 100 or 101). Without
// it the next file the program opens (the lock, the catalogue) would take the number and
// receive what was meant for the screen.
void HoldStandardDescriptors();

// Lines for standard error once the program has given the terminal back, in the order
// noted: what went wrong without ending the program (a backup that could not be kept).
void AddClosingNote(std::string line);
std::vector<std::string> TakeClosingNotes();

// Memory for a large array (a file's records, a block of nodes), backed by huge pages where
// the system offers them, so that filling a million objects costs a few dozen page faults
// instead of tens of thousands; filled from several threads at once (platform::InParallel),
// the pages come side by side. nullptr when there is not enough; std::free gives it back.
void* AllocateLarge(size_t bytes);

// Memory for a large table that is read and written all over: fresh zeroed pages from the
// system, on large pages where it offers them, so that neither clearing the table nor
// reaching any part of it costs a fault or an address-translation miss per 4 KiB. Throws
// std::bad_alloc when the system has no such memory left.
void* AllocateZeroedTable(size_t bytes);
// Gives back what AllocateZeroedTable gave, with the same size.
void FreeZeroedTable(void* table, size_t bytes);

// The size of the regular file Name (links followed), or nothing for anything else (a
// pipe, a device, a file that is not there).
std::optional<uint64_t> RegularFileSize(const std::string& name);

// Node allocation guard for tests: after Count more successful allocations through
// AllocationAllowed the next one fails. Negative (the default): no limit.
void LimitAllocationsForTesting(long count);
bool AllocationAllowed();
// The same for Count allocations at once: all of them or none.
bool AllocationsAllowed(long count);

}  // namespace platform
