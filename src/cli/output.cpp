// Writing the commands' results.
#include "cli/output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iostream>

#include "platform/cp437.h"
#include "platform/exit_codes.h"

namespace cli {

OutputState FlushStandardOutput() {
  std::cout.flush();
  if (std::cout) return OutputState::Written;
  // errno is read straight after the failed flush, before another call can change it.
  return errno == EPIPE ? OutputState::ReaderGone : OutputState::Failed;
}

OutputStream::OutputStream(const std::string& fileName)
    : fileName_(fileName), toFile_(!fileName.empty()) {
  if (toFile_) platform::RewriteBinary(file_, fileName);
}

OutputStream::OutputStream(std::string* memory) : memory_(memory) {}

void OutputStream::Send(const char* data, size_t size) {
  // An empty block touches no target, so a Flush with nothing buffered costs nothing.
  if (size == 0) return;
  if (memory_) {
    memory_->append(data, size);
  } else if (toFile_) {
    platform::BlockWrite(file_, data, size);
  } else {
    // Each block is flushed at once, so a closed pipe or failed write ends the output at that
    // block.
    std::cout.write(data, static_cast<std::streamsize>(size));
    switch (FlushStandardOutput()) {
      case OutputState::Written: break;
      // A reader that stopped early (head, say) ends the output quietly, as it ends cat's.
      case OutputState::ReaderGone: platform::Halt(platform::exitcode::ClosedPipe);
      case OutputState::Failed: platform::RunError(platform::ioerror::DiskWrite, "");
    }
  }
}

void OutputStream::Flush() {
  Send(buffer_.data(), used_);
  used_ = 0;
}

OutputStream& OutputStream::operator<<(std::string_view text) {
  // used_ never exceeds the buffer's size, so the subtraction cannot wrap. With 65000 bytes used,
  // 536 are free: a text of 600 flushes first and is then buffered, while one of 70000 goes
  // straight to Send after the flush, which keeps the order.
  if (text.size() > buffer_.size() - used_) {
    Flush();
    if (text.size() >= buffer_.size()) {
      Send(text.data(), text.size());
      return *this;
    }
  }
  std::copy(text.begin(), text.end(), buffer_.data() + used_);
  used_ += text.size();
  return *this;
}

OutputStream& OutputStream::operator<<(char c) {
  if (used_ == buffer_.size()) Flush();
  buffer_[used_++] = c;
  return *this;
}

OutputStream& OutputStream::Number(int64_t number) {
  constexpr size_t Longest = 20;  // "-9223372036854775808"
  // Room for the longest number is made beforehand, so to_chars cannot run out of space and its
  // error code needs no check.
  if (buffer_.size() - used_ < Longest) Flush();
  char* start = buffer_.data() + used_;
  used_ += static_cast<size_t>(std::to_chars(start, start + Longest, number).ptr - start);
  return *this;
}

void OutputStream::Pad(size_t count) {
  while (count > 0) {
    if (used_ == buffer_.size()) Flush();
    // A count larger than the buffer goes out in pieces: 70000 blanks into an empty buffer make
    // 65536, a flush, then 4464.
    const size_t n = std::min(count, buffer_.size() - used_);
    std::fill_n(buffer_.data() + used_, n, ' ');
    used_ += n;
    count -= n;
  }
}

void OutputStream::Finish() {
  // The rest must go out before the file closes. No destructor does this, so an output dropped
  // without Finish loses what is still buffered.
  Flush();
  if (toFile_) platform::Close(file_);
}

void WriteOutput(const std::string& fileName, std::string_view text) {
  OutputStream out(fileName);
  out << text;
  out.Finish();
}

std::string Utf8(std::string_view cp437) { return platform::Cp437ToUtf8(cp437); }

}  // namespace cli
