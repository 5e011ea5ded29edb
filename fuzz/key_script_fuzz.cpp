// The key-script parser on any text: a script is read or refused with its line number, and
// a script that was read runs to its end on the headless host.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "platform/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<hosts::ScriptEvent> script;
  try {
    script = hosts::ParseKeyScript(text);
  } catch (const std::invalid_argument& refused) {
    if (std::string(refused.what()).find("zeile") == std::string::npos)
      fuzz_support::Fail("a refusal names the line");
    return 0;
  }
  hosts::HeadlessHost& host = fuzz_support::FreshRun();
  host.Add(script);
  try {
    for (;;) platform::ReadKey();
  } catch (const hosts::ScriptExhausted&) {
  }
  if (!host.ScriptDone()) fuzz_support::Fail("the script is used up");
  return 0;
}
