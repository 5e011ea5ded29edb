// DOS services on POSIX: exits and the run-time's errors, ends asked for from outside, the
// command line and free memory. The files are in dos_files.cpp.
#include "platform/dos.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

namespace {
std::vector<std::string> commandLine = {"sternkat"};
long allocationsLeft = -1;
}  // namespace

[[noreturn]] void Halt(int code) { throw ProgramExit{code, {}}; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

[[noreturn]] void RunError(int ioError, std::string_view fileName) {
  std::string report =
      "sternkat: Laufzeitfehler " + std::to_string(ioError) + " (" + IoErrorText(ioError) + ")";
  if (!fileName.empty()) report += " bei der Datei \"" + EscapedForTerminal(fileName) + "\"";
  report += ". Das Programm wurde beendet.";
  IoFailure failure;
  failure.Code = ioError;
  failure.Report = report;
  failure.FileName = fileName;
  throw failure;
}

std::string ErrorLine(std::string_view text) {
  constexpr std::string_view Prefix = "sternkat: ";
  return text.starts_with(Prefix) ? std::string(text) : std::string(Prefix) + std::string(text);
}

std::string EscapedForTerminal(std::string_view text) {
  std::string shown;
  const auto escape = [&shown](unsigned char byte) {
    static constexpr char Digits[] = "0123456789abcdef";
    shown += "\\x";
    shown += Digits[byte >> 4];
    shown += Digits[byte & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F || byte == '\\')
        escape(byte);
      else
        shown += static_cast<char>(byte);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence outside the C1 controls goes out as it is.
    const size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4
                          : byte >= 0xE0               ? 3
                          : byte >= 0xC2               ? 2
                                                       : 0;
    bool whole = length > 0 && byte < 0xF5 && i + length <= text.size();
    uint32_t codePoint = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    for (size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    whole = whole && codePoint >= smallest && codePoint <= 0x10FFFF &&
            !(codePoint >= 0xD800 && codePoint <= 0xDFFF) && !(codePoint <= 0x9F);
    if (whole) {
      shown.append(text.substr(i, length));
      i += length;
    } else {
      escape(byte);
      ++i;
    }
  }
  return shown;
}

std::string IoErrorText(int ioError) {
  switch (ioError) {
    case ioerror::FileNotFound: return "Datei nicht gefunden";
    case ioerror::PathNotFound: return "Pfad nicht gefunden";
    case ioerror::TooManyOpenFiles: return "zu viele offene Dateien";
    case ioerror::AccessDenied: return "Zugriff verweigert";
    case ioerror::DiskRead: return "Lesefehler";
    case ioerror::DiskWrite: return "Schreibfehler";
    case ioerror::FileNotOpen: return "Datei nicht offen";
    default: return "Ein-/Ausgabefehler";
  }
}

std::string IoFailureReason(const IoFailure& failure) {
  switch (failure.Errno) {
    case ENOSPC: return "Der Datentr\x84ger ist voll.";
    case EDQUOT: return "Das Platzkontingent ist ersch\x94pft.";
    case EFBIG: return "Die Datei w\x81rde zu gro\xE1 (ulimit -f).";
    case EROFS: return "Der Datentr\x84ger ist schreibgesch\x81tzt.";
    case EACCES:
    case EPERM: return "Keine Schreibberechtigung.";
    case ENOENT:
    case ENOTDIR: return "Den Ordner gibt es nicht.";
    case EIO: return "Der Datentr\x84ger meldet einen Fehler.";
    default: return IoErrorText(failure.Code) + ".";
  }
}

namespace {
std::vector<std::string> closingNotes;
}  // namespace

void AddClosingNote(std::string line) { closingNotes.push_back(std::move(line)); }

std::vector<std::string> TakeClosingNotes() { return std::exchange(closingNotes, {}); }

namespace {
volatile sig_atomic_t requestedEnd = 0;  // the exit code asked for, 0 for none
void (*endHandler)() = nullptr;
}  // namespace

void RequestEnd(int exitCode) { requestedEnd = exitCode; }
bool EndRequested() { return requestedEnd != 0; }
void SetEndHandler(void (*handler)()) { endHandler = handler; }

void ServeEndRequest() {
  static bool serving = false;
  const int code = requestedEnd;
  if (code == 0 || serving) return;
  // The request stays pending while the handler runs, so more signals meanwhile change
  // nothing: the save goes on to its end.
  serving = true;
  void (*handler)() = endHandler;
  endHandler = nullptr;
  try {
    if (handler) handler();
  } catch (...) {
    serving = false;
    requestedEnd = 0;
    throw;
  }
  serving = false;
  requestedEnd = 0;
  Halt(code);
}

int IoErrorFromErrno(int errnoValue, bool writing) {
  switch (errnoValue) {
    case ENOENT: return ioerror::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ioerror::PathNotFound;
    case EMFILE:
    case ENFILE: return ioerror::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY: return ioerror::AccessDenied;
    default: return writing ? ioerror::DiskWrite : ioerror::DiskRead;
  }
}

void SetCommandLine(std::vector<std::string> arguments) {
  commandLine = std::move(arguments);
  if (commandLine.empty()) commandLine.push_back("sternkat");
}
int ParamCount() { return static_cast<int>(commandLine.size()) - 1; }
std::string ParamStr(int index) {
  if (index < 0 || index >= static_cast<int>(commandLine.size())) return {};
  return commandLine[static_cast<size_t>(index)];
}

namespace {
// The process's present address-space size in bytes, where the system tells it; else 0.
// Read without the heap, since the memory screen asks for it when the heap is exhausted.
int64_t AddressSpaceInUse() {
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64];
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  int64_t pages = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
    pages = pages * 10 + (text[i] - '0');
  long pageSize = sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? pages * pageSize : 0;
}
}  // namespace

int64_t MemAvail() {
  long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  int64_t free = pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize : 0;
  // Under an address-space limit (ulimit -v) only what the limit leaves beside the
  // process's present size can still be had.
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    int64_t left = static_cast<int64_t>(limit.rlim_cur) - AddressSpaceInUse();
    free = std::min<int64_t>(free, std::max<int64_t>(left, 0));
  }
  return free;
}

int64_t MaxAvail() { return MemAvail(); }

namespace {
constexpr size_t HugePage = size_t{2} << 20;
size_t InHugePages(size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }
}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < HugePage) return std::malloc(bytes ? bytes : 1);
  void* block = std::aligned_alloc(HugePage, InHugePages(bytes));
#ifdef MADV_HUGEPAGE
  // Only a hint: where the system has no huge pages the block is the same, only slower.
  if (block) (void)madvise(block, InHugePages(bytes), MADV_HUGEPAGE);
#endif
  return block;
}

void* AllocateZeroedTable(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* table = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (table == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // A hint only: without large pages the table works the same, a little slower.
  constexpr size_t LargePage = size_t{2} << 20;
  if (bytes >= LargePage) madvise(table, bytes, MADV_HUGEPAGE);
#endif
  return table;
}

void FreeZeroedTable(void* table, size_t bytes) {
  if (table) munmap(table, bytes == 0 ? 1 : bytes);
}

void LimitAllocationsForTesting(long count) { allocationsLeft = count; }
bool AllocationAllowed() { return AllocationsAllowed(1); }
bool AllocationsAllowed(long count) {
  if (allocationsLeft < 0) return true;
  if (allocationsLeft < count) return false;
  allocationsLeft -= count;
  return true;
}

void HoldStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The wrong way round on purpose: a closed input cannot be read, a closed output not
    // written. The lowest free number is this one, as the lower ones are open.
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

void TurnWriteSignalsIntoErrors() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
