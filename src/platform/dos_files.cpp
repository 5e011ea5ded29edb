// Files with the run-time's I/O error numbers: reading, writing through a fresh private
// temporary that replaces its target only when complete, the backup of the file replaced,
// symbolic links, the case-blind lookup of the program's own files, and the run-long lock.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/host.h"

namespace platform {

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// RunError with the system's reason kept for the message that explains it.
[[noreturn]] void RunErrorWithErrno(int ioError, const std::string& name, int errnoValue) {
  try {
    RunError(ioError, name);
  } catch (IoFailure& failure) {
    failure.Errno = errnoValue;
    throw;
  }
}

// Run-time error 5 for Name with a report that says why access was refused.
[[noreturn]] void DenyAccess(const std::string& name, int errnoValue, std::string_view why) {
  try {
    RunError(ioerror::AccessDenied, name);
  } catch (IoFailure& failure) {
    failure.Errno = errnoValue;
    failure.Report = "Laufzeitfehler 5 (Zugriff verweigert) bei der Datei \"" +
                     EscapedForTerminal(name) + "\": " + std::string(why) +
                     " Das Programm wurde beendet.";
    throw;
  }
}

[[noreturn]] void FailWithErrno(const std::string& name, bool writing) {
  const int error = errno;
  RunErrorWithErrno(IoErrorFromErrno(error, writing), name, error);
}

// The temporary being written, for RemoveTemporaryNow in a signal handler: the name is
// complete before the flag says so, and the flag is cleared before the name changes.
char temporaryName[PATH_MAX] = "";
volatile sig_atomic_t temporaryNoted = 0;

void NoteTemporary(const std::string& name) {
  temporaryNoted = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (name.size() >= sizeof temporaryName) return;
  std::memcpy(temporaryName, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  temporaryNoted = 1;
}

void ForgetTemporary() { temporaryNoted = 0; }

// A temporary that will not take its target's place is removed, so none is left behind.
void DiscardTemporary(DosFile& file) {
  ForgetTemporary();
  if (!file.Temporary.empty()) unlink(file.Temporary.c_str());
  file.Temporary.clear();
  file.Target.clear();
  file.BackupExtension.clear();
  file.BackupGenerations = 0;
}

void Forget(DosFile& file) {
  if (file.Handle) std::fclose(file.Handle);
  file.Handle = nullptr;
  DiscardTemporary(file);
  // Standard input left before its end: a host that handed its terminal over takes it back.
  if (file.StandardInput && !file.TextAtEnd) ActiveHost().StandardInputDone();
  file.Text.reset();
  file.TextCapacity = 0;
  file.TextPos = 0;
  file.TextEnd = 0;
  file.ReadingText = false;
  file.TextAtEnd = false;
  file.StandardInput = false;
  file.ReadTap = nullptr;
}

// One read of a text file's next block.
constexpr size_t TextBlock = 65536;

// Reads the next block of a text file behind what Text holds; false at the end. The bytes
// already taken are dropped first, so Text holds only what is still to come.
bool ReadTextBlock(DosFile& file) {
  if (file.TextAtEnd) return false;
  const size_t had = file.TextEnd - file.TextPos;
  if (file.TextCapacity - file.TextPos < had + TextBlock) {
    // Room for what is left and one more block: moved to the front, or to a larger place
    // when a look ahead needs more than one block.
    const size_t capacity = std::max(file.TextCapacity, had + TextBlock);
    if (capacity > file.TextCapacity) {
      std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(capacity);
      if (had) std::memcpy(larger.get(), file.Text.get() + file.TextPos, had);
      file.Text = std::move(larger);
      file.TextCapacity = capacity;
    } else if (had) {
      std::memmove(file.Text.get(), file.Text.get() + file.TextPos, had);
    }
    file.TextPos = 0;
    file.TextEnd = had;
  }
  char* into = file.Text.get() + file.TextEnd;
  size_t got = 0;
  if (file.StandardInput) {
    const long read = ActiveHost().ReadStandardInput(into, TextBlock);
    if (read < 0) {
      file.TextAtEnd = true;
      RunError(ioerror::DiskRead, file.Name);
    }
    got = static_cast<size_t>(read);
  } else {
    got = std::fread(into, 1, TextBlock, file.Handle);
    // A signal that asks to end (SIGTERM while a FIFO's writer is busy) ends now, not when
    // the writer is done; any other signal only interrupted the read.
    while (got == 0 && std::ferror(file.Handle) && errno == EINTR) {
      ServeEndRequest();
      std::clearerr(file.Handle);
      got = std::fread(into, 1, TextBlock, file.Handle);
    }
    if (got == 0 && std::ferror(file.Handle)) RunError(ioerror::DiskRead, file.Name);
  }
  file.TextEnd += got;
  if (got == 0) {
    file.TextAtEnd = true;
    return false;
  }
  if (file.ReadTap) file.ReadTap(std::string_view(into, got));
  return true;
}

// A failed write gives the file up: closed, and a temporary removed, so the file it was
// to replace stays as it was and nothing is left behind.
[[noreturn]] void FailWriting(DosFile& file, int errnoValue) {
  if (file.Handle) std::fclose(file.Handle);
  file.Handle = nullptr;
  DiscardTemporary(file);
  RunErrorWithErrno(IoErrorFromErrno(errnoValue, true), file.Name, errnoValue);
}

void OpenStream(DosFile& file, const std::string& name, const char* mode, bool writing) {
  Forget(file);
  file.Name = name;
  if (name.empty()) RunError(ioerror::FileNotFound, name);
  errno = 0;
  file.Handle = std::fopen(name.c_str(), mode);
  // Opening a FIFO waits for its writer; a signal that asks to end ends the wait.
  while (!file.Handle && errno == EINTR) {
    ServeEndRequest();
    file.Handle = std::fopen(name.c_str(), mode);
  }
  if (!file.Handle) FailWithErrno(name, writing);
  struct stat info {};
  if (!writing && fstat(fileno(file.Handle), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file.Handle);
    file.Handle = nullptr;
    RunError(ioerror::AccessDenied, name);
  }
}
}  // namespace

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

namespace {
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes the file's rename lasting: the folder's entry goes to the disk too. A folder that
// cannot be synchronised is left as it is; the file itself is on the disk already.
void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// Ends the program when Target exists but could not be opened for writing (write-protected,
// or a folder): a rename would replace even such a file, which creating it anew refuses.
void RequireWritable(const std::string& target, const std::string& name) {
  errno = 0;
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return;
  }
  FailWithErrno(name, true);
}

// Ends the program when Target lies in a folder with the sticky bit (as /tmp) and belongs
// to another user than the process's and the folder's: there the kernel lets only them
// replace or remove it, so the new file could never take its place, and a backup made as a
// second name of it could not be removed again. Nothing is written or moved.
void RequireReplaceable(const std::string& target, const std::string& name,
                        const struct stat& info) {
  const std::string folder = FolderOf(target);
  struct stat folderInfo {};
  if (stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0) return;
  const uid_t user = geteuid();
  if (!(folderInfo.st_mode & S_ISVTX) || user == 0 || info.st_uid == user ||
      folderInfo.st_uid == user)
    return;
  DenyAccess(name, EPERM,
             "Sie geh\xC3\xB6rt einem anderen Benutzer und liegt in einem Ordner mit "
             "Sticky-Bit; nur er kann sie ersetzen.");
}

// A fresh file at Name that nothing else can be behind: a stale one from a crash is
// removed first, and O_EXCL with O_NOFOLLOW refuses whatever appears there meanwhile, a
// link planted by someone else included. It starts with Old's permission bits (the umask
// can only narrow them) and takes over its owner and group where the process may.
int CreateFresh(const std::string& name, const struct stat* old) {
  if (unlink(name.c_str()) != 0 && errno != ENOENT) return -1;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      old ? old->st_mode & 0777 : 0666);
  if (fd < 0 || !old) return fd;
  // The owner first: handing a file on clears set-user-ID bits that the mode then restores.
  if (fchown(fd, old->st_uid, old->st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  (void)fchmod(fd, old->st_mode & 07777);
  return fd;
}

// The error number of a failed creation: a missing folder is "path not found".
int CreationError(int errnoValue) {
  return errnoValue == ENOENT ? ioerror::PathNotFound : IoErrorFromErrno(errnoValue, true);
}

void OpenForWriting(DosFile& file, const std::string& name) {
  Forget(file);
  file.Name = name;
  if (name.empty()) RunError(ioerror::FileNotFound, name);
  const std::string target = FileBehindLinks(name);
  struct stat old {};
  const bool exists = lstat(target.c_str(), &old) == 0;
  if (exists && S_ISLNK(old.st_mode)) RunError(ioerror::PathNotFound, name);  // links in a ring
  if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
    // A device or a pipe cannot be replaced, only written.
    OpenStream(file, target, "wb", true);
    file.Name = name;
    return;
  }
  if (exists) {
    RequireWritable(target, name);
    RequireReplaceable(target, name, old);
  }
  const std::string temporary = target + ".neu";
  const int fd = CreateFresh(temporary, exists ? &old : nullptr);
  if (fd < 0) RunErrorWithErrno(CreationError(errno), name, errno);
  file.Handle = fdopen(fd, "wb");
  if (!file.Handle) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    RunErrorWithErrno(IoErrorFromErrno(error, true), name, error);
  }
  file.Temporary = temporary;
  file.Target = target;
  NoteTemporary(temporary);
}

// Copies the file From to the fresh file To, with From's permissions and owner.
bool CopyFresh(const std::string& from, const std::string& to, const struct stat& info) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = CreateFresh(to, &info);
  bool ok = out >= 0;
  char chunk[65536];
  while (ok) {
    const ssize_t got = read(in, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      ok = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, chunk + done, static_cast<size_t>(got - done));
      if (put > 0)
        done += put;
      else
        ok = put < 0 && errno == EINTR;
    }
  }
  const int error = errno;
  if (ok && fsync(out) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  close(in);
  if (out >= 0 && close(out) != 0) ok = false;
  errno = ok ? 0 : error;
  return ok;
}

bool forceBackupCopies = false;

// True when the regular files A and B hold the same bytes.
bool SameContent(const std::string& a, const std::string& b) {
  struct stat infoA {};
  struct stat infoB {};
  if (lstat(a.c_str(), &infoA) != 0 || lstat(b.c_str(), &infoB) != 0) return false;
  if (!S_ISREG(infoA.st_mode) || !S_ISREG(infoB.st_mode)) return false;
  if (infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino) return true;
  if (infoA.st_size != infoB.st_size) return false;
  std::FILE* fileA = std::fopen(a.c_str(), "rb");
  std::FILE* fileB = fileA ? std::fopen(b.c_str(), "rb") : nullptr;
  bool same = fileB != nullptr;
  char chunkA[65536], chunkB[65536];
  while (same) {
    const size_t got = std::fread(chunkA, 1, sizeof chunkA, fileA);
    same = std::fread(chunkB, 1, sizeof chunkB, fileB) == got &&
           std::memcmp(chunkA, chunkB, got) == 0 && !std::ferror(fileA) && !std::ferror(fileB);
    if (got < sizeof chunkA) break;
  }
  if (fileA) std::fclose(fileA);
  if (fileB) std::fclose(fileB);
  return same;
}

bool IsRegularFile(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Puts Target's present content at Backup: a second name for the same file where the file
// system has them, else a copy; either way put in place by a rename, so the backup, too,
// is always a whole file. False, with errno set and nothing left behind, when it cannot.
bool PlaceBackup(const std::string& target, const std::string& backup, const struct stat& info) {
  const std::string temporary = backup + ".neu";
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  if ((forceBackupCopies || link(target.c_str(), temporary.c_str()) != 0) &&
      !CopyFresh(target, temporary, info)) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  if (std::rename(temporary.c_str(), backup.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  return true;
}

// Keeps Target's present content as the newest of Generations backups, the older ones
// moved a place down first (see KeepPreviousVersions). Only regular files are moved; what
// cannot be moved or replaced is noted in the file's MissedBackups.
void KeepBackupsOf(DosFile& file) {
  const std::string& target = file.Target;
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;  // nothing kept yet
  std::vector<std::string> names;
  for (int generation = 1; generation <= file.BackupGenerations; ++generation) {
    const std::string number = generation == 1 ? "" : std::to_string(generation);
    names.push_back(FindOwnFile(WithExtension(target, file.BackupExtension + number)));
  }
  if (names.empty()) return;
  // Put back from the newest backup: that catalogue is kept once, not twice.
  if (SameContent(target, names.front())) return;
  const auto miss = [&file](const std::string& name) {
    for (const DosFile::MissedBackup& missed : file.MissedBackups)
      if (missed.Name == name) return;
    file.MissedBackups.push_back({name, errno});
  };
  for (size_t older = names.size() - 1; older > 0; --older) {
    const std::string& from = names[older - 1];
    if (!IsRegularFile(from) || std::rename(from.c_str(), names[older].c_str()) == 0) continue;
    // What is in the way: something other than a file at the older name, else the file
    // that would not move (an immutable one).
    const int error = errno;
    struct stat there {};
    const bool blocked = lstat(names[older].c_str(), &there) == 0 && !S_ISREG(there.st_mode);
    errno = error;
    miss(blocked ? names[older] : from);
  }
  if (!PlaceBackup(target, names.front(), info)) miss(names.front());
}

// The written temporary takes its target's place, the target kept as its backup first
// when asked.
void PutInPlace(DosFile& file) {
  file.MissedBackups.clear();
  if (!file.BackupExtension.empty()) KeepBackupsOf(file);
  if (std::rename(file.Temporary.c_str(), file.Target.c_str()) != 0) FailWriting(file, errno);
  ForgetTemporary();
  file.Temporary.clear();
  SyncFolderOf(file.Target);
  DiscardTemporary(file);
}
}  // namespace

void RewriteBinary(DosFile& file, const std::string& name) { OpenForWriting(file, name); }

void KeepPreviousVersions(DosFile& file, std::string_view extension, int generations) {
  file.BackupExtension = extension;
  file.BackupGenerations = generations;
}

void ForceBackupCopiesForTesting(bool force) { forceBackupCopies = force; }

void RemoveTemporaryNow() {
  if (temporaryNoted) unlink(temporaryName);
}

void BlockWrite(DosFile& file, const void* buffer, size_t count) {
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  errno = 0;
  if (std::fwrite(buffer, 1, count, file.Handle) != count) FailWriting(file, errno);
}

int64_t FileSize(DosFile& file) {
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  struct stat info {};
  if (fstat(fileno(file.Handle), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return info.st_size;
}

std::optional<size_t> BlockReadAt(DosFile& file, void* buffer, size_t count, uint64_t offset) {
  if (!file.Handle) return std::nullopt;
  size_t got = 0;
  while (got < count) {
    const ssize_t read = pread(fileno(file.Handle), static_cast<char*>(buffer) + got, count - got,
                               static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return got;
}

size_t BlockReadSome(DosFile& file, void* buffer, size_t count) {
  if (!file.Handle) RunError(ioerror::FileNotOpen, file.Name);
  size_t got = std::fread(buffer, 1, count, file.Handle);
  if (got < count && std::ferror(file.Handle)) RunError(ioerror::DiskRead, file.Name);
  return got;
}

std::optional<uint64_t> RegularFileSize(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

bool Eof(DosFile& file) {
  if (file.ReadingText) return file.TextPos >= file.TextEnd && !ReadTextBlock(file);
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
    Forget(file);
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
  if (!ok) FailWriting(file, savedErrno);
  if (!file.Temporary.empty()) PutInPlace(file);
}

DosFile::~DosFile() { Forget(*this); }

void ResetText(DosFile& file, const std::string& name, std::function<void(std::string_view)> tap) {
  Forget(file);
  file.Name = name;
  if (name.empty()) {
    // Standard input goes through the host: it may be the terminal the host is showing.
    file.StandardInput = true;
  } else {
    OpenStream(file, name, "rb", false);
  }
  file.ReadingText = true;
  file.ReadTap = std::move(tap);
  // The first block now, so that a file that cannot be read fails at its opening.
  ReadTextBlock(file);
}

namespace {
// Where the first line of the text ends: its first CR or LF (two searches for one byte
// each, which the library does many bytes at a time).
size_t LineEnd(std::string_view text) {
  const void* lf = std::memchr(text.data(), '\n', text.size());
  const size_t lfAt =
      lf ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
  const void* cr = std::memchr(text.data(), '\r', lfAt);
  if (cr) return static_cast<size_t>(static_cast<const char*>(cr) - text.data());
  return lf ? lfAt : std::string_view::npos;
}
}  // namespace

std::string ReadLn(DosFile& file, size_t maxLength) {
  std::string line;
  ReadLn(file, line, maxLength);
  return line;
}

void ReadLn(DosFile& file, std::string& line, size_t maxLength) {
  if (!file.ReadingText) RunError(ioerror::FileNotOpen, file.Name);
  line.clear();
  for (;;) {
    if (file.TextPos >= file.TextEnd && !ReadTextBlock(file)) return;
    const std::string_view rest(file.Text.get() + file.TextPos, file.TextEnd - file.TextPos);
    const size_t end = LineEnd(rest);
    const size_t length = end == std::string_view::npos ? rest.size() : end;
    if (line.size() < maxLength)
      line.append(rest.substr(0, std::min(length, maxLength - line.size())));
    file.TextPos += length;
    if (end == std::string_view::npos) continue;
    // A line ends with CR LF, LF, or a lone CR, as the DOS run-time reads it; the LF of a
    // CR LF may arrive with the next block.
    const bool carriageReturn = file.Text[file.TextPos] == '\r';
    ++file.TextPos;
    if (carriageReturn && (file.TextPos < file.TextEnd || ReadTextBlock(file)) &&
        file.Text[file.TextPos] == '\n')
      ++file.TextPos;
    return;
  }
}

std::string_view PeekText(DosFile& file, size_t count) {
  if (!file.ReadingText) RunError(ioerror::FileNotOpen, file.Name);
  while (file.TextEnd - file.TextPos < count && ReadTextBlock(file)) {
  }
  return std::string_view(file.Text.get() + file.TextPos,
                          std::min(count, file.TextEnd - file.TextPos));
}

void SkipText(DosFile& file, size_t count) {
  file.TextPos = std::min(file.TextEnd, file.TextPos + count);
}

void RewriteText(DosFile& file, const std::string& name) { OpenForWriting(file, name); }

void WriteLnText(DosFile& file, std::string_view line) {
  BlockWrite(file, line.data(), line.size());
  BlockWrite(file, "\r\n", 2);
}

namespace {
// The kernel's rule for links in shared folders (fs.protected_symlinks): in a folder that
// everyone may write and that has the sticky bit (/tmp), a link is followed only when it
// belongs to the process's user or to the folder's owner. Otherwise anyone could plant a
// link there that leads the program's writes to a file of the user's own.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  const std::string folder = FolderOf(link);
  struct stat folderInfo {};
  if (stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0) return true;
  const bool shared = (folderInfo.st_mode & S_ISVTX) && (folderInfo.st_mode & S_IWOTH);
  return !shared || linkInfo.st_uid == geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}

[[noreturn]] void RefuseForeignLink(const std::string& link) {
  DenyAccess(link, EACCES,
             "Der symbolische Verweis geh\xC3\xB6rt einem anderen Benutzer und liegt in einem "
             "Ordner, in den alle schreiben d\xC3\xBCrfen (Sticky-Bit); er wird nicht verfolgt.");
}
}  // namespace

namespace {
// Where Name's links lead, as FileBehindLinks tells; Refused with Path the link not followed.
struct LinkWalk {
  std::string Path;
  bool Refused = false;
};

LinkWalk WalkLinks(const std::string& name) {
  std::string path = name;
  // As many links as the system follows in one path; a longer chain is a ring.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {path};
    if (!MayFollow(path, info)) return {path, true};
    char buffer[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {path};
    const std::string_view link(buffer, static_cast<size_t>(length));
    // A relative link is read from the link's own folder.
    path = link.front() == '/' ? std::string() : FolderOf(path);
    path += link;
  }
  return {path};
}
}  // namespace

std::string FileBehindLinks(const std::string& name) {
  const LinkWalk walk = WalkLinks(name);
  if (walk.Refused) RefuseForeignLink(walk.Path);
  return walk.Path;
}

std::optional<std::string> FollowableFileBehindLinks(const std::string& name) {
  LinkWalk walk = WalkLinks(name);
  if (walk.Refused) return std::nullopt;
  return std::move(walk.Path);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat infoA {};
  struct stat infoB {};
  return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
         infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

std::string WithExtension(const std::string& name, std::string_view extension) {
  const size_t slash = name.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.find_last_of('.');
  const size_t end = dot != std::string::npos && dot > start ? dot : name.size();
  std::string result = name.substr(0, end) + std::string(extension);
  return result == name ? name + std::string(extension) : result;
}

namespace {
std::map<std::string, int> heldLocks;  // lock file name, its open descriptor
}  // namespace

namespace {
// The lock file of one attempt: an open descriptor of a regular file, or why there is none.
struct LockFile {
  int Fd = -1;
  LockAttempt Failure;
};

LockFile Refusal(int errnoValue, bool notAFile = false) {
  LockFile file;
  file.Failure.Result = LockResult::Refused;
  file.Failure.Errno = errnoValue;
  file.Failure.NotAFile = notAFile;
  return file;
}

// Opens the regular file at LockName without following a link and without opening anything
// else for writing: a FIFO, a device or a folder there is refused before it is opened, and
// should one be put there meanwhile, the read-only, non-blocking open neither hangs nor
// writes. The descriptor is for writing where the process may (some network file systems
// lock only those), else for reading, which locks as well. Fd -1 with no failure: the
// name went away meanwhile, try again.
LockFile OpenExistingLock(const std::string& lockName) {
  constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  const int fd = open(lockName.c_str(), O_RDONLY | Flags);
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? LockFile{} : Refusal(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Refusal(0, true);
  }
  const int writable = open(lockName.c_str(), O_RDWR | Flags);
  struct stat again {};
  if (writable >= 0 && fstat(writable, &again) == 0 && again.st_dev == info.st_dev &&
      again.st_ino == info.st_ino) {
    close(fd);
    return LockFile{writable, {}};
  }
  if (writable >= 0) close(writable);
  return LockFile{fd, {}};
}

// Creates the lock file with the catalogue's permission bits, owner and group where the
// process may hand them on, so that whoever may open the catalogue may open its lock, and
// no one else. Fd -1 with no failure: someone made it meanwhile, try again.
LockFile CreateLock(const std::string& lockName, const std::string& catalogue) {
  struct stat data {};
  const bool known = stat(catalogue.c_str(), &data) == 0 && S_ISREG(data.st_mode);
  const mode_t mode = known ? data.st_mode & 0666 : 0666;
  const int fd = open(lockName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) return LockFile{};
    // A folder that is read-only or not there (a medium taken out): no lock file can be
    // made, and no catalogue saved there.
    const std::string folder = FolderOf(lockName);
    if (errno == EROFS || errno == ENOENT || errno == ENOTDIR ||
        (errno == EACCES && access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)) {
      LockFile file;
      file.Failure.Result = LockResult::NoFolderForLock;
      return file;
    }
    return Refusal(errno);
  }
  if (known) {
    if (fchown(fd, data.st_uid, data.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), data.st_gid);
    (void)fchmod(fd, mode);  // the umask narrows only what open makes
  }
  return LockFile{fd, {}};
}
}  // namespace

LockAttempt HoldLock(const std::string& lockName, const std::string& catalogue) {
  if (heldLocks.count(lockName)) return {};
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat info {};
    LockFile file;
    if (lstat(lockName.c_str(), &info) == 0) {
      // A link planted at the name is removed, never followed, and the lock file made
      // afresh: left in place, it would lead the lock elsewhere.
      if (S_ISLNK(info.st_mode)) {
        if (unlink(lockName.c_str()) != 0 && errno != ENOENT) return Refusal(errno).Failure;
        continue;
      }
      if (!S_ISREG(info.st_mode)) return Refusal(0, true).Failure;
      file = OpenExistingLock(lockName);
    } else if (errno == ENOENT) {
      file = CreateLock(lockName, catalogue);
    } else {
      return Refusal(errno).Failure;
    }
    if (file.Fd < 0) {
      if (file.Failure.Result != LockResult::Held) return file.Failure;
      continue;  // the name changed meanwhile
    }
    if (flock(file.Fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(file.Fd);
      if (error == EWOULDBLOCK) return {LockResult::Busy, 0, false};
      return Refusal(error).Failure;
    }
    heldLocks[lockName] = file.Fd;
    return {};
  }
  return Refusal(ELOOP).Failure;  // someone keeps changing the name
}

void ReleaseLock(const std::string& lockName) {
  auto held = heldLocks.find(lockName);
  if (held == heldLocks.end()) return;
  close(held->second);
  heldLocks.erase(held);
}

}  // namespace platform
