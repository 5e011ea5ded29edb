// Writing the commands' results.
#include "cli/output.h"

#include <cerrno>
#include <iostream>

#include "platform/cp437.h"
#include "platform/dos.h"

namespace cli {

void WriteOutput(const std::string& fileName, std::string_view text) {
  if (fileName.empty()) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (!std::cout) {
      // A reader that stopped early (head, say) ends the output quietly, as it ends cat's.
      if (errno == EPIPE) platform::Halt(ClosedPipeExitCode);
      platform::RunError(platform::ioerror::DiskWrite, "");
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
