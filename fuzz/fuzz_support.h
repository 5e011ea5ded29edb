// What the fuzz targets share: a scratch folder of their own as the current folder, the
// headless host with a fresh screen, a fresh list, and small file helpers. A target calls
// Fail when a property does not hold, which stops the fuzzer with the input saved.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/headless/headless_host.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "store/object_list.h"
#include "toolkit/toolkit.h"

// The entry libFuzzer calls with each input; every target defines it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz_support {

inline hosts::HeadlessHost& Host() {
  static hosts::HeadlessHost* host = [] {
    // In memory where there is /dev/shm: every save reaches the disk with fsync.
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder += "/sternkat-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
    static std::string made = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    auto* created = new hosts::HeadlessHost;
    platform::InstallHost(created);
    return created;
  }();
  return *host;
}

// A fresh run: the screen, the keyboard, the console's key state and an empty list.
inline hosts::HeadlessHost& FreshRun() {
  hosts::HeadlessHost& host = Host();
  while (!host.ScriptDone()) host.PollInput();  // keys a run left over
  platform::ResetTextScreen();
  platform::ClearKeyBuffer();
  console::LastKey = 0;
  console::LastKeyExtended = false;
  console::KeepTypeAhead = false;
  store::FreeList();
  store::CreateListHead();
  return host;
}

inline void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz_support
