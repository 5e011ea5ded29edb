// DOS services on POSIX: exits, the command line, free memory and files with the
// run-time's I/O error numbers.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host.h"

namespace platform {

namespace {
std::vector<std::string> commandLine = {"sternkat"};
long allocationsLeft = -1;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

[[noreturn]] void FailWithErrno(const std::string& name, bool writing) {
  RunError(IoErrorFromErrno(errno, writing), name);
}

void Forget(DosFile& file) {
  if (file.Handle) std::fclose(file.Handle);
  file.Handle = nullptr;
  file.Text.clear();
  file.TextPos = 0;
  file.ReadingText = false;
}

void OpenStream(DosFile& file, const std::string& name, const char* mode, bool writing) {
  Forget(file);
  file.Name = name;
  if (name.empty()) RunError(ioerror::FileNotFound, name);
  errno = 0;
  file.Handle = std::fopen(name.c_str(), mode);
  if (!file.Handle) FailWithErrno(name, writing);
  struct stat info {};
  if (!writing && fstat(fileno(file.Handle), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file.Handle);
    file.Handle = nullptr;
    RunError(ioerror::AccessDenied, name);
  }
}
}  // namespace

[[noreturn]] void Halt(int code) { throw ProgramExit{code, {}}; }

[[noreturn]] void RunError(int ioError, std::string_view fileName) {
  std::string report = "Laufzeitfehler " + std::to_string(ioError) + " (" + IoErrorText(ioError) +
                       ")";
  if (!fileName.empty()) report += " bei der Datei \"" + std::string(fileName) + "\"";
  report += ". Das Programm wurde beendet.";
  throw ProgramExit{ioError, report};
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

void LimitAllocationsForTesting(long count) { allocationsLeft = count; }
bool AllocationAllowed() {
  if (allocationsLeft < 0) return true;
  if (allocationsLeft == 0) return false;
  --allocationsLeft;
  return true;
}

std::string FindOwnFile(const std::string& name) {
  if (name.empty() || access(name.c_str(), F_OK) == 0) return name;
  auto slash = name.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* entry = readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, base)) {
      found = slash == std::string::npos ? std::string(entry->d_name) : folder + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

void ResetBinary(DosFile& file, const std::string& name) { OpenStream(file, name, "rb", false); }

void RewriteBinary(DosFile& file, const std::string& name) {
  OpenStream(file, name, "wb", true);
}

void BlockRead(DosFile& file, void* buffer, size_t count) {
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  size_t got = std::fread(buffer, 1, count, file.Handle);
  if (got != count) RunError(ioerror::DiskRead, file.Name);
}

void BlockWrite(DosFile& file, const void* buffer, size_t count) {
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  errno = 0;
  if (std::fwrite(buffer, 1, count, file.Handle) != count) FailWithErrno(file.Name, true);
}

size_t BlockReadSome(DosFile& file, void* buffer, size_t count) {
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  size_t got = std::fread(buffer, 1, count, file.Handle);
  if (got < count && std::ferror(file.Handle)) RunError(ioerror::DiskRead, file.Name);
  return got;
}

bool Eof(DosFile& file) {
  if (file.ReadingText) return file.TextPos >= file.Text.size();
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  int c = std::fgetc(file.Handle);
  if (c == EOF) {
    if (std::ferror(file.Handle)) RunError(ioerror::DiskRead, file.Name);
    return true;
  }
  std::ungetc(c, file.Handle);
  return false;
}

void Close(DosFile& file) {
  if (file.ReadingText) {
    file.ReadingText = false;
    file.Text.clear();
    file.TextPos = 0;
    return;
  }
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  std::FILE* handle = file.Handle;
  file.Handle = nullptr;
  errno = 0;
  bool ok = std::fflush(handle) == 0;
  int savedErrno = errno;
  if (ok && fsync(fileno(handle)) != 0 && errno != EINVAL && errno != EROFS) {
    ok = false;
    savedErrno = errno;
  }
  if (std::fclose(handle) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) RunError(IoErrorFromErrno(savedErrno, true), file.Name);
}

DosFile::~DosFile() { Forget(*this); }

void ResetText(DosFile& file, const std::string& name) {
  Forget(file);
  file.Name = name;
  if (name.empty()) {
    // Standard input goes through the host: it may be the terminal the host is showing.
    if (!ActiveHost().ReadStandardInput(file.Text)) RunError(ioerror::DiskRead, name);
  } else {
    OpenStream(file, name, "rb", false);
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.Handle)) > 0) file.Text.append(chunk, got);
    const bool failed = std::ferror(file.Handle) != 0;
    std::fclose(file.Handle);
    file.Handle = nullptr;
    if (failed) RunError(ioerror::DiskRead, name);
  }
  file.ReadingText = true;
  file.TextPos = 0;
}

std::string ReadLn(DosFile& file, size_t maxLength) {
  if (!file.ReadingText) RunError(ioerror::FileNotOpen, file.Name);
  const std::string& text = file.Text;
  size_t start = file.TextPos;
  size_t end = text.find_first_of("\r\n", start);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(start, std::min(end - start, maxLength));
  // A line ends with CR LF, LF, or a lone CR, as the DOS run-time reads it.
  size_t next = end;
  if (next < text.size() && text[next] == '\r') ++next;
  if (next < text.size() && text[next] == '\n') ++next;
  file.TextPos = next;
  return line;
}

void RewriteText(DosFile& file, const std::string& name) { OpenStream(file, name, "wb", true); }

void WriteLnText(DosFile& file, std::string_view line) {
  BlockWrite(file, line.data(), line.size());
  BlockWrite(file, "\r\n", 2);
}

void RequireWritable(const std::string& name) {
  errno = 0;
  int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return;
  }
  if (errno != ENOENT) FailWithErrno(name, true);
}

void ReplaceFile(const std::string& source, const std::string& target) {
  // The new file takes over the permissions of the one it replaces, so a catalogue the
  // player made private stays private.
  struct stat old {};
  if (stat(target.c_str(), &old) == 0) chmod(source.c_str(), old.st_mode & 07777);
  errno = 0;
  if (std::rename(source.c_str(), target.c_str()) != 0) FailWithErrno(target, true);
}

void RemoveFileQuietly(const std::string& name) { std::remove(name.c_str()); }

}  // namespace platform
