// The report import on any text: it ends, on the file's end or at a wait for a key that no
// script answers, and leaves a list whose numbers count from the head.
#include <cstdint>

#include "exchange/scan_report.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::FreshRun();
  fuzz_support::WriteFile("bericht.txt", data, size);
  try {
    exchange::ImportScanReport("bericht.txt");
  } catch (const platform::ProgramExit&) {
  } catch (const hosts::ScriptExhausted&) {
  }
  int32_t number = 0;
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next)
    if (p->Number != number++) fuzz_support::Fail("numbers count from the head");
  return 0;
}
