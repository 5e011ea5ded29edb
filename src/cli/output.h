// Where the commands' results go: standard output, or a file through the platform's files
// (so that errors carry the program's I/O error numbers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace cli {

// Flushes standard output and says whether everything went out, the reader had gone
// before (a closed pipe), or a write failed (a full disk, say).
enum class OutputState { Written, ReaderGone, Failed };
OutputState FlushStandardOutput();

// An output written as it is made and sent on in blocks of a fixed size, so that its
// memory does not grow with what it writes, however large the catalogue. A file is
// written through the platform's files and takes the old file's place only at Finish; an
// output that ends on an error before leaves the old file as it was.
class OutputStream {
 public:
  // To the file of that name (created or replaced), or to standard output for "".
  explicit OutputStream(const std::string& fileName);
  // Into *Memory, for tests. A pointer, so that a file name held in a plain string can
  // never pick this one by overload.
  explicit OutputStream(std::string* memory);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  OutputStream& operator<<(std::string_view text);
  OutputStream& operator<<(char c);
  // A whole number in decimal.
  OutputStream& Number(int64_t number);
  // Blanks.
  void Pad(size_t count);
  // Sends what is left; the file takes its place.
  void Finish();

 private:
  void Flush();
  void Send(const char* data, size_t size);

  std::string fileName_;
  std::string* memory_ = nullptr;
  bool toFile_ = false;
  platform::DosFile file_;
  std::array<char, 65536> buffer_;
  size_t used_ = 0;
};

// Writes Text to the file of that name (created or replaced), or to standard output for "".
void WriteOutput(const std::string& fileName, std::string_view text);

// A code page 437 text as UTF-8, for standard output and the formats read elsewhere.
std::string Utf8(std::string_view cp437);

}  // namespace cli
