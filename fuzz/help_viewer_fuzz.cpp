// The help viewer on any help file, paged through with keys taken from the input's end:
// it shows the pages and comes back on Esc, whatever the file holds.
#include <cstdint>
#include <string>

#include "console/screens.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last bytes choose the keys: one a byte, up to 8, then Esc.
  const size_t keys = size < 8 ? size : 8;
  std::string script;
  for (size_t i = size - keys; i < size; ++i) {
    static const char* const Choices[] = {"Left", "Right", "Up", "Down", "PgUp", "PgDn", "x"};
    script += std::string(Choices[data[i] % 7]) + "\n";
  }
  script += "Esc\n";
  hosts::HeadlessHost& host = fuzz_support::FreshRun();
  fuzz_support::WriteFile("sternkat.hel", data, size - keys);
  host.AddKeys(script);
  try {
    console::ShowHelp();
  } catch (const hosts::ScriptExhausted&) {
  } catch (const platform::ProgramExit&) {
  }
  return 0;
}
