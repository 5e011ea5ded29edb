// The exchange import on any file, with an export and re-import round trip: what one
// Sternkat exports, another imports into the same objects and exports again line for line
// (the import puts each object behind the head, so the order turns round). An export
// whose code page 437 bytes happen to form UTF-8 is read back as UTF-8, as the import reads
// any UTF-8 file; its lines come back converted.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "fuzz_support.h"
#include "platform/cp437.h"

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
  std::string expected = exported, converted;
  if (platform::LooksLikeUtf8(exported) && platform::Utf8ToCp437(exported, converted))
    expected = converted;
  if (SortedLines(fuzz_support::ReadFile("sternkat.exp")) != SortedLines(expected))
    Fail("export, import, export");
  return 0;
}
