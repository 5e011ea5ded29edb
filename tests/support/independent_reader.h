// Reading what the program writes with independent readers: Python's own zlib and imaging
// library, which share no code or tables with ours.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {

inline bool HavePython() { return std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") == 0; }
inline bool HavePil() {
  return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// What a command writes to its standard output.
inline std::string RunForOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Runs a Python program with Arguments and returns what it writes to stdout.
inline std::string RunPython(const std::string& program, const std::string& arguments) {
  return RunForOutput("/usr/bin/python3 -c '" + program + "' " + arguments);
}

}  // namespace testing_support
