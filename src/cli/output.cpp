// Writing the commands' results.
#include "cli/output.h"

#include <cerrno>
#include <iostream>

#include "platform/cp437.h"
#include "platform/dos.h"

namespace cli {

OutputState FlushStandardOutput() {
  std::cout.flush();
  if (std::cout) return OutputState::Written;
  return errno == EPIPE ? OutputState::ReaderGone : OutputState::Failed;
}

void WriteOutput(const std::string& fileName, std::string_view text) {
  if (fileName.empty()) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    switch (FlushStandardOutput()) {
      case OutputState::Written: break;
      // A reader that stopped early (head, say) ends the output quietly, as it ends cat's.
      case OutputState::ReaderGone: platform::Halt(ClosedPipeExitCode);
      case OutputState::Failed: platform::RunError(platform::ioerror::DiskWrite, "");
    }
    return;
  }
  platform::DosFile file;
  platform::RewriteBinary(file, fileName);
  platform::BlockWrite(file, text.data(), text.size());
  platform::Close(file);
}

std::string Utf8(std::string_view cp437) { return platform::Cp437ToUtf8(cp437); }

}  // namespace cli
