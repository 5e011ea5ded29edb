// The BIOS-style keyboard buffer: each entry is a character and its scan code.
#include "platform/keyboard.h"

#include <deque>

#include "platform/host.h"

namespace platform {

namespace {
struct KeyEntry {
  uint8_t Ascii;
  uint8_t Scan;
  uint64_t Burst;  // keys of one burst share the number
  bool Pasted;
};
std::deque<KeyEntry> buffer;
// The scan code still owed after ReadKey handed out the 0 of an extended key.
int pendingScan = -1;
// The number of the newest burst, and of the burst of the key handed out last (0: none).
uint64_t newestBurst = 0;
uint64_t takenBurst = 0;
}  // namespace

bool KeyPressed() {
  if (pendingScan >= 0) return true;
  Host& host = ActiveHost();
  host.Present();
  host.PollInput();
  if (!buffer.empty()) return true;
  host.AwaitingInput();
  return false;
}

uint8_t ReadKey() {
  if (pendingScan >= 0) {
    auto scan = static_cast<uint8_t>(pendingScan);
    pendingScan = -1;
    return scan;
  }
  while (!KeyPressed()) ActiveHost().WaitForInput(-1);
  KeyEntry key = buffer.front();
  buffer.pop_front();
  takenBurst = key.Burst;
  if (key.Ascii == 0) pendingScan = key.Scan;
  return key.Ascii;
}

void DropKeysTypedAhead() {
  // The scan code of an extended key already half read belongs to that key.
  pendingScan = -1;
  KeyPressed();
  std::erase_if(buffer, [](const KeyEntry& key) { return !key.Pasted && key.Burst != takenBurst; });
}

void Delay(unsigned milliseconds) {
  Host& host = ActiveHost();
  host.Present();
  host.Sleep(milliseconds);
}

void WaitForInput(int timeoutMs) {
  Host& host = ActiveHost();
  host.Present();
  host.WaitForInput(timeoutMs);
}

void PushKey(uint8_t ascii, uint8_t scanCode, KeyArrival arrival) {
  if (arrival == KeyArrival::Alone || newestBurst == 0) ++newestBurst;
  if (static_cast<int>(buffer.size()) >= KeyBufferCapacity) return;
  buffer.push_back({ascii, scanCode, newestBurst, arrival == KeyArrival::Pasted});
}

void PushExtendedKey(uint8_t scanCode, KeyArrival arrival) { PushKey(0, scanCode, arrival); }

int KeysWaiting() { return static_cast<int>(buffer.size()) + (pendingScan >= 0 ? 1 : 0); }

void ClearKeyBuffer() {
  buffer.clear();
  pendingScan = -1;
  takenBurst = 0;
}

}  // namespace platform
