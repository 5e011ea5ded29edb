// The exchange import on any file, with an export and re-import round trip: what one
// Sternkat exports, another imports into the same objects and exports again line for line
// (the import puts each object behind the head, so the order turns round). An export
// whose code page 437 bytes happen to look like UTF-8 or Windows-1252 is read back so, as
// the import reads any such file; its lines come back as the import reads them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange/import_text.h"
#include "fuzz_support.h"

namespace {
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) fuzz_support::Fail("every exported line ends in CR LF");
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The text's lines as an import reads them, each ended by CR LF again.
std::string AsImported(const std::string& text) {
  fuzz_support::WriteFile("gelesen.exp", reinterpret_cast<const uint8_t*>(text.data()),
                          text.size());
  exchange::ImportFile file;
  exchange::OpenImportFile(file, "gelesen.exp");
  std::string lines;
  while (!platform::Eof(file.File)) {
    lines += exchange::ReadImportLine(file);
    lines += "\r\n";
  }
  platform::Close(file.File);
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  fuzz_support::FreshRun();
  fuzz_support::WriteFile("sternkat.exp", data, size);
  try {
    exchange::ImportExchangeFile();
  } catch (const hosts::ScriptExhausted&) {
    return 0;  // no file to import: the message waits for a key
  }
  exchange::ExportObjects();
  const std::string exported = fuzz_support::ReadFile("sternkat.exp");

  fuzz_support::FreshRun();
  exchange::ImportExchangeFile();
  exchange::ExportObjects();
  if (SortedLines(fuzz_support::ReadFile("sternkat.exp")) != SortedLines(AsImported(exported)))
    Fail("export, import, export");
  return 0;
}
