// The program's own folder and the read-only file test.
#include "platform/program_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "platform/dos.h"

namespace platform {

namespace {

// The folder part of a path: "" for a bare name, "/" for a file in the root.
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The path of the running executable as the system tells it, or "".
std::string ExecutablePath() {
#if defined(__APPLE__)
  char buffer[PATH_MAX];
  uint32_t size = sizeof buffer;
  if (_NSGetExecutablePath(buffer, &size) != 0) return {};
  char resolved[PATH_MAX];
  return realpath(buffer, resolved) ? std::string(resolved) : std::string(buffer);
#else
  char buffer[PATH_MAX];
  ssize_t got = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (got <= 0) return {};
  return std::string(buffer, static_cast<size_t>(got));
#endif
}

}  // namespace

std::string ProgramDirectory() {
  std::string started = ParamStr(0);
  if (started.find('/') != std::string::npos) {
    char resolved[PATH_MAX];
    // A link to the program leads to the folder the program was installed in.
    if (realpath(started.c_str(), resolved)) return FolderOf(resolved);
    return FolderOf(started);
  }
  return FolderOf(ExecutablePath());
}

bool RegularFileExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FileStamp(const std::string& name) {
  struct stat info {};
  if (name.empty() || stat(name.c_str(), &info) != 0) return "";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

bool CreateFileLike(const std::string& name, const std::string& model) {
  struct stat data {};
  if (stat(model.c_str(), &data) != 0 || !S_ISREG(data.st_mode)) return false;
  const mode_t mode = data.st_mode & 0666;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  if (fchown(fd, data.st_uid, data.st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), data.st_gid);
  (void)fchmod(fd, mode);  // the umask narrows only what open makes
  close(fd);
  return true;
}

bool FileReadable(const std::string& name) {
  if (!RegularFileExists(name)) return false;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace platform
