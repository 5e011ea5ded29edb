// The data-file loader on any bytes, with a save and reload round trip: every whole record
// becomes an object, a cut last record is error 100, what is saved loads back into a list
// that saves to the very same bytes, and a save keeps the file it replaces as the backup
// when it changes it, and writes nothing when it does not.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "store/data_file.h"

namespace {
size_t Count() {
  size_t n = 0;
  for (store::SpaceObject* p = store::ListHead->Next; p; p = p->Next) ++n;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  fuzz_support::FreshRun();
  // The backups of earlier inputs would stand for this one's.
  for (const char* name : {"Sternkat.bak", "Sternkat.bak2", "Sternkat.bak3"}) std::remove(name);
  fuzz_support::WriteFile("Sternkat.dat", data, size);
  int code = 0;
  try {
    store::LoadDataFile(store::ListHead);
  } catch (const platform::ProgramExit& exit) {
    code = exit.Code;
  }
  if (code != (size % store::RecordSize ? 100 : 0)) Fail("load ends as the size says");
  if (Count() != size / store::RecordSize) Fail("one object per whole record");

  store::SaveDataFile(store::ListHead);
  const std::string saved = fuzz_support::ReadFile("Sternkat.dat");
  if (saved.size() != size / store::RecordSize * store::RecordSize) Fail("saved size");
  const std::string original(reinterpret_cast<const char*>(data), size);
  if (saved != original && fuzz_support::ReadFile("Sternkat.bak") != original)
    Fail("the backup is the replaced file");
  if (saved == original && std::filesystem::exists("Sternkat.bak"))
    Fail("a save that changes nothing makes no backup");
  fuzz_support::FreshRun();
  if (!store::LoadDataFile(store::ListHead)) Fail("the saved file loads");
  store::SaveDataFile(store::ListHead);
  if (fuzz_support::ReadFile("Sternkat.dat") != saved) Fail("save, load, save gives the same");
  return 0;
}
