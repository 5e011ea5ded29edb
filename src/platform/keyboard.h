// The BIOS-style keyboard buffer and the pauses. A key is an ASCII code with its scan
// code; ReadKey hands out 0 and then the scan code for an extended key. Hosts push keys
// in; waiting never spins a core, because every wait goes through the host.
#pragma once

#include <cstdint>

namespace platform {

// Scan codes of the extended keys that the program uses.
namespace scan {
inline constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                         F8 = 66, F9 = 67, F10 = 68;
inline constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                         Down = 80, PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

// Character codes of the keys that come as a plain character but are no letter.
namespace ascii {
inline constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
}  // namespace ascii

// True when a key is waiting. Takes in what the host has received, without waiting,
// and shows what was written so far.
bool KeyPressed();

// Waits for a key and returns its code; for an extended key 0, and the scan code on the
// next call.
uint8_t ReadKey();

// Pauses; the screen is shown first, so effects animate.
void Delay(unsigned milliseconds);

// The program has nothing to do until input arrives: show the screen and let the host
// block until input or until the timeout (negative: no limit) has passed.
void WaitForInput(int timeoutMs);

// Keys that waited while the program was busy (drawing a screen, say) are dropped before
// it waits for the next key, so keys held down or typed meanwhile do not pile up. Typed
// input survives: the keys that reached the host together with the key the program took
// last (a burst: pasted or quickly typed text, several keys in one network packet) and
// the keys of a paste the terminal marked. Takes in what the host has received first.
void DropKeysTypedAhead();

// How a key reached the host, which decides whether DropKeysTypedAhead keeps it.
enum class KeyArrival : uint8_t {
  Alone,         // apart from the keys before it
  WithPrevious,  // in one burst with the key pushed before it
  Pasted,        // inside a paste the terminal marked as such
};

// Host side. Ascii 0 marks an extended key with the given scan code. A full buffer
// drops the key, as the BIOS did.
void PushKey(uint8_t ascii, uint8_t scanCode, KeyArrival arrival = KeyArrival::Alone);
void PushExtendedKey(uint8_t scanCode, KeyArrival arrival = KeyArrival::Alone);
int KeysWaiting();
void ClearKeyBuffer();

inline constexpr int KeyBufferCapacity = 32;

}  // namespace platform
