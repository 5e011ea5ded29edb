// Where the running program lives, so that files installed beside it (the help file) are
// found from any folder, and a read-only test for such files.
#pragma once

#include <string>

namespace platform {

// The folder of the running program, without a trailing "/"; "" when it cannot be told.
// A program started under a path (ParamStr(0) holds a "/") lives where that path leads,
// symbolic links resolved; one found through the search path is asked of the system.
std::string ProgramDirectory();

// True when Name is not empty and names a regular file that can be opened for reading.
// Files installed beside the program are usually read-only, so a read-write test would
// miss them.
bool FileReadable(const std::string& name);
// True when Name is not empty and names a regular file, readable or not.
bool RegularFileExists(const std::string& name);
// What tells one version of a file from another without reading it: device, inode, size
// and the time of its last change to the nanosecond, as one text; "" for no such file.
std::string FileStamp(const std::string& name);
// Creates Name, empty, with the permission bits (read and write) and, where the process may
// hand them on, the owner and group of the regular file Model, whatever the umask, so that
// whoever may use Model may use Name too. False when Name exists already or cannot be made
// (or Model is no regular file: nothing is made then).
bool CreateFileLike(const std::string& name, const std::string& model);

}  // namespace platform
